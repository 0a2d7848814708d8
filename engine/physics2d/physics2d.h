#pragma once
// The components of the 2D physics world: bodies and circle and box colliders in the x-y plane.
//
// 2D objects live in the plane z = const; they turn about z only. A body's pose is its object's
// world x, y and rotation about z (degrees); the simulation writes x, y and a pure z rotation
// back, leaving z alone. Colliders move with the nearest enabled Rigidbody2D on their object or
// a parent object; without one they are static and follow their object when code moves it.
//
// Velocities are in units per second, angular velocities in radians per second (positive turns
// from +x toward +y). Sizes are local units, multiplied by the object's world scale.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsWorld2D;
class Rigidbody2D;
namespace physics2d_detail {
struct Proxy2D;
struct World2DImpl;
}  // namespace physics2d_detail

// How AddForce changes a 2D body's motion: Force over the next step (dv = f / m * dt), Impulse at
// once (dv = f / m). Torques alike, with the inertia in place of the mass.
enum class ForceMode2D { Force = 0, Impulse = 1 };

struct ContactPoint2D {
  glm::vec2 point{0};
  glm::vec2 normal{0};   // unit normal out of the other collider toward this one
  float separation = 0;  // negative when overlapping
};

class Collider2D;

// A 2D collision report; the pointers are valid while the hook runs.
struct Collision2D {
  Collider2D* collider = nullptr;      // the other collider
  Rigidbody2D* rigidbody = nullptr;    // its body, or null
  Collider2D* thisCollider = nullptr;  // the receiving side's collider
  glm::vec2 relativeVelocity{0};       // other body's velocity minus this side's, as the step began
  std::vector<ContactPoint2D> contacts;  // empty in exit reports
  Object& object() const;  // the other side's object: its body's, else its collider's
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;
  static void Reflect(TypeBuilder<Collider2D>& t);

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  const std::shared_ptr<PhysicsMaterial>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<PhysicsMaterial> material);
  glm::vec2 offset() const { return offset_; }  // centre of the shape in local units
  void SetOffset(glm::vec2 o);
  Rigidbody2D* attachedRigidbody() const;
  bool inWorld() const { return serial_ != 0; }

  void OnEnable() override;
  void OnDisable() override;
  void OnValidate() override;

 protected:
  void Changed();  // out of the world now, back in at the next flush

 private:
  friend struct physics2d_detail::World2DImpl;
  bool isTrigger_ = false;
  std::shared_ptr<PhysicsMaterial> material_;
  glm::vec2 offset_{0};

  PhysicsWorld2D* world_ = nullptr;
  physics2d_detail::Proxy2D* proxy_ = nullptr;
  b2Fixture* fixture_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  uint64_t serial_ = 0;
  bool dirty_ = false;
};

class CircleCollider2D : public Collider2D {
 public:
  static void Reflect(TypeBuilder<CircleCollider2D>& t);
  float radius() const { return radius_; }
  void SetRadius(float r);  // the larger of the x and y scales multiplies it

 private:
  friend struct physics2d_detail::World2DImpl;
  float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
 public:
  static void Reflect(TypeBuilder<BoxCollider2D>& t);
  glm::vec2 size() const { return size_; }
  void SetSize(glm::vec2 s);

 private:
  friend struct physics2d_detail::World2DImpl;
  glm::vec2 size_{1};
};

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;
  static void Reflect(TypeBuilder<Rigidbody2D>& t);

  float mass() const { return mass_; }
  void SetMass(float m);  // clamped to 1e-7 .. 1e9; NaN is refused
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float s);  // non-finite values are refused
  // Damping: each step the velocity is multiplied by 1 / (1 + drag * dt).
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  glm::vec2 velocity() const;
  void SetVelocity(glm::vec2 v);
  float angularVelocity() const;
  void SetAngularVelocity(float w);
  glm::vec2 position() const;  // as the world holds it
  float rotation() const;      // degrees about z

  void AddForce(glm::vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  // At the next step: kinematic bodies sweep there and push dynamic ones; dynamic bodies are
  // placed there with their velocity kept.
  void MovePosition(glm::vec2 position);
  void MoveRotation(float degrees);

  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;
  void OnValidate() override;

 private:
  friend struct physics2d_detail::World2DImpl;
  bool Ensure() const;
  void SettingsChanged();

  float mass_ = 1;
  bool isKinematic_ = false;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;

  glm::vec2 velocity_{0};
  float angularVelocity_ = 0;
  bool moveRequested_ = false, rotateRequested_ = false;
  glm::vec2 movePosition_{0};
  float moveRotation_ = 0;

  PhysicsWorld2D* world_ = nullptr;
  physics2d_detail::Proxy2D* proxy_ = nullptr;
  std::vector<Collider2D*> colliders_;
  bool dirty_ = false;
};

}  // namespace eng

ENG_ENUM(eng::ForceMode2D, {eng::ForceMode2D::Force, "Force"}, {eng::ForceMode2D::Impulse, "Impulse"});
