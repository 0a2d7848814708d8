#pragma once
// A condition over several watched actions that fires its own list of targets when it holds:
// a gate that opens once both of its switches have been stepped on.
//
// The watched actions (sources) are ordinary trigger targets that other firers trigger; the
// condition reads their IsTriggered flags and listens to their OnTriggeredEvent. Its rules:
//   AllTriggered      sources has at least one entry (empty entries count for this) and every
//                     live entry is triggered
//   AnyTriggered      some live entry is triggered
//   NoneTriggered     no live entry is triggered (true for an empty list)
//   CountReached      at least requiredCount live entries are triggered
//   SequenceComplete  the last N recorded executions (N = entries of sources, empty ones
//                     included) are of the sources 0, 1, ..., N - 1 in this order (true for N = 0)
//   ValueCompare      every live source has a number-like property (bool, int or float; a
//                     registered field or getter) named valuePropertyName, and each compares
//                     true against compareValue with compareOperator; at least one live source
//                     is needed. A source without such a property makes the rule false and is
//                     reported once, as a warning, on the first frame.
//
// Checks: with autoCheck the rule is checked every checkInterval game seconds, the first time
// on the first frame. When it holds the targets are fired with one record (source = the
// condition's object, triggerPosition = its world position). A rule that holds keeps holding
// while the actions stay triggered, so without triggerOnce the targets fire again at every
// check. With triggerOnce the condition fires once and then stays silent (and stops checking)
// until ResetCondition.
//
// The condition starts listening on its first frame to the sources that are live then (entries
// added later, or empty then, are never listened to). An execution of a watched action:
//   AnyTriggered      fires the targets at once (inside that action's execution, before its own
//                     step), subject to triggerOnce
//   SequenceComplete  records the action's index for the next check
// The listening ends when the condition is destroyed.
//
// A firing of the targets that makes the condition fire again before it is over (a target that
// is also a watched action) nests; a loop of such firings is stopped by the engine's call chain
// (engine/core/event_list.h) with one error naming its objects.
//
// ResetCondition re-arms the condition, forgets the recorded order and resets every watched
// action (not the targets).
//
// On the debug overlay: a magenta line to each watched action and a cyan line to each target.
#include <string>
#include <vector>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/debug_draw.h"

namespace TriggerSystem {

enum class ConditionType {
  AllTriggered = 0,
  AnyTriggered = 1,
  NoneTriggered = 2,
  CountReached = 3,
  SequenceComplete = 4,
  ValueCompare = 5,
};

enum class CompareOperator {
  Equal = 0,
  NotEqual = 1,
  Greater = 2,
  Less = 3,
  GreaterOrEqual = 4,
  LessOrEqual = 5,
};

class TriggerCondition : public eng::Component, public eng::DebugDrawable {
 public:
  static void Reflect(eng::TypeBuilder<TriggerCondition>& t);

  // Evaluates the rule; when it holds (and triggerOnce does not hold it back) fires the
  // targets. Returns the rule's value whether or not it fired.
  bool CheckCondition();
  // CheckCondition without its result (for designer-wired calls).
  void ManualCheck();
  // Re-arms, forgets the recorded order and resets every live watched action in list order.
  void ResetCondition();
  // The rule alone, without firing.
  bool Evaluate() const;

  bool hasTriggered() const { return hasTriggered_; }
  float checkTimer() const { return checkTimer_; }
  // Indices of the watched actions in the order they executed. Only the most recent entries
  // that the SequenceComplete rule can look at are kept.
  const std::vector<int>& triggeredSequence() const { return triggeredSequence_; }

  void OnDrawDebug(eng::DebugDraw& draw) override;

  // ---- designer settings ----
  // Condition Type
  ConditionType conditionType = ConditionType::AllTriggered;
  // Sources to Monitor (the position in the list is the action's index)
  std::vector<eng::Ref<TriggerableBase>> sources;
  // Count Settings
  int requiredCount = 1;
  // Value Compare Settings
  std::string valuePropertyName;
  CompareOperator compareOperator = CompareOperator::Equal;
  float compareValue = 0;
  // Targets
  std::vector<eng::Ref<TriggerableBase>> targets;
  // Settings
  bool autoCheck = true;
  float checkInterval = 0.1f;
  bool triggerOnce = false;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  // A watched action at `index` has just executed.
  void OnSourceExecuted(int index);
  // Fires every live target with a fresh record; false when a target freed this condition.
  bool FireTargets();
  bool SequenceHolds() const;
  bool ValueHolds() const;
  // The named number-like property of a source; false when it has none.
  bool ReadValue(const TriggerableBase& source, float& out) const;

  float checkTimer_ = 0;
  bool hasTriggered_ = false;
  std::vector<int> triggeredSequence_;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::ConditionType, {TriggerSystem::ConditionType::AllTriggered, "AllTriggered"},
         {TriggerSystem::ConditionType::AnyTriggered, "AnyTriggered"},
         {TriggerSystem::ConditionType::NoneTriggered, "NoneTriggered"},
         {TriggerSystem::ConditionType::CountReached, "CountReached"},
         {TriggerSystem::ConditionType::SequenceComplete, "SequenceComplete"},
         {TriggerSystem::ConditionType::ValueCompare, "ValueCompare"});
ENG_ENUM(TriggerSystem::CompareOperator, {TriggerSystem::CompareOperator::Equal, "Equal"},
         {TriggerSystem::CompareOperator::NotEqual, "NotEqual"},
         {TriggerSystem::CompareOperator::Greater, "Greater"},
         {TriggerSystem::CompareOperator::Less, "Less"},
         {TriggerSystem::CompareOperator::GreaterOrEqual, "GreaterOrEqual"},
         {TriggerSystem::CompareOperator::LessOrEqual, "LessOrEqual"});
