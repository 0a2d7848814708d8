/*
 * Moves the object along the input axes at a speed that eases toward a walking or sprinting
 * target, and publishes that speed to the shared store. Each update moves first, then picks the
 * animation, then checks for released input. These steps share currentSpeed, so their order
 * matters: the animation uses the speed before any slowdown of the same frame.
 */
#include "game/StateMachine/States/MovingState.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/input/input.h"
#include "game/StateMachine/StateMachine.h"
#include "game/StateMachine/StateMachineParameters.h"
#include "game/StateMachine/States/ExampleInput.h"

namespace StateMachine::Examples {

void MovingState::Reflect(eng::TypeBuilder<MovingState>& t) {
  t.Base<State>();
  t.Menu("State Machine/States/Moving State").AssetName("MovingState");
  t.Field("MoveSpeed", &MovingState::MoveSpeed);
  t.Field("RotationSpeed", &MovingState::RotationSpeed);
  t.Field("WalkAnimationName", &MovingState::WalkAnimationName);
  t.Field("RunAnimationName", &MovingState::RunAnimationName);
  t.Field("RunSpeedThreshold", &MovingState::RunSpeedThreshold);
  t.State("currentVelocity", &MovingState::currentVelocity);
  t.State("currentSpeed", &MovingState::currentSpeed);
  t.Command("Log Current Speed", &MovingState::LogCurrentSpeed);
  t.Command("Force Sprint", &MovingState::ForceSprint);
}

void MovingState::Initialize(StateMachine& machine) {
  State::Initialize(machine);
  eng::Object& o = machine.object();
  mover_ = o.GetComponent<eng::CharacterMover>();
  animator_ = o.GetComponent<eng::Animator>();
  object_ = &o;
  // Only a warning, because HandleMovement falls back to setting the transform.
  if (!mover_)
    eng::Log::Warning("MovingState: the character mover component is missing on " + o.name() +
                      "; movement will not work properly (the object is moved directly).");
}

void MovingState::OnEnter() {
  eng::Log::Info("Entering Moving State");
  if (eng::Animator* a = animator_.get(); a && !WalkAnimationName.empty()) a->Play(WalkAnimationName);
}

void MovingState::OnUpdate() {
  HandleMovement();
  UpdateAnimations();
  CheckForStop();
}

void MovingState::OnExit() {
  eng::Log::Info("Exiting Moving State");
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetFloat("Speed", 0);
  // OnEnter does not reset the speed, so clearing it here is what makes the next entry accelerate
  // from 0.
  currentSpeed = 0;
  currentVelocity = glm::vec3(0);
}

void MovingState::HandleMovement() {
  AxisInput in = AxisInput::Read();
  glm::vec3 direction = in.Direction();
  // Without input the speed is left alone; CheckForStop does the slowing down.
  if (!(glm::length(direction) > 0.1f)) return;
  float dt = FrameTime();
  bool sprint = eng::Input::GetKey(eng::Key::LeftShift);
  float target = sprint ? MoveSpeed * 1.5f : MoveSpeed;
  // Closes a share of the gap: at 0.02 seconds a tenth, so toward 5 the speed goes 0, 0.5, 0.95.
  // The clamp keeps a long frame from overshooting the target.
  currentSpeed += (target - currentSpeed) * std::clamp(dt * 5.f, 0.f, 1.f);
  currentVelocity = direction * currentSpeed;
  if (eng::CharacterMover* mover = mover_.get()) {
    mover->Move(currentVelocity * dt);
  } else if (eng::Object* o = object_.get()) {
    o->transform().SetPosition(o->transform().position() + currentVelocity * dt);
  }
  // RotationSpeed is a rate of closing the remaining angle, not degrees per second: 10 at 0.02
  // seconds turns a fifth of the way.
  if (eng::Object* o = object_.get()) TurnToward(o->transform(), direction, RotationSpeed * dt);
  if (StateMachineParameters* store = StateMachineParameters::Instance()) {
    store->SetFloat("Speed", currentSpeed);
    store->SetBool("IsSprinting", sprint);
  }
}

void MovingState::UpdateAnimations() {
  eng::Animator* a = animator_.get();
  if (!a) return;
  // The comparison is strict, so a speed equal to the threshold still walks.
  const std::string& name = currentSpeed > RunSpeedThreshold ? RunAnimationName : WalkAnimationName;
  if (!name.empty()) a->Play(name);
  // Sets the animator's own "Speed", separate from the store's value of that name.
  a->SetFloat("Speed", currentSpeed);
}

void MovingState::CheckForStop() {
  bool moving = AxisInput::Read().Moving();
  StateMachineParameters* store = StateMachineParameters::Instance();
  // Written before the early return, so the store learns of both moving and stopping.
  if (store) store->SetBool("IsMoving", moving);
  if (moving) return;
  // At 0.02 seconds this removes a fifth per update: 5, 4, 3.2. The speed approaches 0 gradually,
  // and OnExit sets it to exactly 0.
  currentSpeed += (0.f - currentSpeed) * std::clamp(FrameTime() * 10.f, 0.f, 1.f);
  if (store) store->SetFloat("Speed", currentSpeed);
}

void MovingState::LogCurrentSpeed() {
  if (!eng::Engine::TryGet() || !IsActive()) return;
  eng::Log::Info(eng::Format("Current Speed: {0}, Current Velocity: {1}", currentSpeed,
                             eng::Format("({0:F2}, {1:F2}, {2:F2})", currentVelocity.x, currentVelocity.y,
                                         currentVelocity.z)));
}

void MovingState::ForceSprint() {
  if (!eng::Engine::TryGet() || !IsActive()) return;
  // Gives a one-time push: the next update with input eases the speed toward MoveSpeed again
  // unless left Shift is held, and rewrites "IsSprinting" from that key.
  currentSpeed = MoveSpeed * 1.5f;
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetBool("IsSprinting", true);
}

}  // namespace StateMachine::Examples
