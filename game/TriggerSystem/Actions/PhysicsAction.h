#pragma once
// The action that acts on a rigid body through the physics engine when fired: a force or an
// impulse, a velocity, a torque, the kinematic flag or the gravity, or, on whatever bodies are
// near, an explosion away from a point or a two-second pull toward a point. It serves 3D bodies
// and, with is2D, 2D bodies.
//
// The acting body: with is2D and a 2D body, the 2D body; otherwise the 3D body when there is
// one; otherwise none, and the body operations (every kind but Explode and Attract) do nothing.
// A body not assigned in the data is taken from the action's own object on the first frame
// (so a firing before the first frame finds only an assigned body).
//
// Direction of AddForce, AddImpulse and SetVelocity: forceDirection normalised (zero when it is
// 1e-5 long or less), turned by this object's world rotation with useLocalDirection; with
// relativeToTrigger and a firing caused by an object, the unit vector from that object to the
// acting body's object instead (zero when they are 1e-5 apart or less).
//
//   AddForce      force d * forceMagnitude in forceMode (forceMode2D on a 2D body, x and y)
//   AddImpulse    the same as an impulse
//   SetVelocity   velocity d * forceMagnitude
//   AddTorque     3D: forceDirection * forceMagnitude (world axes, not normalised) in forceMode;
//                 2D: forceMagnitude as a force-mode torque
//   SetKinematic  the kinematic flag becomes isKinematic
//   SetGravity    3D: use-gravity becomes useGravity; 2D: the gravity scale becomes gravityScale
//   Explode       centred on the record's triggerPosition: every 3D collider (triggers
//                 included) within explosionRadius on explosionLayers whose own object has a
//                 body gets an explosion impulse (explosionForce, upwardsModifier); every 2D
//                 collider within the circle whose own object has a 2D body gets the impulse
//                 u * f + (0, upwardsModifier * f), u the unit vector from the centre to the
//                 body, f = explosionForce * (1 - distance / explosionRadius) (no fall-off
//                 when explosionRadius is 0 or less). A body is pushed once per collider found.
//   Attract       for 2 s of game time, every frame: every 3D collider within attractRadius of
//                 the centre (attractPoint, else this object) on explosionLayers whose own
//                 object has a body is pulled toward the centre with the force attractStrength.
//                 Each firing starts its own pull; pulls already running go on.
//
// The kinematic flag and the gravity setting the acting body had when the action was set up are
// recorded; a reset restores them and stops the body (position, rotation and earlier pushes are
// left as they are; a running pull goes on).
//
// On the debug overlay: for Attract a blue sphere of attractRadius round the centre, for
// Explode a red sphere of explosionRadius round this object, otherwise a green ray two units
// long along the direction.
#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/debug_draw.h"

namespace TriggerSystem {

enum class PhysicsActionType {
  AddForce = 0,
  AddImpulse = 1,
  SetVelocity = 2,
  AddTorque = 3,
  SetKinematic = 4,
  SetGravity = 5,
  Explode = 6,
  Attract = 7,
};

class PhysicsAction : public TriggerableBase, public eng::DebugDrawable {
 public:
  // How long one attraction pulls, in game seconds.
  static constexpr float ATTRACT_DURATION = 2;

  static void Reflect(eng::TypeBuilder<PhysicsAction>& t);

  // What a reset restores (recorded at set-up).
  bool originalKinematic() const { return originalKinematic_; }
  bool originalGravity() const { return originalGravity_; }
  float originalGravityScale() const { return originalGravityScale_; }

  void OnDrawDebug(eng::DebugDraw& draw) override;

  // ---- designer settings ----
  // Target
  eng::Ref<eng::Rigidbody> targetBody;
  eng::Ref<eng::Rigidbody2D> targetBody2D;
  bool is2D = false;
  // Action
  PhysicsActionType actionType = PhysicsActionType::AddForce;
  // Force Settings
  glm::vec3 forceDirection{0, 1, 0};
  float forceMagnitude = 10;
  eng::ForceMode forceMode = eng::ForceMode::Force;
  eng::ForceMode2D forceMode2D = eng::ForceMode2D::Force;
  bool useLocalDirection = false;
  bool relativeToTrigger = false;
  // Kinematic Settings
  bool isKinematic = true;
  // Gravity Settings
  bool useGravity = true;
  float gravityScale = 1;
  // Explosion Settings
  float explosionRadius = 5;
  float explosionForce = 500;
  float upwardsModifier = 1;
  eng::LayerMask explosionLayers = eng::LayerMask::All();
  // Attract Settings
  eng::Ref<eng::Object> attractPoint;
  float attractStrength = 10;
  float attractRadius = 10;

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  // The acting 2D body (is2D with a 2D body) or 3D body; at most one is non-null.
  eng::Rigidbody2D* Acting2D() const;
  eng::Rigidbody* Acting3D() const;
  // Records the acting body's settings once, at set-up or at the first firing or reset that
  // finds a body.
  void RecordOriginals();
  glm::vec3 Direction(const TriggerEventData& data) const;
  void Explode(glm::vec3 centre);
  eng::Routine AttractRoutine();

  bool recorded_ = false;
  bool originalKinematic_ = false;
  bool originalGravity_ = true;
  float originalGravityScale_ = 1;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::PhysicsActionType, {TriggerSystem::PhysicsActionType::AddForce, "AddForce"},
         {TriggerSystem::PhysicsActionType::AddImpulse, "AddImpulse"},
         {TriggerSystem::PhysicsActionType::SetVelocity, "SetVelocity"},
         {TriggerSystem::PhysicsActionType::AddTorque, "AddTorque"},
         {TriggerSystem::PhysicsActionType::SetKinematic, "SetKinematic"},
         {TriggerSystem::PhysicsActionType::SetGravity, "SetGravity"},
         {TriggerSystem::PhysicsActionType::Explode, "Explode"},
         {TriggerSystem::PhysicsActionType::Attract, "Attract"});
