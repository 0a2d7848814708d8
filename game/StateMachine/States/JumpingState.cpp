/*
 * Drives a jump by a progress value from 0 to 1, which the curve maps to a height above the
 * takeoff point. Each update advances progress and moves the object first, then picks the
 * animation and tests for landing, so both see this frame's progress; air steering comes last.
 * Movement goes through the CharacterMover if there is one, else straight to the transform.
 * Landing is reported through "IsGrounded" in the store and does not leave the state by itself.
 */
#include "game/StateMachine/States/JumpingState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/StateMachine/StateMachine.h"
#include "game/StateMachine/StateMachineParameters.h"
#include "game/StateMachine/States/ExampleInput.h"

namespace StateMachine::Examples {

void JumpingState::Reflect(eng::TypeBuilder<JumpingState>& t) {
  t.Base<State>();
  t.Menu("State Machine/States/Jumping State").AssetName("JumpingState");
  t.Field("JumpHeight", &JumpingState::JumpHeight);
  t.Field("JumpDuration", &JumpingState::JumpDuration);
  t.Field("JumpStartAnimation", &JumpingState::JumpStartAnimation);
  t.Field("JumpMidAnimation", &JumpingState::JumpMidAnimation);
  t.Field("JumpEndAnimation", &JumpingState::JumpEndAnimation);
  t.Field("JumpCurve", &JumpingState::JumpCurve);
  t.State("jumpProgress", &JumpingState::jumpProgress);
  t.State("jumpStartPosition", &JumpingState::jumpStartPosition);
  t.Getter("JumpProgressBar", [](const JumpingState& s) { return s.jumpProgress; });
  t.Command("Force Land", &JumpingState::ForceLand);
}

void JumpingState::Initialize(StateMachine& machine) {
  State::Initialize(machine);
  eng::Object& o = machine.object();
  mover_ = o.GetComponent<eng::CharacterMover>();
  animator_ = o.GetComponent<eng::Animator>();
  object_ = &o;
}

void JumpingState::OnEnter() {
  eng::Log::Info("Starting Jump");
  // Heights during the jump are measured from this point, so it must be taken before the first
  // update moves the object.
  if (eng::Object* o = object_.get()) jumpStartPosition = o->transform().position();
  jumpProgress = 0;
  if (eng::Animator* a = animator_.get(); a && !JumpStartAnimation.empty()) a->Play(JumpStartAnimation);
  if (StateMachineParameters* store = StateMachineParameters::Instance()) {
    // Consumes the request ahead of the end-of-frame clearing, so later readers in the same frame
    // no longer see it.
    store->ResetTrigger("Jump");
    store->SetBool("IsJumping", true);
    store->SetBool("IsGrounded", false);
  }
}

void JumpingState::OnUpdate() {
  float dt = FrameTime();
  // A duration of 0 or less (or one that makes the step non-finite) ends the jump at once.
  float step = JumpDuration > 0 ? dt / JumpDuration : 1.f;
  if (!std::isfinite(step)) step = 1.f;
  // With a duration of 0.5 and frames of 0.02 seconds the step is 0.04, so the jump takes about 25
  // updates.
  jumpProgress = std::clamp(jumpProgress + step, 0.f, 1.f);
  float height = JumpCurve.Evaluate(jumpProgress) * JumpHeight;
  if (eng::CharacterMover* mover = mover_.get()) {
    float y = mover->transform().position().y;
    // Moves by a share of the remaining height gap: at 0.02 seconds a gap of 0.5 gives a step of
    // 0.1.
    mover->Move(glm::vec3(0, (jumpStartPosition.y + height - y) * dt * 10.f, 0));
  } else if (eng::Object* o = object_.get()) {
    glm::vec3 target(jumpStartPosition.x, jumpStartPosition.y + height, jumpStartPosition.z);
    glm::vec3 p = o->transform().position();
    // The share is capped at 1, so a frame longer than 0.1 seconds reaches the target and does not
    // pass it.
    o->transform().SetPosition(p + (target - p) * std::clamp(dt * 10.f, 0.f, 1.f));
  }
  UpdateJumpAnimation();
  CheckGrounded();
  HandleAirMovement();
}

void JumpingState::UpdateJumpAnimation() {
  eng::Animator* a = animator_.get();
  if (!a) return;
  // With a duration of 0.5 seconds the mid animation starts at 0.15 and the end animation at 0.35.
  const std::string& name = jumpProgress < 0.3f   ? JumpStartAnimation
                            : jumpProgress < 0.7f ? JumpMidAnimation
                                                  : JumpEndAnimation;
  if (!name.empty()) a->Play(name);
}

void JumpingState::CheckGrounded() {
  StateMachineParameters* store = StateMachineParameters::Instance();
  if (!store) return;
  if (jumpProgress >= 1.f) {
    store->SetBool("IsGrounded", true);
    // Refreshed at landing, so a transition can choose its next state by the input held now.
    store->SetBool("IsMoving", AxisInput::Read().Moving());
  }
  // The 0.9 limit keeps a mover that still reports ground contact just after takeoff from ending
  // the jump.
  if (eng::CharacterMover* mover = mover_.get(); mover && mover->isGrounded() && jumpProgress >= 0.9f)
    store->SetBool("IsGrounded", true);
}

void JumpingState::HandleAirMovement() {
  glm::vec3 direction = AxisInput::Read().Direction();
  // Direction() is either zero or of unit length, so this only tells input from no input.
  if (!(glm::length(direction) > 0.1f)) return;
  float dt = FrameTime();
  if (eng::CharacterMover* mover = mover_.get()) {
    mover->Move(direction * 2.f * dt);
  } else if (eng::Object* o = object_.get()) {
    o->transform().SetPosition(o->transform().position() + direction * 2.f * dt);
  }
  // The factor is a share of the remaining turn: a fifth at 0.02 seconds. TurnToward clamps it.
  if (eng::Object* o = object_.get()) TurnToward(o->transform(), direction, dt * 10.f);
}

void JumpingState::OnExit() {
  eng::Log::Info("Jump Completed");
  if (StateMachineParameters* store = StateMachineParameters::Instance()) {
    // Written on exit, so a jump that is left early does not leave "IsJumping" set.
    store->SetBool("IsJumping", false);
    store->SetBool("IsGrounded", true);
  }
  jumpProgress = 0;
}

void JumpingState::ForceLand() {
  if (!eng::Engine::TryGet() || !IsActive()) return;
  // The clamp in OnUpdate holds progress at 1, so the next update takes the full landing branch of
  // CheckGrounded.
  jumpProgress = 1;
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetBool("IsGrounded", true);
}

}  // namespace StateMachine::Examples
