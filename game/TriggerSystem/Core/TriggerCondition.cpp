/*
 * Watches a list of actions and fires a second list when a rule over the first one holds. Control
 * arrives by two paths: the frame timer, which runs CheckCondition and through it Evaluate, and
 * the sources' own events, which land in OnSourceExecuted. Both lead to FireTargets and share
 * hasTriggered_, so with triggerOnce a firing by one silences the other until ResetCondition. A
 * call into a source or target may free this component, so the walks hold a Ref to it and test
 * that before going on.
 */
#include "TriggerSystem/Core/TriggerCondition.h"

#include "engine/core/engine.h"
#include "engine/core/event_list.h"
#include "engine/core/log.h"
#include "engine/core/walk_snapshots.h"
#include "engine/data/format.h"

namespace TriggerSystem {

namespace {
// Copies of the lists the walks below go over; their room is made at start-up.
eng::WalkSnapshots<eng::Ref<TriggerableBase>> targetWalks;
}  // namespace

void TriggerCondition::Reflect(eng::TypeBuilder<TriggerCondition>& t) {
  t.Field("conditionType", &TriggerCondition::conditionType);
  t.Field("sources", &TriggerCondition::sources);
  t.Field("requiredCount", &TriggerCondition::requiredCount);
  t.Field("valuePropertyName", &TriggerCondition::valuePropertyName);
  t.Field("compareOperator", &TriggerCondition::compareOperator);
  t.Field("compareValue", &TriggerCondition::compareValue);
  t.Field("targets", &TriggerCondition::targets);
  t.Field("autoCheck", &TriggerCondition::autoCheck);
  t.Field("checkInterval", &TriggerCondition::checkInterval);
  t.Field("triggerOnce", &TriggerCondition::triggerOnce);
  t.State("checkTimer", &TriggerCondition::checkTimer_);
  t.State("hasTriggered", &TriggerCondition::hasTriggered_);
  t.Getter("triggeredCount", [](const TriggerCondition& c) { return static_cast<int>(c.triggeredSequence_.size()); });
  // Runs the whole rule again at each read, walking the sources, but fires nothing.
  t.Getter("holds", [](const TriggerCondition& c) { return c.Evaluate(); });
  t.Method("ManualCheck", &TriggerCondition::ManualCheck);
  t.Method("ResetCondition", &TriggerCondition::ResetCondition);
  t.Method("CheckCondition", &TriggerCondition::CheckCondition);
}

void TriggerCondition::OnFirstFrame() {
  for (size_t i = 0; i < sources.size(); ++i) {
    TriggerableBase* source = sources[i].get();
    if (!source) continue;
    // The handler keeps the position the source has on this frame; reordering the list later does
    // not renumber it. A source listed at 0 and 2 gets two handlers and reports both indices.
    const int index = static_cast<int>(i);
    // Owned by this condition: the handler is dropped once the condition is freed.
    source->OnTriggeredEvent.Subscribe([this, index](TriggerEventData&) { OnSourceExecuted(index); }, this);
    float unused = 0;
    if (conditionType == ConditionType::ValueCompare && !ReadValue(*source, unused))
      eng::Log::Warning(eng::Format("TriggerCondition \"{0}\": {1} on \"{2}\" has no number property \"{3}\"",
                                    object().path(), source->typeName(), source->object().path(),
                                    valuePropertyName));
  }
}

void TriggerCondition::OnFrame() {
  if (!autoCheck || (triggerOnce && hasTriggered_)) return;
  // The timer starts at 0, so the first frame already checks. It is then set, not added to, so
  // overshoot is dropped: with an interval of 0.1 and frames of 0.016 a check comes every 7th
  // frame, after 0.112 seconds. It is set before the check because a target may free this
  // component.
  checkTimer_ -= engine().time().deltaTime;
  if (checkTimer_ > 0) return;
  checkTimer_ = checkInterval;
  CheckCondition();
}

void TriggerCondition::OnSourceExecuted(int index) {
  switch (conditionType) {
    case ConditionType::AnyTriggered:
      if (!triggerOnce || !hasTriggered_) {
        // Set before the firing, so that an execution nested inside FireTargets already finds the
        // condition spent when triggerOnce is on.
        hasTriggered_ = true;
        FireTargets();
      }
      break;
    case ConditionType::SequenceComplete: {
      triggeredSequence_.push_back(index);
      // Only the last N entries can ever decide the rule.
      const size_t keep = sources.size();
      // With three sources, {0, 1, 2} followed by a new 0 is cut to {1, 2, 0}.
      if (triggeredSequence_.size() > keep)
        triggeredSequence_.erase(triggeredSequence_.begin(),
                                 triggeredSequence_.end() - static_cast<std::ptrdiff_t>(keep));
      break;
    }
    default: break;
  }
}

bool TriggerCondition::CheckCondition() {
  // Kept in a local because the firing below may free this component; nothing after it reads a
  // member.
  const bool holds = Evaluate();
  if (holds && (!triggerOnce || !hasTriggered_)) {
    hasTriggered_ = true;
    FireTargets();
  }
  return holds;
}

void TriggerCondition::ManualCheck() { CheckCondition(); }

void TriggerCondition::ResetCondition() {
  eng::CallChain::Entry entry(*this);
  if (!entry) return;
  // Own state is cleared before the walk, since the reset of a source may free this component and
  // end the walk early.
  hasTriggered_ = false;
  triggeredSequence_.clear();
  eng::Ref<TriggerCondition> self(this);
  // A copy: a reset may change the list.
  const auto walk = targetWalks.Take(sources);
  for (size_t i = 0; i < walk.size(); ++i) {
    if (TriggerableBase* source = walk[i].get()) source->OnTriggerReset();
    if (!self) return;
  }
}

bool TriggerCondition::Evaluate() const {
  int live = 0, triggered = 0;
  for (const auto& ref : sources) {
    if (const TriggerableBase* s = ref.get()) {
      ++live;
      triggered += s->IsTriggered() ? 1 : 0;
    }
  }
  switch (conditionType) {
    // Compares with the live entries, not the list size: one triggered source beside an empty
    // entry gives 1 == 1 and holds. A list of empty entries alone gives 0 == 0 and holds too.
    case ConditionType::AllTriggered: return !sources.empty() && triggered == live;
    case ConditionType::AnyTriggered: return triggered > 0;
    case ConditionType::NoneTriggered: return triggered == 0;
    // A requiredCount of 0 or less holds with nothing triggered.
    case ConditionType::CountReached: return triggered >= requiredCount;
    case ConditionType::SequenceComplete: return SequenceHolds();
    case ConditionType::ValueCompare: return ValueHolds();
  }
  return false;
}

bool TriggerCondition::SequenceHolds() const {
  const size_t n = sources.size();
  if (triggeredSequence_.size() < n) return false;
  // Lines the newest n records up with 0..n-1. For n = 3, {1, 2, 0} fails, and after 1 and 2
  // execute the record is {0, 1, 2} and holds. A match is not consumed: it goes on holding until
  // another source executes or the record is cleared.
  const size_t from = triggeredSequence_.size() - n;
  for (size_t i = 0; i < n; ++i)
    if (triggeredSequence_[from + i] != static_cast<int>(i)) return false;
  return true;
}

bool TriggerCondition::ReadValue(const TriggerableBase& source, float& out) const {
  const eng::TypeInfo* type = source.type();
  const eng::FieldInfo* field = type ? type->FindField(valuePropertyName) : nullptr;
  if (!field || !field->get) return false;
  const eng::Value v = field->get(&source);
  // The output is written only for these three types and is left alone on failure. Large ints lose
  // precision as floats: 16777217 becomes 16777216.
  if (auto* b = std::get_if<bool>(&v)) out = *b ? 1.f : 0.f;
  else if (auto* i = std::get_if<int>(&v)) out = static_cast<float>(*i);
  else if (auto* f = std::get_if<float>(&v)) out = *f;
  else return false;
  return true;
}

bool TriggerCondition::ValueHolds() const {
  int live = 0;
  for (const auto& ref : sources) {
    const TriggerableBase* s = ref.get();
    if (!s) continue;
    ++live;
    float v = 0;
    if (!ReadValue(*s, v)) return false;
    // Stays false for an operator outside the enum, which makes the whole rule false.
    bool ok = false;
    switch (compareOperator) {
      case CompareOperator::Equal: ok = v == compareValue; break;
      case CompareOperator::NotEqual: ok = v != compareValue; break;
      case CompareOperator::Greater: ok = v > compareValue; break;
      case CompareOperator::Less: ok = v < compareValue; break;
      case CompareOperator::GreaterOrEqual: ok = v >= compareValue; break;
      case CompareOperator::LessOrEqual: ok = v <= compareValue; break;
    }
    if (!ok) return false;
  }
  // Without this count a list with no live source would pass, as no comparison had failed.
  return live > 0;
}

bool TriggerCondition::FireTargets() {
  // A target that makes a watched action execute again fires the targets again, nested; the
  // call chain stops that once it loops.
  eng::CallChain::Entry entry(*this);
  // The result says whether this component still exists, not whether anything was fired, so a
  // refused entry returns true.
  if (!entry) return true;
  eng::Ref<TriggerCondition> self(this);
  TriggerEventData data;
  data.source = &object();
  data.triggerPosition = transform().position();
  // A copy: a target may change the list; its change applies from the next firing.
  const auto walk = targetWalks.Take(targets);
  for (size_t i = 0; i < walk.size(); ++i) {
    if (TriggerableBase* target = walk[i].get()) target->OnTriggered(data);
    if (!self) return false;
  }
  return true;
}

void TriggerCondition::OnDrawDebug(eng::DebugDraw& draw) {
  const glm::vec3 at = transform().position();
  for (const auto& ref : sources)
    if (const TriggerableBase* s = ref.get()) draw.Line(at, s->transform().position(), eng::Color{1, 0, 1, 1});
  for (const auto& ref : targets)
    if (const TriggerableBase* t = ref.get()) draw.Line(at, t->transform().position(), eng::Color{0, 1, 1, 1});
}

}  // namespace TriggerSystem
