/*
 * Turns the raw movement axes into directions and rotations for the example states, reading input
 * and time afresh on each call.
 */
#include "game/StateMachine/States/ExampleInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/math/vecmath.h"

namespace StateMachine::Examples {

bool AxisInput::Moving() const { return std::max(std::fabs(h), std::fabs(v)) > 0.1f; }

glm::vec3 AxisInput::Direction() const {
  glm::vec3 d(h, 0, v);
  float len = glm::length(d);
  // Written as a negated comparison so that a NaN length also gives zero. Axes (1, 1) have length
  // 1.41 and become about (0.71, 0, 0.71).
  if (!(len > 0.00001f)) return glm::vec3(0);
  return d / len;
}

AxisInput AxisInput::Read() {
  return {eng::Input::GetAxisRaw("Horizontal"), eng::Input::GetAxisRaw("Vertical")};
}

float FrameTime() {
  eng::Engine* e = eng::Engine::TryGet();
  return e ? e->time().deltaTime : 0.f;
}

void TurnToward(eng::Transform& t, glm::vec3 direction, float factor) {
  // clamp would let NaN through into the rotation.
  if (!std::isfinite(factor)) return;
  glm::quat target = eng::LookRotation(direction, glm::vec3(0, 1, 0));
  t.SetRotation(eng::Slerp(t.rotation(), target, std::clamp(factor, 0.f, 1.f)));
}

}  // namespace StateMachine::Examples
