#pragma once
// A character mover: moves its object by a displacement, stopped by and sliding along solid
// colliders, and tells whether the object stands on the ground.
//
// The shape is the CapsuleCollider on the same object (a kinematic Rigidbody beside it keeps the
// world's bodies from pushing it). Without that collider, or without a physics world, the object
// is moved freely and never stands on the ground.
//
// Move(d) splits d into steps no longer than half the capsule's radius; after each step the
// capsule is pushed out of every solid collider it overlaps (triggers and the object's own
// colliders are ignored). The object stands on the ground when, after the move, a solid surface
// no steeper than slopeLimit lies within groundProbe below the capsule.
//
// Data form: {"type": "CharacterMover", "slopeLimit": 45, "groundProbe": 0.05}
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace eng {

class CapsuleCollider;

class CharacterMover : public Component {
 public:
  static void Reflect(TypeBuilder<CharacterMover>& t);

  // Moves by a world displacement. A non-finite displacement is ignored.
  void Move(glm::vec3 displacement);
  // Whether the object stood on the ground after the last Move.
  bool isGrounded() const { return grounded_; }

  float slopeLimit = 45;     // degrees: steeper surfaces are walls
  float groundProbe = 0.05f;  // how far below the capsule the ground is looked for

 private:
  glm::vec3 ResolveOverlaps(const CapsuleCollider& shape, glm::vec3 position, glm::quat rotation);
  bool ProbeGround(const CapsuleCollider& shape, glm::vec3 position, glm::quat rotation);

  bool grounded_ = false;
};

}  // namespace eng
