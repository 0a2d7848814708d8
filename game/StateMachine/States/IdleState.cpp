/*
 * Plays the idle animation on entry, then schedules random variants against StateTime() and
 * publishes the movement axes to the shared store on update. It requests no state change itself;
 * "IsMoving" and "Speed" are there for transition conditions to read. The animator is looked up in
 * Initialize, and without one the animations are skipped while the parameter writes go on.
 */
#include "game/StateMachine/States/IdleState.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/StateMachine/StateMachine.h"
#include "game/StateMachine/StateMachineParameters.h"
#include "game/StateMachine/States/ExampleInput.h"

namespace StateMachine::Examples {

void IdleState::Reflect(eng::TypeBuilder<IdleState>& t) {
  t.Base<State>();
  t.Menu("State Machine/States/Idle State").AssetName("IdleState");
  t.Field("IdleTimeRange", &IdleState::IdleTimeRange);
  t.State("nextIdleActionTime", &IdleState::nextIdleActionTime);
  t.Field("IdleAnimationName", &IdleState::IdleAnimationName);
  t.Field("RandomIdleAnimations", &IdleState::RandomIdleAnimations);
  t.Command("Test Random Idle Animation", &IdleState::TestRandomIdleAnimation);
}

void IdleState::Initialize(StateMachine& machine) {
  State::Initialize(machine);
  animator_ = machine.object().GetComponent<eng::Animator>();
}

float IdleState::NextWait() const {
  eng::Engine* e = eng::Engine::TryGet();
  float wait = e ? e->random().Range(IdleTimeRange.x, IdleTimeRange.y) : IdleTimeRange.x;
  // A NaN wait would keep the comparison in OnUpdate false from then on. Zero instead makes the
  // next variant due at the following update.
  return std::isfinite(wait) ? wait : 0.f;
}

void IdleState::OnEnter() {
  eng::Log::Info("Entering Idle State");
  if (eng::Animator* a = animator_.get(); a && !IdleAnimationName.empty()) a->Play(IdleAnimationName);
  // The bare wait is used as a StateTime() value, which relies on that time starting at 0 on
  // entry.
  nextIdleActionTime = NextWait();
}

void IdleState::OnUpdate() {
  if (StateTime() >= nextIdleActionTime) {
    PlayRandomIdleAnimation();
    // Counts from now and not from the missed due time: due at 3.0, reached at 3.1, a wait of 2.5
    // gives 5.6.
    nextIdleActionTime = StateTime() + NextWait();
  }
  CheckForMovementInput();
}

void IdleState::OnExit() { eng::Log::Info("Exiting Idle State"); }

void IdleState::PlayRandomIdleAnimation() {
  eng::Animator* a = animator_.get();
  if (RandomIdleAnimations.empty() || !a) return;
  eng::Engine* e = eng::Engine::TryGet();
  int count = static_cast<int>(RandomIdleAnimations.size());
  // The index must stay below count, so this relies on the integer Range excluding its upper
  // bound.
  int index = e ? e->random().Range(0, count) : 0;
  const std::string& name = RandomIdleAnimations[static_cast<size_t>(index)];
  a->Play(name);
  eng::Log::Info("Playing random idle animation: " + name);
}

void IdleState::CheckForMovementInput() {
  AxisInput in = AxisInput::Read();
  StateMachineParameters* store = StateMachineParameters::Instance();
  if (!store) return;
  store->SetBool("IsMoving", in.Moving());
  // This is axis length, not units per second: (1, 1) gives about 1.41. MovingState writes its
  // real speed under the same name.
  store->SetFloat("Speed", glm::length(glm::vec2(in.h, in.v)));
}

void IdleState::TestRandomIdleAnimation() {
  if (!eng::Engine::TryGet() || !IsActive()) return;
  PlayRandomIdleAnimation();
}

}  // namespace StateMachine::Examples
