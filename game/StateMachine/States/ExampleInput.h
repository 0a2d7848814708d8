#pragma once
// Input, turning and frame time shared by the example states.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {
class Transform;
}

namespace StateMachine::Examples {

// The raw "Horizontal" and "Vertical" axes (-1..1).
struct AxisInput {
  float h = 0;
  float v = 0;
  // The larger of |h| and |v| is above 0.1.
  bool Moving() const;
  // (h, 0, v) made unit length, or zero when its length is 0.00001 or less.
  glm::vec3 Direction() const;
  static AxisInput Read();
};

// Turns toward a direction: the spherical interpolation from the current rotation toward the
// rotation looking along the direction with world up, by factor clamped to 0..1.
void TurnToward(eng::Transform& t, glm::vec3 direction, float factor);

// The current engine's scaled frame time, or 0 without an engine.
float FrameTime();

}  // namespace StateMachine::Examples
