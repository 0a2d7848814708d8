/*
 * Wraps each overridable hook in a public call that first updates the state's clock and active
 * flag.
 */
#include "game/StateMachine/State.h"

#include "engine/core/engine.h"
#include "game/StateMachine/StateMachine.h"

namespace StateMachine {

void State::Reflect(eng::TypeBuilder<State>& t) {
  t.Getter("StateTime", [](const State& s) { return s.stateTime_; });
  t.Getter("IsActive", [](const State& s) { return s._isActive; });
  t.Command("Force Transition", &State::ForceTransition);
}

StateMachine* State::Machine() const { return machine_.get(); }

void State::Initialize(StateMachine& machine) { machine_ = &machine; }

void State::Enter() {
  // Set before the hook, so OnEnter already reads time 0 and an active state.
  stateTime_ = 0;
  _isActive = true;
  OnEnter();
}

void State::Exit() {
  // OnExit sees an inactive state, but the time it reached stays readable until the next Enter.
  _isActive = false;
  OnExit();
}

void State::Update() {
  // Added before OnUpdate, so the first update after Enter sees one frame's delta rather than 0.
  if (eng::Engine* e = eng::Engine::TryGet()) stateTime_ += e->time().deltaTime;
  OnUpdate();
}

void State::FixedUpdate() { OnFixedUpdate(); }

void State::LateUpdate() { OnLateUpdate(); }

void State::ForceTransition() {
  StateMachine* machine = machine_.get();
  if (!machine || !eng::Engine::TryGet()) return;
  // Only a state owned by shared pointers (every loaded record is) can be made current.
  if (std::shared_ptr<State> self = weak_from_this().lock()) machine->TransitionToState(self);
}

}  // namespace StateMachine
