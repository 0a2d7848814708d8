/*
 * Decides whether a transition's guards let it fire and appends default guards for the editor.
 */
#include "game/StateMachine/StateTransition.h"

namespace StateMachine {

void StateTransition::Reflect(eng::TypeBuilder<StateTransition>& t) {
  t.Field("FromState", &StateTransition::FromState);
  t.Field("ToState", &StateTransition::ToState);
  t.Field("conditions", &StateTransition::conditions);
  t.Field("Logic", &StateTransition::Logic);
}

bool StateTransition::CanTransition() const {
  // Without this check the AND loop would run zero times and return true, letting an unguarded
  // transition fire.
  if (conditions.empty()) return false;
  if (Logic == TransitionLogic::OR) {
    for (const auto& c : conditions)
      if (c && c->IsMet()) return true;
    return false;
  }
  // A Logic value that is neither AND nor OR blocks the transition.
  if (Logic != TransitionLogic::AND) return false;
  for (const auto& c : conditions)
    if (!c || !c->IsMet()) return false;
  return true;
}

void StateTransition::AddBoolCondition() { conditions.push_back(std::make_shared<BoolCondition>()); }
void StateTransition::AddFloatCondition() { conditions.push_back(std::make_shared<FloatCondition>()); }
void StateTransition::AddTriggerCondition() { conditions.push_back(std::make_shared<TriggerCondition>()); }

}  // namespace StateMachine
