#pragma once
// The 3D physics world (over Bullet), an engine module.
//
// Each physics step of the engine (PhysicsStep(dt), after the components' physics-step hooks):
//   1. colliders and bodies enabled, disabled or changed since the last step are taken in;
//   2. transforms that code changed since the last step are taken over (a teleport: nothing is
//      pushed), then pending MovePosition/MoveRotation moves are applied;
//   3. the world advances by dt;
//   4. the simulated poses of dynamic (and moved kinematic) bodies are written to their objects;
//   5. contact reports found in the step are delivered. Contacts are found at the poses the step
//      starts from (after the moves of 2.), so a body that the step brings into contact is
//      reported at the next step.
//
// Contact reports go to every enabled component with that hook on the objects of both colliders
// (and on the object of a collider's body when that is another object): trigger enter/stay/exit
// when either collider is a trigger, collision enter/stay/exit otherwise. A touching pair is
// only followed while a component class on either side overrides a hook of its kind (enabled or
// not), so a listener added during a touch hears an enter at the next step. Reports are ordered by collider
// pair: the pair of colliders that entered the world earliest comes first, and within a pair
// the side that entered first hears first. A report whose other collider has been destroyed by
// an earlier report is dropped; a collider that is disabled while touching something gets exit
// reports at the next step (a destroyed one does not).
//
// What reports what: a collision needs a dynamic body on one side; a trigger needs a body
// (dynamic or kinematic) on one side. Static colliders never meet each other, nor meet
// kinematic bodies' solid colliders.
//
// Queries see colliders added since the last step (they are taken in first), but objects moved
// by code only after the next step or SyncTransforms().
//
// Bodies and colliders join the world of their engine when they are enabled, so the world must
// be added to the engine before they are; components enabled without one stay out of physics.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

namespace eng {

namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld : public EngineModule {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Steps a small world of every kind of body, collider and contact in an engine of its own, and
  // the queries, then lets it all go: the browser compiles the physics code at its first call,
  // which would otherwise fall in the frame that takes in a level. Only before the program makes
  // its engine (it does nothing while one exists); leaves nothing behind that anything reads.
  static void WarmUp();

  // The world of an engine, or null.
  static PhysicsWorld* Of(const Engine& engine) { return engine.GetModule<PhysicsWorld>(); }

  glm::vec3 gravity() const;
  void SetGravity(glm::vec3 g);  // non-finite values are refused

  void PhysicsStep(float dt) override;

  // Takes in pending colliders and bodies and takes over transforms changed by code, now, so
  // that the next query sees them.
  void SyncTransforms();

  // ---- queries ----
  // The nearest collider along a ray. `direction` need not be unit length; a zero direction,
  // negative distance or non-finite input finds nothing. Infinite distances are allowed.
  bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
               const QueryFilter& filter = {});
  // The nearest collider swept by a sphere of `radius` moving from `origin` along `direction`.
  // A collider the sphere already touches at the start is hit at distance 0 (the deepest one
  // when there are several).
  bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                  RaycastHit* hit = nullptr, const QueryFilter& filter = {});
  // Colliders touching a sphere or an oriented box (centre, half sizes, rotation). `out` is
  // cleared and filled in the order the colliders entered the world; returns the count.
  int OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                    const QueryFilter& filter = {});
  int OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                 std::vector<Collider*>& out, const QueryFilter& filter = {});
  // With the objects of `a` and `b` placed at the given world poses: whether their shapes
  // overlap, and if so the unit direction to move `a` by `distance` to separate them. The
  // colliders need not be in the world, enabled or at those poses. Edges and corners of boxes
  // and hulls count as rounded by the collision margin (0.04 units, less on small boxes).
  bool ComputePenetration(const Collider& a, glm::vec3 positionA, glm::quat rotationA,
                          const Collider& b, glm::vec3 positionB, glm::quat rotationB,
                          glm::vec3& direction, float& distance);

  // ---- statistics ----
  int bodyCount() const;      // built bodies
  int colliderCount() const;  // colliders in the world
  uint64_t stepCount() const;
  // Touching collider pairs followed for reports at the last step: only those where a component
  // on either side has a contact hook of the pair's kind.
  int reportedPairCount() const;
  // The depth of the broadphase's deeper tree: about log2 of the colliders while it is balanced.
  int broadphaseDepth() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend struct physics_detail::WorldImpl;
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace eng
