#include "game/Registration.h"

#include "engine/core/registry.h"
#include "game/StateMachine/StateMachine.h"
#include "game/StateMachine/StateMachineController.h"
#include "game/StateMachine/StateMachineParameters.h"
#include "game/StateMachine/States/IdleState.h"
#include "game/StateMachine/States/JumpingState.h"
#include "game/StateMachine/States/MovingState.h"

// Registers the component and record types of data-driven state machines. The condition kinds
// carry a prefix: other systems have types of the same plain names.
void RegisterStateMachineTypes(eng::Registry& r) {
  r.Register<StateMachine::BoolCondition>("StateMachine.BoolCondition");
  r.Register<StateMachine::FloatCondition>("StateMachine.FloatCondition");
  r.Register<StateMachine::TriggerCondition>("StateMachine.TriggerCondition");
  r.Register<StateMachine::StateTransition>("StateTransition");
  r.Register<StateMachine::StateMachineParameters>("StateMachineParameters");
  r.Register<StateMachine::StateMachine>("StateMachine");
  r.Register<StateMachine::StateMachineController>("StateMachineController");
  r.Register<StateMachine::Examples::IdleState>("IdleState");
  r.Register<StateMachine::Examples::MovingState>("MovingState");
  r.Register<StateMachine::Examples::JumpingState>("JumpingState");
}
