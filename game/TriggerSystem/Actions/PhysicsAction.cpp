/*
 * Applies one physics operation, chosen by actionType, to a 2D or 3D body, or to the bodies around
 * a point. A firing first makes sure the body's original settings are recorded, then resolves the
 * acting body through Acting2D and Acting3D and carries out the operation. Explode does its work
 * within the call, using query buffers shared by all instances, while Attract runs as a routine
 * over many frames with buffers of its own. A reset writes the recorded settings back and clears
 * the motion of the acting body.
 */
#include "TriggerSystem/Actions/PhysicsAction.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/walk_snapshots.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics2d/physics_world2d.h"

namespace TriggerSystem {

namespace {

// What a blast finds, and the copies its pushes walk (a push may free or move what it pushes):
// room made at start-up, so a blast during play allocates nothing.
std::vector<eng::Collider*> found3 = eng::WithRoom<eng::Collider*>(256);
std::vector<eng::Collider2D*> found2 = eng::WithRoom<eng::Collider2D*>(256);
// Holds references, not raw pointers, so that a collider destroyed by an earlier push reads as
// null when the loop reaches it.
eng::WalkSnapshots<eng::Ref<eng::Collider>> hits3(4, 256);
eng::WalkSnapshots<eng::Ref<eng::Collider2D>> hits2(4, 256);


// Vectors this short or shorter have no direction.
constexpr float kMinLength = 1e-5f;

// (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector stays zero, where a plain
// division would give NaN and pass it on to the physics engine.
glm::vec3 UnitOrZero(glm::vec3 v) {
  const float length = glm::length(v);
  return length > kMinLength ? v / length : glm::vec3(0);
}

glm::vec2 UnitOrZero(glm::vec2 v) {
  const float length = glm::length(v);
  return length > kMinLength ? v / length : glm::vec2(0);
}

}  // namespace

void PhysicsAction::Reflect(eng::TypeBuilder<PhysicsAction>& t) {
  t.Base<TriggerableBase>();
  t.Field("targetBody", &PhysicsAction::targetBody);
  t.Field("targetBody2D", &PhysicsAction::targetBody2D);
  t.Field("is2D", &PhysicsAction::is2D);
  t.Field("actionType", &PhysicsAction::actionType);
  t.Field("forceDirection", &PhysicsAction::forceDirection);
  t.Field("forceMagnitude", &PhysicsAction::forceMagnitude);
  t.Field("forceMode", &PhysicsAction::forceMode);
  t.Field("forceMode2D", &PhysicsAction::forceMode2D);
  t.Field("useLocalDirection", &PhysicsAction::useLocalDirection);
  t.Field("relativeToTrigger", &PhysicsAction::relativeToTrigger);
  t.Field("isKinematic", &PhysicsAction::isKinematic);
  t.Field("useGravity", &PhysicsAction::useGravity);
  t.Field("gravityScale", &PhysicsAction::gravityScale);
  t.Field("explosionRadius", &PhysicsAction::explosionRadius);
  t.Field("explosionForce", &PhysicsAction::explosionForce);
  t.Field("upwardsModifier", &PhysicsAction::upwardsModifier);
  t.Field("explosionLayers", &PhysicsAction::explosionLayers);
  t.Field("attractPoint", &PhysicsAction::attractPoint);
  t.Field("attractStrength", &PhysicsAction::attractStrength);
  t.Field("attractRadius", &PhysicsAction::attractRadius);
  t.State("originalKinematic", &PhysicsAction::originalKinematic_);
  t.State("originalGravity", &PhysicsAction::originalGravity_);
  t.State("originalGravityScale", &PhysicsAction::originalGravityScale_);
}

eng::Rigidbody2D* PhysicsAction::Acting2D() const { return is2D ? targetBody2D.get() : nullptr; }

// With is2D set but no 2D body present, this falls back to targetBody, so callers test the 2D body
// first and then this one.
eng::Rigidbody* PhysicsAction::Acting3D() const { return Acting2D() ? nullptr : targetBody.get(); }

// Looks up just the kind of body that is2D selects. The recording comes before the base call, so a
// firing started from there cannot change the settings first.
void PhysicsAction::OnFirstFrame() {
  if (is2D) {
    if (!targetBody2D) targetBody2D = object().GetComponent<eng::Rigidbody2D>();
  } else {
    if (!targetBody) targetBody = object().GetComponent<eng::Rigidbody>();
  }
  RecordOriginals();
  TriggerableBase::OnFirstFrame();
}

void PhysicsAction::RecordOriginals() {
  // The flag is set only once a body of the selected kind has been found. Until then later calls
  // try again; afterwards the first values stay, even when a firing has changed the body since.
  if (recorded_) return;
  if (is2D) {
    if (eng::Rigidbody2D* b = targetBody2D.get()) {
      originalKinematic_ = b->isKinematic();
      originalGravityScale_ = b->gravityScale();
      recorded_ = true;
    }
  } else if (eng::Rigidbody* b = targetBody.get()) {
    originalKinematic_ = b->isKinematic();
    originalGravity_ = b->useGravity();
    recorded_ = true;
  }
}

// The cause-based direction replaces the configured one, including its local rotation. Without a
// causing object or an acting body, the configured direction stands. With the cause at the origin
// and the body at (3, 0, 4), the result is (0.6, 0, 0.8).
glm::vec3 PhysicsAction::Direction(const TriggerEventData& data) const {
  glm::vec3 d = UnitOrZero(forceDirection);
  if (useLocalDirection) d = transform().rotation() * d;
  if (relativeToTrigger) {
    if (eng::Object* cause = data.triggeredBy.get()) {
      eng::Component* acting = Acting2D();
      if (!acting) acting = Acting3D();
      if (acting)
        d = UnitOrZero(acting->transform().position() - cause->transform().position());
    }
  }
  return d;
}

void PhysicsAction::PerformTriggerAction(TriggerEventData& data) {
  // Must precede the switch: a firing before the first frame could otherwise change the kinematic
  // flag or gravity before the original was noted.
  RecordOriginals();
  eng::Rigidbody2D* b2 = Acting2D();
  eng::Rigidbody* b3 = Acting3D();
  switch (actionType) {
    case PhysicsActionType::AddForce:
    case PhysicsActionType::AddImpulse: {
      if (!b2 && !b3) return;
      const bool impulse = actionType == PhysicsActionType::AddImpulse;
      const glm::vec3 f = Direction(data) * forceMagnitude;
      // The z part is dropped without normalising again. A direction of (0.6, 0, 0.8) with
      // magnitude 10 pushes a 2D body with (6, 0), and a direction along z does not push it at
      // all.
      if (b2) b2->AddForce({f.x, f.y}, impulse ? eng::ForceMode2D::Impulse : forceMode2D);
      else b3->AddForce(f, impulse ? eng::ForceMode::Impulse : forceMode);
      return;
    }
    case PhysicsActionType::SetVelocity: {
      if (!b2 && !b3) return;
      const glm::vec3 v = Direction(data) * forceMagnitude;
      if (b2) b2->SetVelocity({v.x, v.y});
      else b3->SetVelocity(v);
      return;
    }
    case PhysicsActionType::AddTorque:
      if (b2) b2->AddTorque(forceMagnitude, eng::ForceMode2D::Force);
      else if (b3) b3->AddTorque(forceDirection * forceMagnitude, forceMode);
      return;
    case PhysicsActionType::SetKinematic:
      if (b2) b2->SetKinematic(isKinematic);
      else if (b3) b3->SetKinematic(isKinematic);
      return;
    case PhysicsActionType::SetGravity:
      if (b2) b2->SetGravityScale(gravityScale);
      else if (b3) b3->SetUseGravity(useGravity);
      return;
    case PhysicsActionType::Explode:
      Explode(data.triggerPosition);
      return;
    case PhysicsActionType::Attract:
      // The routine's handle is not kept, so pulls overlap: two firings within two seconds at
      // strength 10 together pull a body with 20.
      StartRoutine(AttractRoutine());
      return;
  }
}

void PhysicsAction::Explode(glm::vec3 c) {
  eng::QueryFilter filter;
  filter.layers = explosionLayers;
  filter.triggers = eng::QueryTriggers::Include;
  if (eng::PhysicsWorld* world = eng::PhysicsWorld::Of(engine())) {
    found3.clear();
    world->OverlapSphere(c, explosionRadius, found3, filter);
    // found3 is shared by all instances, so the loop walks its own snapshot and does not depend on
    // that buffer while pushes are under way.
    const auto hits = hits3.Take(found3);
    for (size_t i = 0; i < hits.size(); ++i) {
      eng::Collider* collider = hits[i].get();
      if (!collider) continue;
      if (eng::Rigidbody* b = collider->object().GetComponent<eng::Rigidbody>())
        b->AddExplosionForce(explosionForce, c, explosionRadius, upwardsModifier,
                             eng::ForceMode::Impulse);
    }
  }
  // Runs in addition to the 3D part and regardless of is2D; one blast reaches the bodies of
  // whichever worlds exist.
  if (eng::PhysicsWorld2D* world = eng::PhysicsWorld2D::Of(engine())) {
    const glm::vec2 centre{c.x, c.y};
    found2.clear();
    world->OverlapCircle(centre, explosionRadius, found2, filter);
    const auto hits = hits2.Take(found2);
    for (size_t i = 0; i < hits.size(); ++i) {
      eng::Collider2D* collider = hits[i].get();
      if (!collider) continue;
      eng::Rigidbody2D* b = collider->object().GetComponent<eng::Rigidbody2D>();
      if (!b) continue;
      const glm::vec2 offset = b->position() - centre;
      // Zero for a body right at the centre, which then gets just the upward part of the impulse.
      const glm::vec2 u = UnitOrZero(offset);
      // Without a reach there is no fall-off (and no division by it).
      const float falloff = explosionRadius > 0 ? 1 - glm::length(offset) / explosionRadius : 1.f;
      // With radius 5, force 500 and a body 2 units away, the fall-off is 0.6 and f is 300. An
      // upwardsModifier of 1 adds another 300 straight up.
      const float f = explosionForce * falloff;
      b->AddForce(u * f + glm::vec2(0, 1) * upwardsModifier * f, eng::ForceMode2D::Impulse);
    }
  }
}

eng::Routine PhysicsAction::AttractRoutine() {
  // Chosen once when the pull begins, so assigning another attractPoint later does not redirect a
  // running pull. It is held as a reference because the object may be destroyed between frames.
  const eng::Ref<eng::Object> centre(attractPoint ? attractPoint.get() : &object());
  eng::QueryFilter filter;
  filter.layers = explosionLayers;
  filter.triggers = eng::QueryTriggers::Include;
  // Local to the routine, because it suspends between frames and several pulls can be running at
  // once.
  std::vector<eng::Collider*> found;
  std::vector<eng::Ref<eng::Rigidbody>> bodies;
  float elapsed = 0;
  while (elapsed < ATTRACT_DURATION) {
    eng::Object* c = centre.get();
    if (!c) co_return;  // the centre is gone
    eng::PhysicsWorld* world = eng::PhysicsWorld::Of(engine());
    if (world) {
      // Read anew each frame, so the pull follows a centre that moves.
      const glm::vec3 at = c->transform().position();
      world->OverlapSphere(at, attractRadius, found, filter);
      bodies.clear();
      // The bodies are gathered as references before any force is applied. Colliders without a
      // body add a null entry, which the next loop skips.
      for (eng::Collider* collider : found)
        bodies.emplace_back(collider->object().GetComponent<eng::Rigidbody>());
      for (auto& ref : bodies)
        if (eng::Rigidbody* b = ref.get())
          b->AddForce(attractStrength * UnitOrZero(at - b->position()), eng::ForceMode::Force);
    }
    // Counted after the pull: at 0.5 s per frame the bodies are pulled at 0, 0.5, 1 and 1.5 s, and
    // the loop ends at 2. Time also advances while there is no physics world, so the routine still
    // finishes.
    elapsed += engine().time().deltaTime;
    co_await eng::Wait::NextFrame();
  }
}

void PhysicsAction::PerformResetAction() {
  // If nothing was recorded yet, the current settings are noted first, so that a reset before any
  // firing does not force defaults onto the selected body.
  RecordOriginals();
  if (eng::Rigidbody2D* b = Acting2D()) {
    b->SetKinematic(originalKinematic_);
    b->SetGravityScale(originalGravityScale_);
    b->SetVelocity({0, 0});
    b->SetAngularVelocity(0);
  } else if (eng::Rigidbody* b = Acting3D()) {
    b->SetKinematic(originalKinematic_);
    b->SetUseGravity(originalGravity_);
    b->SetVelocity(glm::vec3(0));
    b->SetAngularVelocity(glm::vec3(0));
  }
}

void PhysicsAction::OnDrawDebug(eng::DebugDraw& draw) {
  const glm::vec3 at = transform().position();
  switch (actionType) {
    case PhysicsActionType::Attract: {
      eng::Object* c = attractPoint ? attractPoint.get() : &object();
      draw.WireSphere(c->transform().position(), attractRadius, eng::Color{0, 0, 1, 1});
      return;
    }
    case PhysicsActionType::Explode:
      draw.WireSphere(at, explosionRadius, eng::Color{1, 0, 0, 1});
      return;
    default: {
      // Shows the configured direction even with relativeToTrigger, since no causing object is
      // known while drawing.
      glm::vec3 d = UnitOrZero(forceDirection);
      if (useLocalDirection) d = transform().rotation() * d;
      draw.Line(at, at + d * 2.f, eng::Color{0, 1, 0, 1});
      return;
    }
  }
}

}  // namespace TriggerSystem
