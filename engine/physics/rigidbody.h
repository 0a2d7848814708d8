#pragma once
// A body of the 3D physics world. Its colliders are the enabled colliders on its object and on
// child objects that have no nearer body; the body's pose is its object's world pose.
//
// Dynamic bodies are moved by the world: after every physics step their object's transform is
// set to the simulated pose. Kinematic bodies move only when told: MovePosition/MoveRotation
// move them at the next step and push dynamic bodies on the way; setting the transform (or
// Teleport) puts them somewhere without pushing.
//
// Velocities are in world units per second, angular velocities in radians per second about
// world axes. Forces and torques given while the body is kinematic are dropped.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"

namespace eng {

class PhysicsWorld;
namespace physics_detail {
struct Proxy;
struct WorldImpl;
}  // namespace physics_detail

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;
  static void Reflect(TypeBuilder<Rigidbody>& t);

  // ---- settings (each setter takes effect at once) ----
  float mass() const { return mass_; }
  void SetMass(float m);  // clamped to 1e-7 .. 1e9; NaN is refused
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Damping: each step the velocity is multiplied by 1 / (1 + drag * dt).
  float drag() const { return drag_; }
  void SetDrag(float d);  // negative and NaN become 0
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool freezeRotationX() const { return freezeX_; }
  bool freezeRotationY() const { return freezeY_; }
  bool freezeRotationZ() const { return freezeZ_; }
  // Frozen axes (world axes) take no rotation from contacts, torques or angular velocity.
  void SetFreezeRotation(bool x, bool y, bool z);
  // Interpolation for rendering: see InterpolatedPosition/InterpolatedRotation.
  bool interpolate() const { return interpolate_; }
  void SetInterpolate(bool on) { interpolate_ = on; }
  // Swept detection so that fast bodies do not pass through thin colliders.
  bool continuousDetection() const { return continuous_; }
  void SetContinuousDetection(bool on);

  // ---- motion ----
  glm::vec3 velocity() const;
  void SetVelocity(glm::vec3 v);  // non-finite components are refused
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(glm::vec3 w);
  // The velocity of the body's material at a world point (linear plus the turn about the centre
  // of mass); for a kinematic body, that of its last move.
  glm::vec3 PointVelocity(glm::vec3 worldPoint) const;
  // The pose of the body's object as the world holds it.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 worldCenterOfMass() const;

  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
  // A push away from `centre` through the centre of mass. The strength falls linearly from
  // `force` at the centre to 0 at `radius` (radius <= 0: no fall-off); bodies farther away than
  // `radius` are untouched. `upwardsModifier` lowers the point the push seems to come from by
  // that many units, lifting the body. The push direction is up when the body sits on the point.
  void AddExplosionForce(float force, glm::vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Moves the body to a world pose at the next physics step. A kinematic body sweeps there and
  // pushes dynamic bodies in its way; a dynamic body is placed there with its velocity kept.
  void MovePosition(glm::vec3 position);
  void MoveRotation(glm::quat rotation);
  // Puts body and object at a pose now, without pushing anything; the velocity is kept.
  void Teleport(glm::vec3 position, glm::quat rotation);

  bool IsSleeping() const;
  void WakeUp();

  // The pose between the last two physics steps at the current frame's point in time (for
  // drawing smoothly when the frame rate and the step differ). Without interpolation, or before
  // two steps, it is the current pose.
  glm::vec3 InterpolatedPosition() const;
  glm::quat InterpolatedRotation() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnValidate() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  void SettingsChanged();  // rebuilds the Bullet body at the next flush
  bool Ensure() const;     // flushes pending world changes; true when the body is built
  float InterpolationAlpha() const;

  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool freezeX_ = false, freezeY_ = false, freezeZ_ = false;
  bool interpolate_ = false;
  bool continuous_ = false;

  // Motion kept while the body is not built (no world yet, inactive, or being rebuilt).
  glm::vec3 velocity_{0};
  glm::vec3 angularVelocity_{0};
  glm::vec3 pendingAngularAcceleration_{0};
  bool moveRequested_ = false, rotateRequested_ = false;
  glm::vec3 movePosition_{0};
  glm::quat moveRotation_{1, 0, 0, 0};
  glm::vec3 prevPosition_{0}, curPosition_{0};
  glm::quat prevRotation_{1, 0, 0, 0}, curRotation_{1, 0, 0, 0};
  int posesKept_ = 0;

  // World bookkeeping.
  PhysicsWorld* world_ = nullptr;
  physics_detail::Proxy* proxy_ = nullptr;
  physics_detail::Proxy* spare_ = nullptr;  // its parked Bullet object while it awaits a rebuild
  PhysicsWorld* parkedIn_ = nullptr;         // switched off: the world its parked object is in
  std::vector<Collider*> solids_;    // attached non-trigger colliders
  std::vector<Collider*> triggers_;  // attached trigger colliders
  bool dirty_ = false;
};

}  // namespace eng
