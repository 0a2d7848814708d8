#pragma once
// The guards of state transitions. Each kind reads the shared parameter store
// (StateMachineParameters::Instance()); a condition whose parameter name is empty is never met
// and never reaches the store.
//
// Data form (an entry of a transition's "conditions" list; the kind comes first):
//   {"kind": "Bool", "BoolParameterName": "IsMoving", "ExpectedValue": true}
//   {"kind": "Float", "FloatParameterName": "Speed", "Comparison": "Greater", "CompareValue": 0.1}
//   {"kind": "Trigger", "TriggerParameterName": "Jump"}
// A null entry is an empty slot: it is never met.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace StateMachine {

class TransitionCondition {
 public:
  static void Reflect(eng::TypeBuilder<TransitionCondition>& t);
  virtual ~TransitionCondition() = default;
  virtual bool IsMet() const = 0;
  // A label for the inspector.
  virtual std::string GetConditionName() const = 0;
  // The kind's name in data files ("Bool", "Float", "Trigger").
  virtual const char* KindName() const = 0;

  std::string ParameterName;  // hidden from the inspector; nothing reads it
};

class BoolCondition : public TransitionCondition {
 public:
  static void Reflect(eng::TypeBuilder<BoolCondition>& t);
  // The store's bool of that name equals ExpectedValue (a name never set reads false).
  bool IsMet() const override;
  std::string GetConditionName() const override;  // "Bool: IsMoving == True"
  const char* KindName() const override { return "Bool"; }

  std::string BoolParameterName;
  bool ExpectedValue = true;

  // Inspector aid: the store's bool names, or none without a store (reaching the store
  // creates it when none exists).
  std::vector<std::string> GetBoolParameters() const;
};

class FloatCondition : public TransitionCondition {
 public:
  enum class ComparisonType { Greater = 0, Less = 1, Equal = 2, GreaterOrEqual = 3, LessOrEqual = 4 };
  static void Reflect(eng::TypeBuilder<FloatCondition>& t);
  // The store's float (0 for a name never set) against CompareValue. Equal means approximately
  // equal: the difference is below 1e-6 times the larger magnitude, or below eight times the
  // smallest positive float when that is larger. Any other comparison value is never met.
  bool IsMet() const override;
  std::string GetConditionName() const override;  // "Float: Speed Greater 0.1"
  const char* KindName() const override { return "Float"; }
  static bool Compare(float v, ComparisonType comparison, float c);

  std::string FloatParameterName;
  ComparisonType Comparison = ComparisonType::Greater;
  float CompareValue = 0;

  // Inspector aid: the store's float names, or none without a store (reaching the store
  // creates it when none exists).
  std::vector<std::string> GetFloatParameters() const;
};

// The state machine's trigger condition: met while the trigger is active in the store.
class TriggerCondition : public TransitionCondition {
 public:
  static void Reflect(eng::TypeBuilder<TriggerCondition>& t);
  bool IsMet() const override;  // reading does not consume the trigger
  std::string GetConditionName() const override;  // "Trigger: Jump"
  const char* KindName() const override { return "Trigger"; }

  std::string TriggerParameterName;

  // Inspector aid: the store's registered trigger names, or none without a store (reaching the store
  // creates it when none exists).
  std::vector<std::string> GetTriggerParameters() const;
};

}  // namespace StateMachine

ENG_ENUM(StateMachine::FloatCondition::ComparisonType,
         {StateMachine::FloatCondition::ComparisonType::Greater, "Greater"},
         {StateMachine::FloatCondition::ComparisonType::Less, "Less"},
         {StateMachine::FloatCondition::ComparisonType::Equal, "Equal"},
         {StateMachine::FloatCondition::ComparisonType::GreaterOrEqual, "GreaterOrEqual"},
         {StateMachine::FloatCondition::ComparisonType::LessOrEqual, "LessOrEqual"});

// A condition slot in data: the kind and that kind's fields, or null for an empty slot.
template <>
struct eng::FieldTraits<std::shared_ptr<StateMachine::TransitionCondition>>
    : eng::FieldTraitsBase<std::shared_ptr<StateMachine::TransitionCondition>> {
  static std::string Name() { return "condition"; }
  static void Read(std::shared_ptr<StateMachine::TransitionCondition>& v, const nlohmann::json& j,
                   eng::ReadContext& ctx, const eng::JsonPath& p);
  static nlohmann::json Write(const std::shared_ptr<StateMachine::TransitionCondition>& v,
                              eng::WriteContext& ctx);
};
