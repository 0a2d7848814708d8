/*
 * Reacts to contacts in three independent components. The player handler reports falls and touches
 * to the game manager, the pusher turns a contact into an impulse on the other body, and the
 * resolver corrects its own pose and velocity. The resolver's two paths, contact reports and the
 * sweep in OnPhysicsStep, both call MoveBy and then RemoveInward, so position and velocity are
 * corrected as a pair.
 */
#include "Physics/CollisionComponents.h"

#include <cmath>

#include "GameManager/GameManager.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace {

// v normalised; the zero vector when its length is 1e-5 or less (or not finite).
glm::vec3 NormalisedOrZero(glm::vec3 v) {
  const float len = glm::length(v);
  // Written as a negated comparison so that a NaN length also gives zero; the second test catches
  // infinity.
  if (!(len > 1e-5f) || !std::isfinite(len)) return glm::vec3(0);
  return v / len;
}

}  // namespace

// ---------------------------------------------------------------- PlayerCollisionHandler

void PlayerCollisionHandler::Reflect(eng::TypeBuilder<PlayerCollisionHandler>& t) {
  t.Menu("Game/Player Collision Handler");
  t.Field("deathYPosition", &PlayerCollisionHandler::deathYPosition);
}

void PlayerCollisionHandler::OnFrame() {
  GameManager* gm = GameManager::Instance();
  if (gm && gm->CurrentState() == GameState::Playing && transform().position().y < deathYPosition)
    gm->OnPlayerHitObstacle();
}

void PlayerCollisionHandler::Touched(eng::Object& other) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (gm->IsObstacleLayer(&other)) gm->OnPlayerHitObstacle();
  else if (gm->IsWinLayer(&other)) gm->OnPlayerWin(other.transform());
}

void PlayerCollisionHandler::OnTriggerEnter(eng::Collider& other) { Touched(other.object()); }

void PlayerCollisionHandler::OnCollisionEnter(const eng::Collision& collision) { Touched(collision.object()); }

// ---------------------------------------------------------------- CollisionPusher

void CollisionPusher::Reflect(eng::TypeBuilder<CollisionPusher>& t) {
  t.Menu("Game/Collision Pusher");
  t.Field("pushForce", &CollisionPusher::pushForce);
  t.Field("upwardForce", &CollisionPusher::upwardForce);
  t.Field("targetLayers", &CollisionPusher::targetLayers);
  t.Field("pushOnStay", &CollisionPusher::pushOnStay);
  t.Field("useContactNormal", &CollisionPusher::useContactNormal);
}

glm::vec3 CollisionPusher::ImpulseFor(const eng::Collision& collision, glm::vec3 otherPosition) const {
  glm::vec3 d;
  // The normal points out of the other body toward the pusher: reversed, it points away.
  if (useContactNormal && collision.contactCount() > 0) d = -collision.contacts.front().normal;
  else d = NormalisedOrZero(otherPosition - transform().position());
  // Flattening drops the height part, so a body straight above or below gives h = 0 and only the
  // upward part is left. With the default forces, a body toward +x gets (1, 2, 0) × 10 = (10, 20,
  // 0).
  const glm::vec3 h = NormalisedOrZero({d.x, 0, d.z});
  const glm::vec3 impulse = (h + glm::vec3(0, upwardForce, 0)) * pushForce;
  // One non-finite component cancels the whole impulse, since it would spoil the body's velocity.
  return std::isfinite(impulse.x) && std::isfinite(impulse.y) && std::isfinite(impulse.z) ? impulse : glm::vec3(0);
}

void CollisionPusher::Push(const eng::Collision& collision) {
  eng::Object& other = collision.object();
  if (!targetLayers.Contains(other.layer())) return;
  eng::Rigidbody* body = collision.rigidbody;
  if (!body) return;
  body->AddForce(ImpulseFor(collision, other.transform().position()), eng::ForceMode::Impulse);
}

// ---------------------------------------------------------------- CollisionResolver

void CollisionResolver::Reflect(eng::TypeBuilder<CollisionResolver>& t) {
  t.Menu("Game/Collision Resolver");
  t.Field("minPushDistance", &CollisionResolver::minPushDistance);
  t.Field("pushMultiplier", &CollisionResolver::pushMultiplier);
  t.Field("skinWidth", &CollisionResolver::skinWidth);
  t.Field("collisionLayers", &CollisionResolver::collisionLayers);
}

void CollisionResolver::OnCreate() {
  rb = object().GetComponent<eng::Rigidbody>();
  col = object().GetComponent<eng::Collider>();
}

void CollisionResolver::MoveBy(glm::vec3 delta) {
  if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) return;
  const glm::vec3 to = transform().position() + delta;
  if (eng::Rigidbody* body = rb.get()) body->Teleport(to, body->rotation());
  else transform().SetPosition(to);
}

void CollisionResolver::RemoveInward(glm::vec3 n) {
  eng::Rigidbody* body = rb.get();
  if (!body) return;
  const glm::vec3 v = body->velocity();
  // n points out of the obstacle, so inward is the speed into it. With n = (0, 1, 0) and v = (3,
  // -4, 0), inward is 4 and v becomes (3, 0, 0): motion along the surface is kept.
  const float inward = -glm::dot(n, v);
  if (inward > 0) body->SetVelocity(v + n * inward);
}

void CollisionResolver::ResolveContacts(const std::vector<eng::ContactPoint>& contacts) {
  for (const eng::ContactPoint& c : contacts) {
    if (!(c.separation < -skinWidth)) continue;
    // Separation is negative in an overlap. With the defaults, 0.05 deep gives max(0.07, 0.1) =
    // 0.1 and a move of 0.15; 0.2 deep gives 0.22 and a move of 0.33. The moves of several
    // contacts add up.
    const float p = std::max(std::abs(c.separation) + skinWidth, minPushDistance);
    MoveBy(c.normal * p * pushMultiplier);
    RemoveInward(c.normal);
  }
}

void CollisionResolver::Resolve(const eng::Collision& collision) {
  if (!collisionLayers.Contains(collision.object().layer()) || collision.contacts.empty()) return;
  ResolveContacts(collision.contacts);
}

void CollisionResolver::OnPhysicsStep() {
  eng::Collider* own = col.get();
  auto* world = engine().GetModule<eng::PhysicsWorld>();
  if (!own || !world || !own->enabled()) return;
  const eng::Aabb box = own->bounds();
  eng::QueryFilter filter;
  filter.layers = collisionLayers;
  filter.triggers = eng::QueryTriggers::Ignore;
  // The extents are cut to 90 %, so colliders that only brush the outer edge of the box are left
  // out.
  world->OverlapBox(box.center(), box.extents() * 0.9f, transform().rotation(), found_, filter);
  for (eng::Collider* other : found_) {
    if (!other || other == own || other->isTrigger()) continue;
    glm::vec3 dir(0);
    float depth = 0;
    eng::Transform& ot = other->object().transform();
    if (!world->ComputePenetration(*own, transform().position(), transform().rotation(), *other, ot.position(),
                                   ot.rotation(), dir, depth))
      continue;
    // Overlaps up to skinWidth are tolerated. Beyond that the move is the depth plus skinWidth,
    // without the multiplier or minimum distance of the contact path: 0.05 deep moves 0.07 with
    // the default skin.
    if (!(depth > skinWidth)) continue;
    MoveBy(dir * (depth + skinWidth));
    RemoveInward(dir);
  }
}
