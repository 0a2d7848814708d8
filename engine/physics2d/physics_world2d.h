#pragma once
// The 2D physics world (over Box2D), an engine module. It steps like the 3D world: each physics
// step takes in changed colliders and bodies, takes over transforms moved by code, applies
// pending moves, advances by dt, writes poses back and then delivers the trigger and collision
// reports found in the step (OnTriggerEnter2D ... OnCollisionExit2D), in the order the
// colliders entered the world, to every enabled component on both sides' objects and their
// bodies' objects. As in 3D, contacts are found at the poses a step starts from. Reports check their handles before every call, so destroying anything inside
// a report is safe.
//
// A contact needs a dynamic body on one side: static and kinematic colliders never report
// against each other, triggers included. As in 3D, the world must be added to the engine before
// 2D components are enabled.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics2d/physics2d.h"

namespace eng {

class PhysicsWorld2D : public EngineModule {
 public:
  PhysicsWorld2D();
  ~PhysicsWorld2D() override;
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  static PhysicsWorld2D* Of(const Engine& engine) { return engine.GetModule<PhysicsWorld2D>(); }

  glm::vec2 gravity() const;
  void SetGravity(glm::vec2 g);  // (0, -9.81) by default; non-finite values are refused

  void PhysicsStep(float dt) override;
  void SyncTransforms();  // takes in pending colliders and moved transforms now

  // Colliders touching a circle, in the order they entered the world; `out` is cleared first.
  // The filter's layer mask and trigger choice apply; triggers are skipped unless included.
  int OverlapCircle(glm::vec2 center, float radius, std::vector<Collider2D*>& out,
                    const QueryFilter& filter = {});

  int bodyCount() const;
  int colliderCount() const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend struct physics2d_detail::World2DImpl;
  std::unique_ptr<physics2d_detail::World2DImpl> impl_;
};

}  // namespace eng
