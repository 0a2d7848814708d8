#pragma once
// A move from one state to another, guarded by conditions combined with AND or OR.
//
// Data form (an entry of a machine's "Transitions"):
//   {"FromState": "statemachine/IdleState.json", "ToState": "statemachine/MovingState.json",
//    "Logic": "AND", "conditions": [{"kind": "Bool", "BoolParameterName": "IsMoving"}]}
#include <memory>
#include <vector>

#include "engine/core/registry.h"
#include "game/StateMachine/State.h"
#include "game/StateMachine/TransitionConditions.h"

namespace StateMachine {

class StateTransition {
 public:
  enum class TransitionLogic { AND = 0, OR = 1 };
  static void Reflect(eng::TypeBuilder<StateTransition>& t);

  // Whether the guards hold. No conditions: false (such a transition never fires on its own).
  // AND stops at the first guard not met, OR at the first one met; later guards are not
  // evaluated. An empty slot counts as a guard that is not met.
  bool CanTransition() const;

  const std::vector<std::shared_ptr<TransitionCondition>>& Conditions() const { return conditions; }

  // Appends a guard (null makes an empty slot).
  void AddCondition(std::shared_ptr<TransitionCondition> condition) { conditions.push_back(std::move(condition)); }
  // Editor aids: each appends a new guard of its kind (a new bool guard expects true).
  void AddBoolCondition();
  void AddFloatCondition();
  void AddTriggerCondition();

  std::shared_ptr<State> FromState;
  std::shared_ptr<State> ToState;
  TransitionLogic Logic = TransitionLogic::AND;

 private:
  std::vector<std::shared_ptr<TransitionCondition>> conditions;
};

}  // namespace StateMachine

ENG_ENUM(StateMachine::StateTransition::TransitionLogic,
         {StateMachine::StateTransition::TransitionLogic::AND, "AND"},
         {StateMachine::StateTransition::TransitionLogic::OR, "OR"});
