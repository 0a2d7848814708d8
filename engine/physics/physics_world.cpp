/*
 * Keeps a Bullet world in step with the engine's collider and body components, and answers casts,
 * overlaps and penetration tests from it. Changed components wait in dirty lists until Flush takes
 * them in, which a step, a cast or an overlap runs first. A Proxy ties a Bullet object to its
 * components through the object's user pointer, so callbacks and contacts can find their way back.
 * A step reads outside pose changes, applies requested moves, simulates, writes poses back, then
 * gathers contacts and delivers them last, so the hooks see the finished step.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/physics/physics_internal.h"

namespace eng {
namespace physics_detail {

namespace {

constexpr float kTouchDistance = 0.01f;  // contact points farther apart than this do not touch
// Casts clip their length to this, so an infinite maxDistance still gives a finite end point.
constexpr float kMaxQueryDistance = 1e6f;

// Installed by the WorldImpl constructor in place of Bullet's own rule, which multiplies the two:
// 0.6 against 0.2 gives 0.4, not 0.12.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Null for objects that carry no user pointer, such as the temporary objects that queries build,
// so callers check the result.
Proxy* ProxyOf(const btCollisionObject* o) {
  return o ? static_cast<Proxy*>(o->getUserPointer()) : nullptr;
}

// Removes the first match and keeps the order of the rest. The result tells whether x was there,
// which RemoveCollider uses to decide if a body must be rebuilt.
template <class T>
bool Erase(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

}  // namespace

// With no collider or no material the surface gets the same values as a default PhysicsMaterial.
void ApplyMaterial(btCollisionObject& o, const Collider* c) {
  float friction = 0.6f, bounciness = 0;
  if (c && c->material()) {
    friction = c->material()->friction;
    bounciness = c->material()->bounciness;
  }
  o.setFriction(friction);
  o.setRestitution(bounciness);
}

// At the program's start, so that every Bullet block comes from the module's heap.
[[maybe_unused]] const bool kBulletHeapInstalled = (InstallBulletHeap(), true);

// The table must stay symmetric, because the pair filter wants both sides to accept each other.
// Static colliders pair with neither static nor kinematic ones. Group 0 gets an empty mask and so
// pairs with nothing.
int MaskOf(int group) {
  switch (group) {
    case kStatic: return kDynamic | kTriggerBody;
    case kKinematic: return kDynamic | kTriggerStatic | kTriggerBody;
    case kDynamic: return kStatic | kKinematic | kDynamic | kTriggerStatic | kTriggerBody;
    case kTriggerStatic: return kKinematic | kDynamic | kTriggerBody;
    case kTriggerBody: return kStatic | kKinematic | kDynamic | kTriggerStatic | kTriggerBody;
    default: return 0;
  }
}

// After the group test, two proxies of the same body are refused, so a body never touches its own
// triggers. Static proxies have a null body and are not affected.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  const Proxy* pa = ProxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const Proxy* pb = ProxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  return !(pa && pb && pa->body && pa->body == pb->body);
}

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
  // These two callbacks are globals in Bullet, so they hold for every world in the process.
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  world.setGravity(btVector3(0, btScalar(-9.81), 0));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Bullet then refreshes the boxes of active objects alone, so code here that moves an object
  // calls updateSingleAabb itself.
  world.setForceUpdateAllAabbs(false);
  // The broadphase's walks keep their stacks between calls; room from the start means the first
  // steps and casts of a level allocate nothing.
  for (btDbvt& tree : broadphase.m_sets) tree.m_stkStack.reserve(512);
  for (int i = 0; i < broadphase.m_rayTestStacks.size(); ++i) broadphase.m_rayTestStacks[i].reserve(512);
  pooled.reserve(kPooledBodies);
  entering.reserve(kSpreadFrom);
}

// Components are reached both through the dirty lists and through the proxies, since one still
// waiting for Flush may have no proxy yet.
WorldImpl::~WorldImpl() {
  // Components outlive the world only when the world is removed first; they fall back to
  // being outside any world.
  auto forget = [](Collider* c) {
    c->world_ = nullptr;
    c->proxy_ = nullptr;
    c->attached_ = nullptr;
    c->serial_ = 0;
    c->dirty_ = false;
  };
  // The colliders are reset before the lists are cleared, because the lists are the way to reach
  // them.
  auto forgetBody = [&](Rigidbody* b) {
    for (Collider* c : b->solids_) forget(c);
    for (Collider* c : b->triggers_) forget(c);
    b->solids_.clear();
    b->triggers_.clear();
    b->world_ = nullptr;
    b->proxy_ = nullptr;
    b->spare_ = nullptr;
    b->parkedIn_ = nullptr;
    b->dirty_ = false;
  };
  for (auto& r : dirtyColliders)
    if (Collider* c = r.get()) forget(c);
  for (auto& r : dirtyBodies)
    if (Rigidbody* b = r.get()) forgetBody(b);
  for (auto& p : proxies) {
    if ((p->kind == Proxy::Kind::Body || p->kind == Proxy::Kind::Parked) && p->body) forgetBody(p->body);
    if (p->single) forget(p->single);
    for (Collider* c : p->children) forget(c);
  }
  // Bullet holds raw pointers to the objects, so they leave its world before the proxies that own
  // them are freed.
  for (auto& p : proxies) world.removeCollisionObject(p->object.get());
  proxies.clear();
}

// True for a collider or body that belongs to this world and is active and enabled. Any other
// component type leaves w null and gives false.
bool WorldImpl::Live(const Component& c) const {
  const PhysicsWorld* w = nullptr;
  if (auto* col = dynamic_cast<const Collider*>(&c)) w = col->world_;
  else if (auto* b = dynamic_cast<const Rigidbody*>(&c)) w = b->world_;
  return w == &owner && c.isActiveAndEnabled();
}

// Walks up from the collider's own object, and the nearest live body wins. A disabled body is
// passed over, so the collider may attach to one higher up, or count as static when there is none.
Rigidbody* WorldImpl::FindBody(const Collider& c) const {
  for (Object* o = &c.object(); o; o = o->parent()) {
    if (auto* b = o->GetComponent<Rigidbody>(); b && b->world_ == &owner && b->isActiveAndEnabled())
      return b;
  }
  return nullptr;
}

// The scale goes into the shape itself, so here it affects the centre offset alone: centre (0, 1,
// 0) at scale 2 puts the shape 2 units along the object's up axis.
btTransform WorldImpl::ShapeWorld(const Collider& c) {
  const Transform& t = c.transform();
  glm::quat r = t.rotation();
  glm::vec3 p = t.position() + r * (c.center() * t.lossyScale());
  return Pose(p, r);
}

void WorldImpl::EnsureShape(Collider& c, bool allowMesh) {
  glm::vec3 scale = c.transform().lossyScale();
  auto* m = dynamic_cast<MeshCollider*>(&c);
  // Only a mesh collider's shape depends on whether a triangle mesh is allowed where it is.
  if (c.shape_ && !c.shapeStale_ && c.shapeScale_ == scale && (!m || c.shapeAllowMesh_ == allowMesh)) return;
  if (m) {
    // A convex or empty mesh collider never asks for a triangle mesh, so it gives no warning on a
    // moving body.
    const bool wantsMesh = !m->convex_ && !m->triangles_.empty();
    if (wantsMesh && !allowMesh)
      Log::Warning(Format("MeshCollider on \"{0}\": a triangle mesh cannot move with this body; its convex "
                          "hull is used",
                          m->object().path()));
    m->allowMesh_ = allowMesh;
    m->usingMesh_ = wantsMesh && allowMesh;
  }
  c.shape_ = c.MakeShape(scale);
  // These values are the cache key tested at the top. A change of scale is thus noticed at the
  // next call without anyone marking the shape stale.
  c.shapeScale_ = scale;
  c.shapeStale_ = false;
  c.shapeAllowMesh_ = allowMesh;
}

// Enters the broadphase at once, unlike TakeIn, which keeps the proxy and queues it so that a
// whole batch can be ordered first.
Proxy& WorldImpl::AddProxy(std::unique_ptr<Proxy> p) {
  Proxy& kept = Keep(std::move(p));
  Enter(kept);
  return kept;
}

// index must equal the proxy's place in the list, as DestroyProxy relies on it. The user pointer
// stays good when the vector grows, because the proxies live on the heap.
Proxy& WorldImpl::Keep(std::unique_ptr<Proxy> p) {
  p->index = proxies.size();
  p->object->setUserPointer(p.get());
  proxies.push_back(std::move(p));
  return *proxies.back();
}

// Bodies go in through addRigidBody so that the solver moves them; the others take part in
// collision detection alone.
void WorldImpl::Enter(Proxy& p) {
  if (p.kind == Proxy::Kind::Body)
    world.addRigidBody(p.rigid(), p.group, MaskOf(p.group));
  else
    world.addCollisionObject(p.object.get(), p.group, MaskOf(p.group));
}

namespace {

// Spreads the low 10 bits of v to every third bit.
uint32_t Spread3(uint32_t v) {
  // Example: 3 (binary 11) becomes 9 (binary 1001), and 0x3ff becomes 0x09249249. Three such
  // results shifted by 0, 1 and 2 interleave without sharing a bit.
  v &= 0x3ff;
  v = (v | (v << 16)) & 0x030000ff;
  v = (v | (v << 8)) & 0x0300f00f;
  v = (v | (v << 4)) & 0x030c30c3;
  v = (v | (v << 2)) & 0x09249249;
  return v;
}

// Where x lies between lo and lo + 1/scale, as 0..1023; anything not finite counts as 0.
uint32_t Cell(btScalar x, btScalar lo, btScalar scale) {
  // With lo = -10 and an extent of 20 the scale is 51.15, so x = 0 gives 511.5 and lands in cell
  // 511. A NaN fails the comparison and gives 0; the min catches rounding above 1023.
  const btScalar t = (x - lo) * scale;
  return t >= 0 ? uint32_t(std::min(t, btScalar(1023))) : 0;
}

// Mirrors the lowest `bits` bits: with 3 bits, 1 (001) becomes 4 (100) and 3 (011) becomes 6
// (110).
uint64_t ReverseBits(uint64_t v, int bits) {
  uint64_t r = 0;
  for (int i = 0; i < bits; ++i, v >>= 1) r = (r << 1) | (v & 1);
  return r;
}

}  // namespace

// A small batch enters in its given order. A large one is sorted along a space-filling curve and
// entered in bit-reversed rank order, so proxies entered one after another lie far apart and the
// first few already span the level. The broadphase trees grow by insertion, and neighbours entered
// in a row could make them deep.
void WorldImpl::EnterBroadphase() {
  const size_t n = entering.size();
  if (n < kSpreadFrom) {
    for (Proxy* p : entering) Enter(*p);
    entering.clear();
    return;
  }
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (Proxy* p : entering) {
    const btVector3& at = p->object->getWorldTransform().getOrigin();
    // One bad position would spoil the bounds for the whole batch. Such a proxy still gets a key
    // below and still enters.
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || !std::isfinite(at.z())) continue;
    lo.setMin(at);
    hi.setMax(at);
  }
  btScalar scale[3];
  for (int a = 0; a < 3; ++a) {
    const btScalar extent = hi[a] - lo[a];
    // A flat axis, or a batch without a finite position, gets scale 0, which puts everything in
    // cell 0 and avoids a division by zero.
    scale[a] = extent > 0 && std::isfinite(extent) ? btScalar(1023) / extent : 0;
  }
  spreadScratch.clear();
  for (size_t i = 0; i < n; ++i) {
    const btVector3& at = entering[i]->object->getWorldTransform().getOrigin();
    // x takes the lowest bit of each triple, then y, then z: cell (1, 0, 1) gives 1 | 4 = 5.
    const uint32_t key = Spread3(Cell(at.x(), lo.x(), scale[0])) | Spread3(Cell(at.y(), lo.y(), scale[1])) << 1 |
                         Spread3(Cell(at.z(), lo.z(), scale[2])) << 2;
    spreadScratch.emplace_back(key, uint32_t(i));
  }
  // Equal keys fall back to the index, so the order is the same on each run.
  std::sort(spreadScratch.begin(), spreadScratch.end());
  int bits = 0;
  while ((size_t(1) << bits) < n) ++bits;
  // Counts to the power of two at or above n and skips ranks past the end. Five proxies would use
  // 3 bits and enter by rank as 0, 4, 2, 1, 3. Reversal is a permutation, so each rank comes up
  // exactly once.
  for (uint64_t i = 0; i < (uint64_t(1) << bits); ++i) {
    const uint64_t at = ReverseBits(i, bits);
    if (at < n) Enter(*entering[spreadScratch[at].second]);
  }
  entering.clear();
}

// Accepts null. The proxy is freed here, so p and other pointers to it dangle afterwards. The last
// proxy may change places, so this must not run inside a loop over proxies.
void WorldImpl::DestroyProxy(Proxy* p) {
  if (!p) return;
  if (!p->object->getBroadphaseHandle()) Erase(entering, p);  // taken in, not yet entered
  world.removeCollisionObject(p->object.get());
  size_t i = p->index;
  if (i + 1 != proxies.size()) {
    // Fills the gap with the last proxy: destroying index 1 of 4 moves the one at index 3 to 1,
    // and its index has to follow.
    std::swap(proxies[i], proxies.back());
    proxies[i]->index = i;
  }
  proxies.pop_back();
}

// Changes the group without taking the object out of the world. Before the proxy has entered,
// storing the group is enough, since Enter reads it.
void WorldImpl::Regroup(Proxy& p, int group) {
  p.group = group;
  btBroadphaseProxy* bp = p.object->getBroadphaseHandle();
  if (!bp) return;
  // The old pairs were admitted under the old group, so they go before the new filter values are
  // set. New pairs are not sought here; FindPairs does that.
  world.getPairCache()->removeOverlappingPairsContainingProxy(bp, &dispatcher);
  bp->m_collisionFilterGroup = group;
  bp->m_collisionFilterMask = MaskOf(group);
}

// Adds pairs for whatever overlaps the proxy's box right now. The box is refreshed first, so the
// test uses the present pose. A proxy in group 0, or not yet entered, gets no pairs.
void WorldImpl::FindPairs(Proxy& p) {
  world.updateSingleAabb(p.object.get());
  btBroadphaseProxy* bp = p.object->getBroadphaseHandle();
  if (!bp || !p.group) return;
  struct Finder : btBroadphaseAabbCallback {
    btBroadphaseProxy* self;
    btOverlappingPairCache* cache;
    bool process(const btBroadphaseProxy* other) override {
      // The cache asks the pair filter first.
      if (other != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
      return true;
    }
  } finder;
  finder.self = bp;
  finder.cache = world.getPairCache();
  broadphase.aabbTest(bp->m_aabbMin, bp->m_aabbMax, finder);
}

// ---------------------------------------------------------------- membership

void WorldImpl::MarkCollider(Collider& c) {
  // The collider leaves the world at once and comes back at the next Flush. RemoveCollider clears
  // dirty_, so the flag is set after it. Marking twice queues two entries, but Flush clears the
  // flag on the first and skips the second.
  RemoveCollider(c);
  c.dirty_ = true;
  dirtyColliders.emplace_back(&c);
}

void WorldImpl::RemoveCollider(Collider& c) {
  c.dirty_ = false;
  // A serial of 0 means the collider was never taken in, so there is no count, proxy or body list
  // to undo.
  if (!c.serial_) {
    c.proxy_ = nullptr;
    c.attached_ = nullptr;
    return;
  }
  // Read before attached_ is cleared, as the body's lists still have to be updated below.
  Rigidbody* b = c.attached_;
  // A solid collider on a body shares the body's proxy, which must survive it. A static collider
  // or a trigger has a proxy of its own.
  if (c.proxy_ && c.proxy_->kind != Proxy::Kind::Body) DestroyProxy(c.proxy_);
  c.proxy_ = nullptr;
  c.attached_ = nullptr;
  c.serial_ = 0;
  c.childIndex_ = -1;
  --colliders;
  if (b) {
    Erase(b->triggers_, &c);
    // Losing a solid changes the body's shape, so the body is queued for a rebuild. Losing a
    // trigger does not.
    if (Erase(b->solids_, &c)) MarkBody(*b);
  }
}

// Colliders go first because taking in a solid one marks its body, which the second loop then
// builds in the same call. Both loops use an index and read the size again each round, since the
// lists can grow meanwhile. Components destroyed while waiting come back as null and are skipped.
void WorldImpl::Flush() {
  if (dirtyColliders.empty() && dirtyBodies.empty()) return;
  for (size_t i = 0; i < dirtyColliders.size(); ++i) {
    Collider* c = dirtyColliders[i].get();
    if (!c || !c->dirty_) continue;
    c->dirty_ = false;
    TakeIn(*c);
  }
  dirtyColliders.clear();
  EnterBroadphase();
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    Rigidbody* b = dirtyBodies[i].get();
    if (!b || !b->dirty_) continue;
    b->dirty_ = false;
    if (Live(*b)) BuildBody(*b);
    else TearDownBody(*b, false);
  }
  dirtyBodies.clear();
}

// A solid collider on a body just joins the body's list, and BuildBody does the rest. A static
// collider or a trigger gets its own proxy here. Serials rise in the order of taking in, which
// later fixes the order of overlap results.
void WorldImpl::TakeIn(Collider& c) {
  if (c.serial_) RemoveCollider(c);
  if (!Live(c)) return;
  Rigidbody* b = FindBody(c);
  c.attached_ = b;
  c.serial_ = nextSerial++;
  ++colliders;
  if (!c.isTrigger_ && b) {
    b->solids_.push_back(&c);
    MarkBody(*b);
    return;
  }
  // A triangle mesh is allowed just where no body can move the collider.
  EnsureShape(c, b == nullptr);
  auto p = std::make_unique<Proxy>();
  p->kind = c.isTrigger_ ? Proxy::Kind::Trigger : Proxy::Kind::Static;
  p->single = &c;
  p->body = c.isTrigger_ ? b : nullptr;
  // A trigger on a body takes the body's pose as its reference, a collider without one its own
  // transform.
  const Transform& src = b ? b->transform() : c.transform();
  p->lastPos = src.position();
  p->lastRot = src.rotation();
  p->stamp = src.poseStamp();
  btTransform shapeWorld = ShapeWorld(c);
  // Chosen so that reference pose * local gives the shape's pose. With a body at x = 2 and its
  // trigger's shape at x = 5, local is 3; when the body moves to 10 the trigger goes to 13.
  p->local = Pose(p->lastPos, p->lastRot).inverse() * shapeWorld;
  p->object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *p->object;
  o.setCollisionShape(c.shape_.get());
  o.setWorldTransform(shapeWorld);
  ApplyMaterial(o, &c);
  int flags = o.getCollisionFlags();
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  o.setCollisionFlags(flags);
  // Bullet skips a pair when neither object is active, so a trigger that follows a body is kept
  // awake to go on meeting sleeping and static objects. A collider without a body may rest.
  o.setActivationState(b ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  p->group = c.isTrigger_ ? (b ? kTriggerBody : kTriggerStatic) : kStatic;
  c.proxy_ = &Keep(std::move(p));
  entering.push_back(c.proxy_);
  if (b) b->triggers_.push_back(&c);
}

// ---------------------------------------------------------------- stepping

void WorldImpl::Sync() {
  // Copies poses set on transforms since they were last read into Bullet. WriteBack stores the
  // stamp of its own writes, so these are not mistaken for outside moves.
  for (auto& up : proxies) {
    Proxy& p = *up;
    if (p.kind == Proxy::Kind::Parked) continue;
    if (p.kind == Proxy::Kind::Trigger && p.body) continue;  // follows its body below
    const Transform& t = p.kind == Proxy::Kind::Body ? p.body->transform() : p.single->transform();
    const uint64_t stamp = t.poseStamp();
    if (stamp == p.stamp) continue;  // not set since it was last read
    p.stamp = stamp;
    glm::vec3 pos = t.position();
    glm::quat rot = t.rotation();
    // A new stamp does not prove a new pose. Setting the same pose again must not wake the body.
    if (pos == p.lastPos && rot == p.lastRot) continue;
    btTransform w = Pose(pos, rot) * p.local;
    p.object->setWorldTransform(w);
    p.lastPos = pos;
    p.lastRot = rot;
    if (p.kind == Proxy::Kind::Body) {
      // Moves Bullet's interpolation pose along, so the jump is not taken for motion from the old
      // place.
      p.rigid()->setInterpolationWorldTransform(w);
      p.object->activate(true);
      world.updateSingleAabb(p.object.get());
      continue;
    }
    // A static collider moved away from (or into) sleeping bodies wakes them.
    btBroadphaseProxy* bp = p.object->getBroadphaseHandle();
    // The box before the move is merged with the one after it. When a floor drops away from under
    // a sleeping crate, the crate may overlap the old box alone, yet it has to wake and fall.
    btVector3 lo = bp ? bp->m_aabbMin : btVector3(0, 0, 0), hi = bp ? bp->m_aabbMax : lo;
    world.updateSingleAabb(p.object.get());
    if (bp) {
      lo.setMin(bp->m_aabbMin);
      hi.setMax(bp->m_aabbMax);
      WakeBodiesIn(lo, hi);
    }
  }
  // Runs after the loop, when the bodies' new poses are all in place.
  FollowBodies();
}

void WorldImpl::WakeBodiesIn(const btVector3& lo, const btVector3& hi) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* bp) override {
      auto* o = static_cast<btCollisionObject*>(bp->m_clientObject);
      const Proxy* p = ProxyOf(o);
      // Kinematic bodies and triggers are left as they are; just sleeping dynamic bodies need
      // waking.
      if (p && p->kind == Proxy::Kind::Body && p->group == kDynamic && !o->isActive()) o->activate(true);
      return true;
    }
  } waker;
  broadphase.aabbTest(lo, hi, waker);
}

// Places each trigger by its body. The body's pose comes from Bullet when it has a proxy, because
// a move applied in ApplyMoves is not in the transform until WriteBack. Multiplying by the inverse
// of local turns the pose of the Bullet object back into that of the body's object.
void WorldImpl::FollowBodies() {
  for (auto& up : proxies) {
    Proxy& p = *up;
    if (p.kind != Proxy::Kind::Trigger || !p.body) continue;
    btTransform pivot;
    if (Proxy* bp = p.body->proxy_)
      pivot = bp->object->getWorldTransform() * bp->local.inverse();
    else
      pivot = Pose(p.body->transform().position(), p.body->transform().rotation());
    p.object->setWorldTransform(pivot * p.local);
    world.updateSingleAabb(p.object.get());
  }
}

void WorldImpl::ApplyMoves(float dt) {
  for (auto& up : proxies) {
    Proxy& p = *up;
    if (p.kind != Proxy::Kind::Body) continue;
    Rigidbody& b = *p.body;
    btRigidBody* r = p.rigid();
    // Position and rotation can be asked for separately; the part not asked for keeps its present
    // value.
    if (b.moveRequested_ || b.rotateRequested_) {
      btTransform pivot = r->getWorldTransform() * p.local.inverse();
      glm::vec3 pos = b.moveRequested_ ? b.movePosition_ : ToGlm(pivot.getOrigin());
      glm::quat rot = b.rotateRequested_ ? b.moveRotation_ : ToGlm(pivot.getRotation());
      btTransform w = Pose(pos, rot) * p.local;
      r->setWorldTransform(w);
      // A kinematic body keeps its old interpolation pose, because Bullet derives its velocity
      // from the difference between that and the new pose. Setting it here would make a moving
      // platform seem to stand still.
      if (!b.isKinematic_) {
        r->setInterpolationWorldTransform(w);
        r->activate(true);
      }
      b.moveRequested_ = b.rotateRequested_ = false;
      // Makes WriteBack copy the pose even for a kinematic body, which it otherwise leaves alone.
      p.moved = true;
    }
    if (b.isKinematic_) {
      // Dropped, not saved up, so it cannot act later if the body becomes dynamic.
      b.pendingAngularAcceleration_ = glm::vec3(0);
      continue;
    }
    if (b.pendingAngularAcceleration_ != glm::vec3(0)) {
      // The angular factor removes the part about axes on which the body may not turn.
      r->setAngularVelocity(r->getAngularVelocity() +
                            ToBt(b.pendingAngularAcceleration_ * dt) * r->getAngularFactor());
      b.pendingAngularAcceleration_ = glm::vec3(0);
      r->activate(true);
    }
    // Dividing by 1 + drag * dt slows the body but cannot reverse it, however large the drag. Drag
    // 2 with dt 0.02 keeps 1 / 1.04, about 96%, of the speed.
    if (b.drag_ > 0 && r->isActive())
      r->setLinearVelocity(r->getLinearVelocity() * btScalar(1 / (1 + b.drag_ * dt)));
    if (b.angularDrag_ > 0 && r->isActive())
      r->setAngularVelocity(r->getAngularVelocity() * btScalar(1 / (1 + b.angularDrag_ * dt)));
    // Taken before the solver runs, as contacts will change the velocity and reports need the one
    // from before the hit.
    p.preVelocity = r->getLinearVelocity();
  }
}

void WorldImpl::WriteBack() {
  for (auto& up : proxies) {
    Proxy& p = *up;
    if (p.kind != Proxy::Kind::Body) continue;
    Rigidbody& b = *p.body;
    btRigidBody* r = p.rigid();
    const bool active = r->isActive();
    // wasActive gives a body that fell asleep in this step one last write, so its transform ends
    // at the resting pose. After that a sleeping body costs nothing here.
    if (p.moved || (!b.isKinematic_ && (active || p.wasActive))) {
      btTransform pivot = r->getWorldTransform() * p.local.inverse();
      Transform& t = b.transform();
      t.SetPositionAndRotation(ToGlm(pivot.getOrigin()), ToGlm(pivot.getRotation()));
      // Read back from the transform, not from the pivot, so that Sync compares against exactly
      // what the transform will return.
      p.lastPos = t.position();
      p.lastRot = t.rotation();
      p.stamp = t.poseStamp();
    }
    p.wasActive = active;
    p.moved = false;
    // Shifted in each step, asleep or not, so that once a body rests both poses become equal.
    // posesKept_ stops at 2, when both hold real poses.
    if (b.interpolate_) {
      b.prevPosition_ = b.curPosition_;
      b.prevRotation_ = b.curRotation_;
      b.curPosition_ = p.lastPos;
      b.curRotation_ = p.lastRot;
      b.posesKept_ = std::min(2, b.posesKept_ + 1);
    }
  }
}

// Zero for a static collider's missing body and for a body without a proxy. A dynamic body gives
// its velocity from before the solver.
glm::vec3 WorldImpl::BodyVelocity(Rigidbody* b) const {
  if (!b || !b->proxy_) return glm::vec3(0);
  // A kinematic body's velocity is that of its move in this step.
  return ToGlm(b->isKinematic_ ? b->proxy_->rigid()->getLinearVelocity() : b->proxy_->preVelocity);
}

void WorldImpl::GatherContacts() {
  contacts.Begin();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    // Bullet keeps a manifold while the boxes overlap, even when the shapes have no contact
    // points.
    if (n == 0) continue;
    const Proxy* pa = ProxyOf(m->getBody0());
    const Proxy* pb = ProxyOf(m->getBody1());
    if (!pa || !pb) continue;
    const bool trigger = pa->kind == Proxy::Kind::Trigger || pb->kind == Proxy::Kind::Trigger;
    // Without compound shapes every point of the manifold belongs to the same two colliders:
    // once the pair is known, and nobody wants its points, the rest can be left.
    const bool onePair = !pa->compound && !pb->compound;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points a little apart from each other. Those within 0.01 still count, so
      // a resting contact does not flicker between enter and exit.
      if (pt.getDistance() > kTouchDistance) continue;
      // In a compound shape the index picks the child collider, so one manifold can touch several
      // collider pairs.
      Collider* ca = pa->ColliderAt(pt.m_index0);
      Collider* cb = pb->ColliderAt(pt.m_index1);
      if (!ca || !cb) continue;
      if (!contacts.Touch(*ca, *cb, trigger)) {
        if (onePair) break;
        // With a compound the next point may belong to another pair, so just this point is
        // skipped.
        continue;
      }
      // Bullet's normal points from body1 toward body0: out of cb, as seen from ca.
      ContactPoint cp;
      cp.point = ToGlm((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * btScalar(0.5));
      cp.normal = ToGlm(pt.m_normalWorldOnB);
      cp.separation = pt.getDistance();
      contacts.AddPoint(cp);
    }
  }
  // Compares this step's pairs with those of the step before. The hooks do not run here but in
  // Deliver.
  contacts.Diff([this](Rigidbody* b) { return BodyVelocity(b); });
}

// Trigger hooks receive the other collider alone; the overload below passes solid contacts with
// their full report.
void WorldImpl::Sides::Send(Component& to, ContactKind kind, Collider& other) {
  switch (kind) {
    case ContactKind::Enter: to.OnTriggerEnter(other); break;
    case ContactKind::Stay: to.OnTriggerStay(other); break;
    case ContactKind::Exit: to.OnTriggerExit(other); break;
  }
}

void WorldImpl::Sides::Send(Component& to, ContactKind kind, const Collision& report) {
  switch (kind) {
    case ContactKind::Enter: to.OnCollisionEnter(report); break;
    case ContactKind::Stay: to.OnCollisionStay(report); break;
    case ContactKind::Exit: to.OnCollisionExit(report); break;
  }
}

// ---------------------------------------------------------------- queries

bool WorldImpl::Accept(const Collider* c, const QueryFilter& f) const {
  // The serial test leaves out a collider that has been removed from the world.
  return c && c->serial_ &&
         f.Admits(c->isTrigger_, c->object(), c->attached_ ? &c->attached_->object() : nullptr);
}

namespace {

// An early refusal by whole proxy. Layers and the ignored object are left to Accept, since the
// colliders of one compound can sit on different objects.
bool ProxyWanted(btBroadphaseProxy* bp, const QueryFilter& f) {
  const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(bp->m_clientObject));
  if (!p || p->group == 0) return false;
  return !(p->kind == Proxy::Kind::Trigger && f.triggers == QueryTriggers::Ignore);
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const WorldImpl& w, const QueryFilter& f) : w(w), f(f) {}
  bool needsCollision(btBroadphaseProxy* bp) const override { return ProxyWanted(bp, f); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const Proxy* p = ProxyOf(r.m_collisionObject);
    Collider* c = p ? p->ColliderAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1) : nullptr;
    // A refused collider leaves the fraction as it was, so the ray goes on to what lies behind it.
    // An accepted one shortens the ray to its own distance.
    if (!w.Accept(c, f) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = c;
    // Bullet gives some normals in the object's own space; the basis turns them into world space.
    normal = normalInWorld ? r.m_hitNormalLocal
                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
  const WorldImpl& w;
  const QueryFilter& f;
  Collider* best = nullptr;
  btVector3 normal{0, 0, 0};
};

// Keeps the nearest accepted hit like RayCallback, and also the contact point, which a sweep
// cannot work out from the distance alone.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const WorldImpl& w, const QueryFilter& f) : w(w), f(f) {}
  bool needsCollision(btBroadphaseProxy* bp) const override { return ProxyWanted(bp, f); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const Proxy* p = ProxyOf(r.m_hitCollisionObject);
    Collider* c = p ? p->ColliderAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1) : nullptr;
    if (!w.Accept(c, f) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = c;
    // Despite its name, Bullet fills this member in world space for sweeps, so it needs no
    // transform.
    point = r.m_hitPointLocal;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
  const WorldImpl& w;
  const QueryFilter& f;
  Collider* best = nullptr;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};
};

// Touching contacts of a query object against the world: the deepest one, and every collider
// touched when `found` is given (the caller's vector, so that no query allocates once warm).
struct TouchCallback : btCollisionWorld::ContactResultCallback {
  TouchCallback(const WorldImpl& w, const QueryFilter& f, const btCollisionObject* query,
                std::vector<Collider*>* found = nullptr)
      : w(w), f(f), query(query), found(found) {}
  bool needsCollision(btBroadphaseProxy* bp) const override { return ProxyWanted(bp, f); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are near but apart. A distance of exactly 0 counts as
    // touching.
    if (cp.getDistance() > 0) return 0;
    // Bullet may pass the query object on either side, so the index, normal and point of the other
    // side are picked by this flag.
    const bool queryFirst = w0->getCollisionObject() == query;
    const btCollisionObjectWrapper* otherWrap = queryFirst ? w1 : w0;
    const Proxy* p = ProxyOf(otherWrap->getCollisionObject());
    Collider* c = p ? p->ColliderAt(queryFirst ? index1 : index0) : nullptr;
    if (!w.Accept(c, f)) return 0;
    // One collider can give several points but must be listed once.
    if (found && std::find(found->begin(), found->end(), c) == found->end()) found->push_back(c);
    // Depth is a negative distance, so the smallest value is the deepest: -0.02 beats -0.01.
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      best = c;
      // The normal points from w1 toward w0; report it out of the other collider.
      normal = queryFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      // The point on the other collider's surface, not on the query shape.
      point = queryFirst ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
    }
    return 0;
  }
  const WorldImpl& w;
  const QueryFilter& f;
  const btCollisionObject* query;
  std::vector<Collider*>* found;
  Collider* best = nullptr;
  btScalar deepest = BT_LARGE_FLOAT;
  btVector3 normal{0, 1, 0}, point{0, 0, 0};
};

// Finds the deepest point between two given objects. It needs no filter, as the caller has already
// chosen the pair.
struct PairCallback : btCollisionWorld::ContactResultCallback {
  explicit PairCallback(const btCollisionObject* a) : a(a) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      // Bullet's normal points toward w0; moving `a` along it separates when a is w0.
      normal = w0->getCollisionObject() == a ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
  const btCollisionObject* a;
  btScalar deepest = BT_LARGE_FLOAT;
  btVector3 normal{0, 0, 0};
};

// Puts colliders in the order they were taken in, so results do not depend on how the broadphase
// walks its trees.
void SortBySerial(std::vector<Collider*>& v) {
  std::sort(v.begin(), v.end(), [](const Collider* x, const Collider* y) {
    return WorldImpl::SerialOf(*x) < WorldImpl::SerialOf(*y);
  });
}

}  // namespace

uint64_t WorldImpl::SerialOf(const Collider& c) { return c.serial_; }

int WorldImpl::Overlap(btCollisionShape& shape, const btTransform& pose, std::vector<Collider*>& out,
                       const QueryFilter& f) {
  out.clear();
  // Takes in changed components but does not read moved transforms; a caller that has just moved
  // something runs SyncTransforms first.
  Flush();
  btCollisionObject q;
  q.setCollisionShape(&shape);
  q.setWorldTransform(pose);
  TouchCallback cb(*this, f, &q, &out);
  world.contactTest(&q, cb);
  SortBySerial(out);
  return int(out.size());
}

}  // namespace physics_detail

using namespace physics_detail;

bool QueryFilter::Admits(bool isTrigger, const Object& object, const Object* bodyObject) const {
  if (isTrigger && triggers == QueryTriggers::Ignore) return false;
  // Tests the layer of the collider's own object, which can differ from that of its body's object.
  if (!layers.Contains(object.layer())) return false;
  if (ignore) {
    if (object.transform().IsChildOf(ignore->transform())) return false;
    if (bodyObject == ignore) return false;
  }
  return true;
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(glm::vec3 g) {
  // A vector with a NaN or infinite part is ignored and the old gravity stays.
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
  impl_->world.setGravity(ToBt(g));
  for (auto& p : impl_->proxies)
    if (p->kind == Proxy::Kind::Body) p->rigid()->activate(true);
}

void PhysicsWorld::PhysicsStep(float dt) {
  // Written as !(dt > 0) so that a NaN is refused along with zero and negative times.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  WorldImpl& w = *impl_;
  w.Flush();
  w.Sync();
  w.ApplyMoves(dt);
  // Sync has already placed the triggers, but ApplyMoves may have moved their bodies since.
  w.FollowBodies();
  // Zero substeps makes Bullet take one step of exactly dt, instead of saving up time for fixed
  // steps of its own.
  w.world.stepSimulation(dt, 0, dt);
  ++w.steps;
  w.WriteBack();
  w.GatherContacts();
  w.contacts.Deliver();
}

// Brings component and transform changes into the world without a step, for queries that must see
// them at once.
void PhysicsWorld::SyncTransforms() {
  impl_->Flush();
  impl_->Sync();
}

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit* hit,
                           const QueryFilter& filter) {
  WorldImpl& w = *impl_;
  // An infinite maxDistance passes and is clipped below; zero, negative and NaN are refused.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || !(maxDistance > 0)) return false;
  float len = glm::length(direction);
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  // The length of direction does not affect the reach: (0, 0, 5) with maxDistance 10 covers 10
  // units, not 50.
  glm::vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  w.Flush();
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  RayCallback cb(w, filter);
  w.world.rayTest(from, to, cb);
  if (!cb.best) return false;
  if (hit) {
    hit->collider = cb.best;
    hit->rigidbody = cb.best->attachedRigidbody();
    // The fraction is of the clipped length: 0.25 of a 40 unit ray is 10. On a miss *hit is left
    // as it was.
    hit->distance = float(cb.m_closestHitFraction) * dist;
    hit->point = origin + dir * hit->distance;
    // A normal too short to normalize is replaced by one that faces the caster.
    btVector3 n = cb.normal.fuzzyZero() ? -ToBt(dir) : cb.normal.normalized();
    hit->normal = ToGlm(n);
  }
  return true;
}

bool PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                              RaycastHit* hit, const QueryFilter& filter) {
  WorldImpl& w = *impl_;
  // Unlike in Raycast, a maxDistance of 0 is allowed and tests just what the sphere touches at its
  // start.
  if (!Finite(origin) || !Finite(direction) || !std::isfinite(radius) || !(radius > 0) ||
      std::isnan(maxDistance) || maxDistance < 0)
    return false;
  float len = glm::length(direction);
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  glm::vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  w.Flush();
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));

  // Colliders the sphere already touches.
  btCollisionObject q;
  q.setCollisionShape(&sphere);
  q.setWorldTransform(from);
  TouchCallback touch(w, filter, &q);
  // Comes before the sweep, so a touching collider is reported at distance 0 with a normal out of
  // its surface, the deepest one if there are several.
  w.world.contactTest(&q, touch);
  if (touch.best) {
    if (hit) {
      hit->collider = touch.best;
      hit->rigidbody = touch.best->attachedRigidbody();
      hit->distance = 0;
      hit->point = ToGlm(touch.point);
      hit->normal = touch.normal.fuzzyZero() ? -dir : ToGlm(touch.normal.normalized());
    }
    return true;
  }
  if (!(dist > 0)) return false;
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * dist));
  SweepCallback cb(w, filter);
  w.world.convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.best) return false;
  if (hit) {
    hit->collider = cb.best;
    hit->rigidbody = cb.best->attachedRigidbody();
    // How far the centre travels, not the distance to the point: a sphere of radius 0.5 heading
    // straight for a wall 10 units away gives 9.5.
    hit->distance = float(cb.m_closestHitFraction) * dist;
    hit->point = ToGlm(cb.point);
    hit->normal = cb.normal.fuzzyZero() ? -dir : ToGlm(cb.normal.normalized());
  }
  return true;
}

int PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                                const QueryFilter& filter) {
  // Cleared before the checks, so bad input leaves an empty list and not old results.
  out.clear();
  if (!Finite(center) || !std::isfinite(radius) || !(radius > 0)) return 0;
  btSphereShape sphere(radius);
  return impl_->Overlap(sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), out, filter);
}

int PhysicsWorld::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                             std::vector<Collider*>& out, const QueryFilter& filter) {
  out.clear();
  if (!Finite(center) || !Finite(halfExtents)) return 0;
  float qlen = glm::length(rotation);
  if (!std::isfinite(qlen) || qlen < 1e-6f) return 0;
  // Negative half sizes count as positive, but a box flat on one axis is refused.
  halfExtents = glm::abs(halfExtents);
  if (!(std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z)) > 0)) return 0;
  btBoxShape box(ToBt(halfExtents));
  // Keeps Bullet's collision margin below the size of a thin box: a smallest half size of 0.01
  // lowers it to 0.001.
  box.setSafeMargin(ToBt(halfExtents));
  // The rotation need not be of unit length; one close to zero was refused above, as it cannot be
  // normalized.
  return impl_->Overlap(box, Pose(center, rotation / qlen), out, filter);
}

// Tests the two colliders at the given poses, not at their own, and without regard to layers or
// triggers. Moving a by direction * distance resolves the deepest overlap found.
bool PhysicsWorld::ComputePenetration(const Collider& a, glm::vec3 positionA, glm::quat rotationA,
                                      const Collider& b, glm::vec3 positionB, glm::quat rotationB,
                                      glm::vec3& direction, float& distance) {
  direction = glm::vec3(0);
  distance = 0;
  float la = glm::length(rotationA), lb = glm::length(rotationB);
  if (!Finite(positionA) || !Finite(positionB) || !std::isfinite(la) || !std::isfinite(lb) ||
      la < 1e-6f || lb < 1e-6f)
    return false;
  rotationA /= la;
  rotationB /= lb;
  WorldImpl& w = *impl_;
  // Borrows the collider's cached shape when it is up to date, else builds one owned by temp. The
  // collider is not changed, and temp has to outlive the pair test.
  auto shapeOf = [](const Collider& c, ShapePtr& temp) -> btCollisionShape* {
    glm::vec3 scale = c.transform().lossyScale();
    if (c.shape_ && !c.shapeStale_ && c.shapeScale_ == scale) return c.shape_.get();
    temp = c.MakeShape(scale);
    return temp.get();
  };
  ShapePtr tempA, tempB;
  btCollisionShape* sa = shapeOf(a, tempA);
  btCollisionShape* sb = shapeOf(b, tempB);
  if (!sa || !sb) return false;
  auto frame = [](const Collider& c, glm::vec3 p, glm::quat r) {
    // The same placement as in ShapeWorld, with the given pose in place of the transform's.
    return Pose(p + r * (c.center() * c.transform().lossyScale()), r);
  };
  btCollisionObject oa, ob;
  oa.setCollisionShape(sa);
  oa.setWorldTransform(frame(a, positionA, rotationA));
  ob.setCollisionShape(sb);
  ob.setWorldTransform(frame(b, positionB, rotationB));
  PairCallback cb(&oa);
  w.world.contactPairTest(&oa, &ob, cb);
  // Surfaces that just touch, at depth 0, do not count. With no contact at all deepest is still
  // the large start value, so that case ends here too.
  if (!(cb.deepest < 0) || cb.normal.fuzzyZero()) return false;
  direction = ToGlm(cb.normal.normalized());
  distance = float(-cb.deepest);
  return true;
}

int PhysicsWorld::bodyCount() const { return impl_->bodies; }
int PhysicsWorld::colliderCount() const { return impl_->colliders; }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
int PhysicsWorld::reportedPairCount() const { return int(impl_->contacts.followedPairs()); }
// The deeper of the broadphase's two trees, a measure of how well the entry order in
// EnterBroadphase keeps them balanced.
int PhysicsWorld::broadphaseDepth() const {
  const btDbvt* trees = impl_->broadphase.m_sets;
  return std::max(btDbvt::maxdepth(trees[0].m_root), btDbvt::maxdepth(trees[1].m_root));
}

}  // namespace eng
