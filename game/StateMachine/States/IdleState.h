#pragma once
// Idle: plays the idle animation, now and then a random idle variant, and writes "IsMoving" and
// "Speed" from the movement axes so that a transition can leave for a moving state.
//
// Record: {"type": "IdleState", "IdleTimeRange": [2, 5], "IdleAnimationName": "Idle",
//          "RandomIdleAnimations": ["IdleVariant1", "IdleVariant2"]}
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/handle.h"
#include "game/StateMachine/State.h"

namespace StateMachine::Examples {

class IdleState : public State {
 public:
  static void Reflect(eng::TypeBuilder<IdleState>& t);

  void Initialize(StateMachine& machine) override;

  // Debugging action: while the game runs and the state is active, plays a random variant.
  void TestRandomIdleAnimation();

  glm::vec2 IdleTimeRange{2, 5};  // seconds between variants (minimum, maximum)
  std::string IdleAnimationName = "Idle";
  std::vector<std::string> RandomIdleAnimations{"IdleVariant1", "IdleVariant2"};

 protected:
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;

 private:
  void PlayRandomIdleAnimation();
  void CheckForMovementInput();
  float NextWait() const;

  float nextIdleActionTime = 0;  // StateTime at which the next variant plays
  eng::Ref<eng::Animator> animator_;
};

}  // namespace StateMachine::Examples
