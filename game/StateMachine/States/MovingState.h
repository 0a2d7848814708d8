#pragma once
// Moving: walks (or, with Left Shift held, sprints at 1.5 times the speed) along the movement
// axes, turns toward the moving direction, plays the walk or run animation and writes "Speed",
// "IsSprinting" and "IsMoving".
//
// Record: {"type": "MovingState", "MoveSpeed": 5, "RotationSpeed": 10, "WalkAnimationName": "Walk",
//          "RunAnimationName": "Run", "RunSpeedThreshold": 3}
// Moves the machine's object through its CharacterMover, or directly when it has none.
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/handle.h"
#include "engine/physics/character_mover.h"
#include "game/StateMachine/State.h"

namespace StateMachine::Examples {

class MovingState : public State {
 public:
  static void Reflect(eng::TypeBuilder<MovingState>& t);

  void Initialize(StateMachine& machine) override;

  // Debugging actions, while the game runs and the state is active.
  void LogCurrentSpeed();  // "Current Speed: {0}, Current Velocity: {1}"
  void ForceSprint();            // speed = MoveSpeed x 1.5, "IsSprinting" true

  float CurrentSpeed() const { return currentSpeed; }
  glm::vec3 CurrentVelocity() const { return currentVelocity; }

  float MoveSpeed = 5;
  float RotationSpeed = 10;
  std::string WalkAnimationName = "Walk";
  std::string RunAnimationName = "Run";
  float RunSpeedThreshold = 3;

 protected:
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;

 private:
  void HandleMovement();
  void UpdateAnimations();
  void CheckForStop();

  eng::Ref<eng::CharacterMover> mover_;
  eng::Ref<eng::Animator> animator_;
  eng::Ref<eng::Object> object_;
  glm::vec3 currentVelocity{0};
  float currentSpeed = 0;
};

}  // namespace StateMachine::Examples
