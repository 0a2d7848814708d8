/*
 * Moves a capsule by code through the physics world, pushing it out of what it overlaps. Move cuts
 * the displacement into short steps and passes each trial position through ResolveOverlaps. The
 * transform is written once, after the last step, and ProbeGround then sets the grounded state
 * from that final position. Both helpers take the pose as arguments because the transform still
 * holds the old one while the steps run.
 */
#include "engine/physics/character_mover.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {

struct CapsuleSize {
  float radius;
  float halfHeight;  // from the centre to the tip of a cap
  glm::vec3 axis;    // local axis of the capsule
};

// World-space size under scale: the larger of the two cross-axis scales widens the radius. With
// direction 1, scale (1, 2, 3), radius 0.5 and height 2, the radius is 1.5 and the half height 2.
// The half height is never below the radius, so a short capsule becomes a sphere.
CapsuleSize SizeOf(const CapsuleCollider& c) {
  glm::vec3 s = glm::abs(c.transform().lossyScale());
  int a = c.direction() >= 0 && c.direction() <= 2 ? c.direction() : 1;
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float r = std::fabs(c.radius()) * across;
  if (!std::isfinite(r) || r <= 1e-4f) r = 0.5f;
  float h = std::fabs(c.height()) * s[a] * 0.5f;
  if (!std::isfinite(h)) h = r;
  glm::vec3 axis(0);
  axis[a] = 1;
  return {r, std::max(h, r), axis};
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void CharacterMover::Reflect(TypeBuilder<CharacterMover>& t) {
  t.Menu("Physics/Character Mover");
  t.Field("slopeLimit", &CharacterMover::slopeLimit);
  t.Field("groundProbe", &CharacterMover::groundProbe);
  t.State("isGrounded", &CharacterMover::grounded_);
}

void CharacterMover::Move(glm::vec3 displacement) {
  if (!Finite(displacement)) return;
  Transform& tr = transform();
  PhysicsWorld* world = PhysicsWorld::Of(engine());
  CapsuleCollider* shape = object().GetComponent<CapsuleCollider>();
  if (!world || !shape || !shape->isActiveAndEnabled()) {
    tr.SetPosition(tr.position() + displacement);
    grounded_ = false;
    return;
  }
  world->SyncTransforms();
  CapsuleSize size = SizeOf(*shape);
  glm::vec3 position = tr.position();
  glm::quat rotation = tr.rotation();
  float length = glm::length(displacement);
  float maxStep = std::max(size.radius * 0.5f, 1e-3f);
  // With radius 0.5 a step is at most 0.25, so a move of 1.1 takes 5 steps of 0.22. Past 64 steps
  // they grow longer instead. A zero displacement still runs one step, which resolves overlaps.
  int steps = static_cast<int>(std::clamp(std::ceil(length / maxStep), 1.f, 64.f));
  glm::vec3 step = displacement / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) position = ResolveOverlaps(*shape, position + step, rotation);
  tr.SetPosition(position);
  grounded_ = ProbeGround(*shape, position, rotation);
}

glm::vec3 CharacterMover::ResolveOverlaps(const CapsuleCollider& shape, glm::vec3 position,
                                          glm::quat rotation) {
  PhysicsWorld* world = PhysicsWorld::Of(engine());
  CapsuleSize size = SizeOf(shape);
  QueryFilter filter;
  filter.ignore = &object();
  std::vector<Collider*> near;
  // Leaving one collider can push the capsule into another, so the search repeats, up to four
  // times, until a pass moves nothing.
  for (int pass = 0; pass < 4; ++pass) {
    glm::vec3 centre = position + rotation * (shape.center() * transform().lossyScale());
    // A sphere of the half height encloses the capsule at any rotation; ComputePenetration then
    // does the exact test.
    world->OverlapSphere(centre, size.halfHeight + 0.01f, near, filter);
    bool moved = false;
    for (Collider* other : near) {
      glm::vec3 direction;
      float distance = 0;
      const Transform& ot = other->transform();
      if (!world->ComputePenetration(shape, position, rotation, *other, ot.position(), ot.rotation(), direction,
                                     distance))
        continue;
      // Written as a negated comparison so that a NaN distance is skipped too.
      if (!(distance > 1e-5f) || !Finite(direction)) continue;
      position += direction * distance;
      moved = true;
    }
    if (!moved) break;
  }
  return position;
}

bool CharacterMover::ProbeGround(const CapsuleCollider& shape, glm::vec3 position, glm::quat rotation) {
  PhysicsWorld* world = PhysicsWorld::Of(engine());
  CapsuleSize size = SizeOf(shape);
  glm::vec3 centre = position + rotation * (shape.center() * transform().lossyScale());
  glm::vec3 down = -(rotation * size.axis);
  if (down.y > 0) down = -down;  // the cap that faces the ground
  glm::vec3 bottom = centre + down * (size.halfHeight - size.radius);
  // The thinner sphere keeps clear of walls touching the capsule's side, and the cast length adds
  // the difference back. Radius 0.5 and probe 0.05 cast a 0.45 sphere by 0.1, reaching 0.05 below
  // the cap.
  float probeRadius = size.radius * 0.9f;
  float probe = std::isfinite(groundProbe) ? std::max(groundProbe, 0.f) : 0.05f;
  QueryFilter filter;
  filter.ignore = &object();
  RaycastHit hit;
  if (!world->SphereCast(bottom, probeRadius, glm::vec3(0, -1, 0), size.radius - probeRadius + probe, &hit, filter))
    return false;
  // A steeper surface has a smaller normal.y: a limit of 45 degrees needs about 0.707.
  float minUp = std::cos(glm::radians(std::clamp(std::isfinite(slopeLimit) ? slopeLimit : 45.f, 0.f, 90.f)));
  return hit.normal.y >= minUp - 1e-4f;
}

}  // namespace eng
