/*
 * Keeps a body's settings and motion in component fields and passes them to the Bullet body that
 * the world builds for it. Calls that need the built body go through Ensure, which may flush the
 * world's pending changes first; when it returns false they fall back to the stored fields or the
 * object's transform. Kinematic changes mark the body for a rebuild, while several other settings
 * go straight to a built one. MovePosition and MoveRotation only record a request, and Teleport
 * acts at once and cancels such requests.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace physics_detail;

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// std::clamp lets NaN through, so callers must rule it out first.
float ClampMass(float m) { return std::clamp(m, 1e-7f, 1e9f); }
// Positive infinity becomes 0 too, not just negatives and NaN.
float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }
// Returns false and leaves q untouched when its length is too small or not finite to divide by.
bool Normalise(glm::quat& q) {
  float len = glm::length(q);
  if (!std::isfinite(len) || len < 1e-6f) return false;
  q /= len;
  return true;
}

}  // namespace

// OnEnable clears parkedIn_ and OnDisable clears world_, so the body is let go either as an
// enabled one or as a parked one.
Rigidbody::~Rigidbody() {
  if (world_) world_->impl_->BodyDisabled(*this, /*park=*/false);
  if (parkedIn_) parkedIn_->impl_->DropParked(*this);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Menu("Physics/Rigidbody");
  t.Field("mass", &Rigidbody::mass_);
  t.Field("isKinematic", &Rigidbody::isKinematic_);
  t.Field("useGravity", &Rigidbody::useGravity_);
  t.Field("drag", &Rigidbody::drag_);
  t.Field("angularDrag", &Rigidbody::angularDrag_);
  t.Field("freezeRotationX", &Rigidbody::freezeX_);
  t.Field("freezeRotationY", &Rigidbody::freezeY_);
  t.Field("freezeRotationZ", &Rigidbody::freezeZ_);
  t.Field("interpolate", &Rigidbody::interpolate_);
  t.Field("continuousDetection", &Rigidbody::continuous_);
  t.Getter("velocity", [](const Rigidbody& b) { return b.velocity(); });
  t.Getter("angularVelocity", [](const Rigidbody& b) { return b.angularVelocity(); });
  t.Getter("sleeping", [](const Rigidbody& b) { return b.IsSleeping(); });
}

void Rigidbody::OnEnable() {
  world_ = PhysicsWorld::Of(engine());
  // The Bullet object parked when the body was switched off serves again in the same world.
  if (parkedIn_ && parkedIn_ != world_) parkedIn_->impl_->DropParked(*this);
  parkedIn_ = nullptr;
  if (world_) world_->impl_->BodyEnabled(*this);
}

void Rigidbody::OnDisable() {
  // Switched off (with its object, say): its Bullet object is parked for when it comes back. A
  // body being destroyed lets it go.
  const bool park = world_ && !destroyRequested();
  if (world_) world_->impl_->BodyDisabled(*this, park);
  // spare_ is read only after BodyDisabled has had its chance to park the object.
  if (park && spare_) parkedIn_ = world_;
  world_ = nullptr;
}

void Rigidbody::OnValidate() {
  // Zero or less becomes 1 here, whereas SetMass clamps it to 1e-7.
  if (!std::isfinite(mass_) || mass_ <= 0) {
    Log::Warning(Format("Rigidbody on \"{0}\": mass must be above 0; 1 is used", object().path()));
    mass_ = 1;
  }
  mass_ = ClampMass(mass_);
  drag_ = NonNegative(drag_);
  angularDrag_ = NonNegative(angularDrag_);
  // One that starts switched off (a block that pops up later) has room for its colliders now,
  // with the level, rather than when it first appears.
  if (!object().activeInHierarchy()) {
    solids_.reserve(2);
    triggers_.reserve(1);
  }
}

// The flush can build or replace the Bullet object even though this is const, so read proxy_ after
// the call, not before.
bool Rigidbody::Ensure() const {
  if (!world_) return false;
  if (dirty_ || !proxy_) world_->impl_->Flush();
  return proxy_ != nullptr;
}

void Rigidbody::SettingsChanged() {
  if (world_ && isActiveAndEnabled()) world_->impl_->MarkBody(*this);
}

void Rigidbody::SetMass(float m) {
  if (std::isnan(m)) return;
  m = ClampMass(m);
  if (m == mass_) return;
  mass_ = m;
  if (proxy_ && !isKinematic_) {
    btRigidBody* r = proxy_->rigid();
    btVector3 inertia(0, 0, 0);
    // An inertia left at zero makes Bullet give the body no response to torques.
    if (proxy_->group != 0) r->getCollisionShape()->calculateLocalInertia(m, inertia);
    r->setMassProps(m, inertia);
    // setMassProps changes only the local inertia; this brings the world-space tensor that torque
    // impulses use into line with it.
    r->updateInertiaTensor();
  }
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  if (proxy_) world_->impl_->ApplySettings(*this);
}

void Rigidbody::SetDrag(float d) { drag_ = NonNegative(d); }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = NonNegative(d); }

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
  freezeX_ = x;
  freezeY_ = y;
  freezeZ_ = z;
  if (proxy_) world_->impl_->ApplySettings(*this);
}

void Rigidbody::SetContinuousDetection(bool on) {
  continuous_ = on;
  if (proxy_) world_->impl_->ApplySettings(*this);
}

glm::vec3 Rigidbody::velocity() const {
  if (Ensure()) return ToGlm(proxy_->rigid()->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(glm::vec3 v) {
  if (!Finite(v)) return;
  // Stored before Ensure, so that a body that is not built keeps the value.
  velocity_ = v;
  if (!Ensure() || isKinematic_) return;
  btRigidBody* r = proxy_->rigid();
  r->setLinearVelocity(ToBt(v));
  // Setting a velocity does not wake a sleeping Bullet body, which would otherwise stay where it
  // is.
  r->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (Ensure()) return ToGlm(proxy_->rigid()->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
  if (!Finite(w)) return;
  angularVelocity_ = w;
  if (!Ensure() || isKinematic_) return;
  btRigidBody* r = proxy_->rigid();
  // Bullet does not apply the factor in this setter. With a factor of (1, 0, 1), a request of (1,
  // 2, 3) becomes (1, 0, 3).
  r->setAngularVelocity(ToBt(w) * r->getAngularFactor());
  r->activate(true);
}

glm::vec3 Rigidbody::PointVelocity(glm::vec3 worldPoint) const {
  // A spin of (0, 2, 0) seen 1 unit along +x from the centre of mass adds (0, 0, -2).
  return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

glm::vec3 Rigidbody::position() const {
  if (!Ensure()) return transform().position();
  // Bullet's transform sits at the centre of mass and equals the object's pose times local, so the
  // inverse of local leads back to the object.
  return ToGlm((proxy_->object->getWorldTransform() * proxy_->local.inverse()).getOrigin());
}

glm::quat Rigidbody::rotation() const {
  if (!Ensure()) return transform().rotation();
  return ToGlm(proxy_->object->getWorldTransform().getRotation());
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  if (!Ensure()) return transform().position();
  return ToGlm(proxy_->object->getWorldTransform().getOrigin());
}

void Rigidbody::AddForce(glm::vec3 f, ForceMode mode) {
  if (!Finite(f) || isKinematic_) return;
  if (!Ensure()) {
    // An impulse of 6 on a mass of 2 adds 3. Force and Acceleration need a step's duration to
    // become a velocity, so an unbuilt body drops them.
    if (mode == ForceMode::Impulse) velocity_ += f / mass_;
    else if (mode == ForceMode::VelocityChange) velocity_ += f;
    return;
  }
  btRigidBody* r = proxy_->rigid();
  switch (mode) {
    case ForceMode::Force: r->applyCentralForce(ToBt(f)); break;
    // Multiplied by the mass so that Bullet's division by it cancels out.
    case ForceMode::Acceleration: r->applyCentralForce(ToBt(f * mass_)); break;
    case ForceMode::Impulse: r->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange:
      r->setLinearVelocity(r->getLinearVelocity() + ToBt(f) * r->getLinearFactor());
      break;
    default: return;
  }
  r->activate(true);
}

void Rigidbody::AddTorque(glm::vec3 t, ForceMode mode) {
  if (!Finite(t) || isKinematic_) return;
  if (!Ensure()) {
    // An impulse is not kept here, as turning it into a velocity takes the inertia of a built
    // body.
    if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
    return;
  }
  btRigidBody* r = proxy_->rigid();
  switch (mode) {
    case ForceMode::Force: r->applyTorque(ToBt(t)); break;
    // Summed rather than handed to Bullet, so repeated calls add up.
    case ForceMode::Acceleration: pendingAngularAcceleration_ += t; break;
    case ForceMode::Impulse: r->applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::VelocityChange:
      r->setAngularVelocity(r->getAngularVelocity() + ToBt(t) * r->getAngularFactor());
      break;
    default: return;
  }
  r->activate(true);
}

void Rigidbody::AddExplosionForce(float force, glm::vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!std::isfinite(force) || !Finite(centre) || std::isnan(radius) || !std::isfinite(upwardsModifier))
    return;
  glm::vec3 com = worldCenterOfMass();
  float dist = glm::length(com - centre);
  float strength = force;
  if (radius > 0 && std::isfinite(radius)) {
    if (dist > radius) return;
    // With force 100 and radius 10, a body 4 units away gets 60. The distance is taken from the
    // real centre, not the lowered point.
    strength = force * (1 - dist / radius);
  }
  // For a centre at the origin, a body at (3, 0, 0) and a modifier of 4, the push comes from (0,
  // -4, 0) and points along (0.6, 0.8, 0).
  glm::vec3 from = centre - glm::vec3(0, upwardsModifier, 0);
  glm::vec3 d = com - from;
  float len = glm::length(d);
  glm::vec3 dir = len > 1e-5f ? d / len : glm::vec3(0, 1, 0);
  AddForce(dir * strength, mode);
}

void Rigidbody::MovePosition(glm::vec3 p) {
  if (!Finite(p)) return;
  // A later call before the step replaces this target. Position and rotation have separate flags,
  // so either can be requested alone.
  movePosition_ = p;
  moveRequested_ = true;
}

void Rigidbody::MoveRotation(glm::quat q) {
  if (!Normalise(q)) return;
  moveRotation_ = q;
  rotateRequested_ = true;
}

void Rigidbody::Teleport(glm::vec3 p, glm::quat q) {
  if (!Finite(p) || !Normalise(q)) return;
  Transform& t = transform();
  t.SetPositionAndRotation(p, q);
  // A move still pending would carry the body away from the new pose at the next step.
  moveRequested_ = rotateRequested_ = false;
  if (!Ensure()) return;
  Proxy& px = *proxy_;
  // The pose is read back from the transform together with its stamp, so the proxy's record
  // matches what the object now holds.
  px.lastPos = t.position();
  px.lastRot = t.rotation();
  px.stamp = t.poseStamp();
  btTransform w = Pose(px.lastPos, px.lastRot) * px.local;
  btRigidBody* r = px.rigid();
  r->setWorldTransform(w);
  // Bullet works out a kinematic body's velocity from the gap between this transform and the world
  // one, so leaving it behind would turn the jump into motion.
  r->setInterpolationWorldTransform(w);
  if (!isKinematic_) r->activate(true);
  WorldImpl& wi = *world_->impl_;
  // Refreshes the broadphase box now, since queries may come before the next step.
  wi.world.updateSingleAabb(r);
  wi.FollowBodies();
  // Both ends get the same pose, so interpolation does not draw the body sliding across the jump.
  prevPosition_ = curPosition_ = px.lastPos;
  prevRotation_ = curRotation_ = px.lastRot;
}

bool Rigidbody::IsSleeping() const {
  return Ensure() && !isKinematic_ && !proxy_->rigid()->isActive();
}

void Rigidbody::WakeUp() {
  if (Ensure() && !isKinematic_) proxy_->rigid()->activate(true);
}

float Rigidbody::InterpolationAlpha() const {
  const TimeState& t = engine().time();
  // Written as a negation so that a NaN step also gives 1, the current pose.
  if (!(t.fixedDeltaTime > 0)) return 1;
  // At time 1.03 with the last step at 1.02 and a step of 0.02, this gives 0.5, halfway between
  // the two kept poses.
  double a = (t.time - t.fixedTime) / t.fixedDeltaTime;
  if (!std::isfinite(a)) return 1;
  return static_cast<float>(std::clamp(a, 0.0, 1.0));
}

glm::vec3 Rigidbody::InterpolatedPosition() const {
  if (!interpolate_ || posesKept_ < 2) return position();
  return glm::mix(prevPosition_, curPosition_, InterpolationAlpha());
}

glm::quat Rigidbody::InterpolatedRotation() const {
  if (!interpolate_ || posesKept_ < 2) return rotation();
  return glm::slerp(prevRotation_, curRotation_, InterpolationAlpha());
}

}  // namespace eng
