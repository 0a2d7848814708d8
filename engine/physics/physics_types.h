#pragma once
// Plain types shared by the 3D physics world, its bodies and colliders: force modes, physics
// materials, bounds, contact data and query results.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/registry.h"

namespace eng {

class Collider;
class Rigidbody;
class Object;

// How AddForce and AddTorque change a body's motion (the numbers are those of the data files).
//   Force          mass-dependent, spread over the next step: dv = f / m * dt
//   Impulse        mass-dependent, at once:                   dv = f / m
//   VelocityChange mass-independent, at once:                 dv = f
//   Acceleration   mass-independent, over the next step:      dv = f * dt
// For torques the mass is the inertia about the torque's axis.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore = 0, Include = 1 };

// Surface properties of a collider (a designer record: {"type": "PhysicsMaterial", ...}).
// Two touching surfaces use the average of their frictions and the larger bounciness.
class PhysicsMaterial : public Record {
 public:
  static void Reflect(TypeBuilder<PhysicsMaterial>& t) {
    t.Menu("Physics/Physics Material").AssetName("PhysicsMaterial");
    t.Field("friction", &PhysicsMaterial::friction);
    t.Field("bounciness", &PhysicsMaterial::bounciness);
  }
  void OnValidate() override;  // friction >= 0, bounciness in 0..1

  float friction = 0.6f;    // 0: ice
  float bounciness = 0.0f;  // 0: no bounce, 1: keeps all of its speed
};

// An axis-aligned box in world space.
struct Aabb {
  glm::vec3 min{0};
  glm::vec3 max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }  // half sizes
  glm::vec3 size() const { return max - min; }
  bool Contains(glm::vec3 p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
  }
};

// One point of a contact, as seen by the component receiving the report.
struct ContactPoint {
  glm::vec3 point{0};   // world position, midway between the two surfaces
  glm::vec3 normal{0};  // unit normal pointing out of the other collider toward this one
  float separation = 0;  // distance between the surfaces; negative when they overlap
};

// A collision report. The pointers are valid while the hook runs; keep Ref<> handles, not the
// pointers, for later use.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its body, or null for a static collider
  Collider* thisCollider = nullptr;  // the collider of the receiving side
  glm::vec3 relativeVelocity{0};     // other body's velocity minus this side's, as the step began
  std::vector<ContactPoint> contacts;  // empty in exit reports

  // The other side's object: its body's object when it has a body, else the collider's.
  Object& object() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

// The result of a ray or sphere cast.
struct RaycastHit {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's body, if any
  glm::vec3 point{0};        // world point of contact
  glm::vec3 normal{0};       // surface normal at the point, facing the caster
  float distance = 0;        // along the cast direction; 0 when the shape starts touching it
};

// What a query may report.
struct QueryFilter {
  LayerMask layers = LayerMask::All();  // the collider's object layer must be in the mask
  QueryTriggers triggers = QueryTriggers::Ignore;
  // Colliders on this object or below it, and colliders attached to a body on it, are skipped
  // (a character casting from inside its own capsule).
  const Object* ignore = nullptr;

  // Whether a live collider on `object` may be reported; `bodyObject` is the object of the body
  // it is attached to, if any. The 3D and 2D worlds both ask this.
  bool Admits(bool isTrigger, const Object& object, const Object* bodyObject) const;
};

}  // namespace eng

ENG_ENUM(eng::ForceMode, {eng::ForceMode::Force, "Force"}, {eng::ForceMode::Impulse, "Impulse"},
         {eng::ForceMode::VelocityChange, "VelocityChange"},
         {eng::ForceMode::Acceleration, "Acceleration"});
