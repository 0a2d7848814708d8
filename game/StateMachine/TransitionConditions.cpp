/*
 * Tests one named bool, float or trigger in the shared parameter store to guard a state
 * transition, and carries such tests in and out of JSON. A condition holds just the name and what
 * to compare with; the value itself is fetched from the store at each IsMet call. Loading picks
 * the concrete type from the "kind" text and fills it through its reflected fields. Saving finds
 * the type by dynamic_cast and puts "kind" back, so a new kind needs a branch in both Read and
 * Write.
 */
#include "game/StateMachine/TransitionConditions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/data/format.h"
#include "game/StateMachine/StateMachineParameters.h"

namespace StateMachine {

void TransitionCondition::Reflect(eng::TypeBuilder<TransitionCondition>& t) {
  t.Field("ParameterName", &TransitionCondition::ParameterName);
}

void BoolCondition::Reflect(eng::TypeBuilder<BoolCondition>& t) {
  t.Base<TransitionCondition>();
  t.Field("BoolParameterName", &BoolCondition::BoolParameterName);
  t.Field("ExpectedValue", &BoolCondition::ExpectedValue);
}

// A missing store counts as false, like a name never set. With ExpectedValue false the condition
// is then met, so a test for "not moving" passes before anything has written the parameter.
bool BoolCondition::IsMet() const {
  if (BoolParameterName.empty()) return false;
  StateMachineParameters* store = StateMachineParameters::Instance();
  bool value = store && store->GetBool(BoolParameterName);
  return value == ExpectedValue;
}

std::string BoolCondition::GetConditionName() const {
  return eng::Format("Bool: {0} == {1}", BoolParameterName, ExpectedValue);
}

std::vector<std::string> BoolCondition::GetBoolParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetBoolParameterNames() : std::vector<std::string>{};
}

void FloatCondition::Reflect(eng::TypeBuilder<FloatCondition>& t) {
  t.Base<TransitionCondition>();
  t.Field("FloatParameterName", &FloatCondition::FloatParameterName);
  t.Field("Comparison", &FloatCondition::Comparison);
  t.Field("CompareValue", &FloatCondition::CompareValue);
}

// NaN on either side meets none of the comparisons, since each of them ends in an ordered test
// that is false for NaN.
bool FloatCondition::Compare(float v, ComparisonType comparison, float c) {
  switch (comparison) {
    case ComparisonType::Greater:
      return v > c;
    case ComparisonType::Less:
      return v < c;
    case ComparisonType::Equal: {
      // The tolerance grows with the values: 1000 and 1000.0005 have a tolerance of about 0.001
      // and count as equal. The tiny floor matters when both are 0: the scale is then 0, and
      // without the floor the strict test 0 < 0 would call them different.
      float scale = std::max(std::fabs(v), std::fabs(c));
      float tolerance = std::max(1e-6f * scale, 8.f * std::numeric_limits<float>::denorm_min());
      return std::fabs(c - v) < tolerance;
    }
    case ComparisonType::GreaterOrEqual:
      return v >= c;
    case ComparisonType::LessOrEqual:
      return v <= c;
  }
  return false;
}

// Without a store the value is 0, so "LessOrEqual 0" is met while "Greater 0.1" is not.
bool FloatCondition::IsMet() const {
  if (FloatParameterName.empty()) return false;
  StateMachineParameters* store = StateMachineParameters::Instance();
  return Compare(store ? store->GetFloat(FloatParameterName) : 0.f, Comparison, CompareValue);
}

std::string FloatCondition::GetConditionName() const {
  // Stays empty when Comparison holds a number outside the enum's name list, so the label still
  // forms.
  const char* comparison = "";
  for (auto& [value, name] : eng::EnumNames<ComparisonType>::values)
    if (value == Comparison) comparison = name;
  return eng::Format("Float: {0} {1} {2}", FloatParameterName, comparison, CompareValue);
}

std::vector<std::string> FloatCondition::GetFloatParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetFloatParameterNames() : std::vector<std::string>{};
}

void TriggerCondition::Reflect(eng::TypeBuilder<TriggerCondition>& t) {
  t.Base<TransitionCondition>();
  t.Field("TriggerParameterName", &TriggerCondition::TriggerParameterName);
}

// Unlike the bool and float tests, this one can't be met without a store.
bool TriggerCondition::IsMet() const {
  if (TriggerParameterName.empty()) return false;
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store && store->GetTrigger(TriggerParameterName);
}

std::string TriggerCondition::GetConditionName() const { return "Trigger: " + TriggerParameterName; }

std::vector<std::string> TriggerCondition::GetTriggerParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetTriggerParameterNames() : std::vector<std::string>{};
}

}  // namespace StateMachine

namespace {

// C must be the concrete kind, because its own reflection decides which fields are read. The
// object is returned whatever ReadStruct reports; problems with single fields reach the caller
// through ctx.
template <class C>
std::shared_ptr<StateMachine::TransitionCondition> ReadKind(const nlohmann::json& fields,
                                                             eng::ReadContext& ctx, const eng::JsonPath& p) {
  auto made = std::make_shared<C>();
  eng::ReadStruct(made.get(), eng::StructReflect<C>::Type(), fields, ctx, p);
  return made;
}

}  // namespace

void eng::FieldTraits<std::shared_ptr<StateMachine::TransitionCondition>>::Read(
    std::shared_ptr<StateMachine::TransitionCondition>& v, const nlohmann::json& j, eng::ReadContext& ctx,
    const eng::JsonPath& p) {
  // Emptied first, so a null entry or any error below leaves an empty slot and not the condition
  // held before.
  v.reset();
  if (j.is_null()) return;
  if (!j.is_object()) return ctx.Error(p, "expected a condition object or null");
  auto kind = j.find("kind");
  if (kind == j.end() || !kind->is_string())
    return ctx.Error(p.Verbatim("kind"), "expected the condition kind \"Bool\", \"Float\" or \"Trigger\"");
  // "kind" selects the type and is not a reflected field, so it is taken off a copy before the
  // struct is read. The iterator still points into j, which stays whole, so k remains valid after
  // the erase.
  nlohmann::json fields = j;
  fields.erase("kind");
  const std::string& k = kind->get_ref<const std::string&>();
  if (k == "Bool") v = ReadKind<StateMachine::BoolCondition>(fields, ctx, p);
  else if (k == "Float") v = ReadKind<StateMachine::FloatCondition>(fields, ctx, p);
  else if (k == "Trigger") v = ReadKind<StateMachine::TriggerCondition>(fields, ctx, p);
  else ctx.Error(p.Verbatim("kind"), "unknown condition kind \"" + k + "\" (expected Bool, Float or Trigger)");
}

nlohmann::json eng::FieldTraits<std::shared_ptr<StateMachine::TransitionCondition>>::Write(
    const std::shared_ptr<StateMachine::TransitionCondition>& v, eng::WriteContext& ctx) {
  using namespace StateMachine;
  if (!v) return nullptr;
  nlohmann::json o;
  if (auto* b = dynamic_cast<const BoolCondition*>(v.get()))
    o = eng::WriteStruct(b, eng::StructReflect<BoolCondition>::Type(), ctx);
  else if (auto* f = dynamic_cast<const FloatCondition*>(v.get()))
    o = eng::WriteStruct(f, eng::StructReflect<FloatCondition>::Type(), ctx);
  else if (auto* t = dynamic_cast<const TriggerCondition*>(v.get()))
    o = eng::WriteStruct(t, eng::StructReflect<TriggerCondition>::Type(), ctx);
  else
    o = nlohmann::json::object();
  // Must come after the branches, since each of them assigns a whole new object to o.
  o["kind"] = v->KindName();
  return o;
}
