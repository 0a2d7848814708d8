#pragma once
// Jumping: lifts the machine's object along JumpCurve to JumpHeight over JumpDuration seconds of
// frames, steers it in the air, plays the start, mid and end animations by progress, and writes
// "IsJumping", "IsGrounded" and "IsMoving" (it consumes the trigger "Jump" on entry).
//
// Record: {"type": "JumpingState", "JumpHeight": 2, "JumpDuration": 0.5,
//          "JumpStartAnimation": "JumpStart", "JumpMidAnimation": "JumpMid",
//          "JumpEndAnimation": "JumpEnd", "JumpCurve": "EaseInOut"}
// A jump lands when its progress reaches 1, or earlier when the CharacterMover stands on the
// ground after 90 per cent of it; a JumpDuration of 0 or less lands at once.
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/handle.h"
#include "engine/core/math_traits.h"
#include "engine/math/curve.h"
#include "engine/physics/character_mover.h"
#include "game/StateMachine/State.h"

namespace StateMachine::Examples {

class JumpingState : public State {
 public:
  static void Reflect(eng::TypeBuilder<JumpingState>& t);

  void Initialize(StateMachine& machine) override;

  // Debugging action, while the game runs and the state is active: progress 1, "IsGrounded" true.
  void ForceLand();

  float JumpProgressBar() const { return jumpProgress; }

  float JumpHeight = 2;
  float JumpDuration = 0.5f;
  std::string JumpStartAnimation = "JumpStart";
  std::string JumpMidAnimation = "JumpMid";
  std::string JumpEndAnimation = "JumpEnd";
  eng::Curve JumpCurve = eng::Curve::EaseInOut(0, 0, 1, 1);

 protected:
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;

 private:
  void UpdateJumpAnimation();
  void CheckGrounded();
  void HandleAirMovement();

  float jumpProgress = 0;
  glm::vec3 jumpStartPosition{0};
  eng::Ref<eng::CharacterMover> mover_;
  eng::Ref<eng::Animator> animator_;
  eng::Ref<eng::Object> object_;
};

}  // namespace StateMachine::Examples
