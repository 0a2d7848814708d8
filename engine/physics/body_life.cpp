// A body's life in the Bullet world: built, parked, made still, pooled, torn down. The contract
// is written where these are declared (physics_internal.h, "a body's life").
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/physics/physics_internal.h"

namespace eng::physics_detail {

namespace {

constexpr float kSleepLinear = 0.1f;  // a body slower than this for 2 s falls asleep
constexpr float kSleepAngular = 0.1f;

// What every body's Bullet object starts from, a new one and a renewed one alike: a setting
// added here reaches both.
btRigidBody::btRigidBodyConstructionInfo StartInfo(btScalar mass, btCollisionShape* shape, const btVector3& inertia,
                                                   const btTransform& start) {
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = start;
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  info.m_linearDamping = 0;  // drag is the component's own, applied before each step
  info.m_angularDamping = 0;
  return info;
}

// A kinematic body is moved by code and never falls asleep.
void MakeKinematic(btRigidBody& r) {
  r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  r.setActivationState(DISABLE_DEACTIVATION);
}

// Makes the object in place a new btRigidBody from `info`, keeping only what the Bullet world
// holds of it: its broadphase proxy, its slot in the world's list of objects, its island and
// companion ids, and the user pointer back to its proxy. Every other field is as a new body's,
// whatever the object went through and whatever fields a Bullet version adds.
void Renew(btRigidBody& r, const btRigidBody::btRigidBodyConstructionInfo& info) {
  btBroadphaseProxy* handle = r.getBroadphaseHandle();
  const int slot = r.getWorldArrayIndex();
  const int island = r.getIslandTag();
  const int companion = r.getCompanionId();
  void* user = r.getUserPointer();
  r.~btRigidBody();
  btRigidBody* fresh = new (&r) btRigidBody(info);
  fresh->setBroadphaseHandle(handle);
  fresh->setWorldArrayIndex(slot);
  fresh->setIslandTag(island);
  fresh->setCompanionId(companion);
  fresh->setUserPointer(user);
}

}  // namespace

void WorldImpl::ListAsMoving(btRigidBody& r) {
  // Taking the object out of the world and adding it again would list it as addRigidBody does,
  // but give it a new broadphase proxy and move it to the end of the world's list, changing the
  // order the world steps and pairs bodies in.
  btAlignedObjectArray<btRigidBody*>& moving = world.getNonStaticRigidBodies();
  const bool listed = moving.findLinearSearch(&r) != moving.size();
  if (r.isStaticObject() && listed) moving.remove(&r);
  if (!r.isStaticObject() && !listed) moving.push_back(&r);
}

void WorldImpl::MarkBody(Rigidbody& b) {
  TearDownBody(b, true);
  if (!b.dirty_) {
    b.dirty_ = true;
    dirtyBodies.emplace_back(&b);
  }
}

void WorldImpl::BodyEnabled(Rigidbody& b) {
  MarkBody(b);
  // Colliders below may now belong to this body instead of a parent body or none.
  b.object().GetComponentsInChildren(collidersScratch);
  for (Collider* c : collidersScratch)
    if (c->world_ == &owner) MarkCollider(*c);
  collidersScratch.clear();
}

void WorldImpl::BodyDisabled(Rigidbody& b, bool park) {
  TearDownBody(b, park);
  if (b.spare_) Still(*b.spare_);  // parked until the body is switched on again
  b.dirty_ = false;
  std::vector<Collider*>& attached = collidersScratch;
  attached.assign(b.solids_.begin(), b.solids_.end());
  attached.insert(attached.end(), b.triggers_.begin(), b.triggers_.end());
  b.solids_.clear();
  b.triggers_.clear();
  for (Collider* c : attached) MarkCollider(*c);
  attached.clear();
}

void WorldImpl::DropParked(Rigidbody& b) {
  Recycle(b.spare_);
  b.spare_ = nullptr;
}

void WorldImpl::TearDownBody(Rigidbody& b, bool keep) {
  if (Proxy* p = b.proxy_) {
    btRigidBody* r = p->rigid();
    b.velocity_ = ToGlm(r->getLinearVelocity());
    b.angularVelocity_ = ToGlm(r->getAngularVelocity());
    for (Collider* c : b.solids_) {
      c->proxy_ = nullptr;
      c->childIndex_ = -1;
    }
    b.proxy_ = nullptr;
    --bodies;
    // Parked: no pairs, no shape of a collider (which may go away before the next flush).
    Regroup(*p, 0);
    r->setCollisionShape(&emptyShape);
    p->compound.reset();
    p->single = nullptr;
    p->children.clear();
    p->kind = Proxy::Kind::Parked;
    b.spare_ = p;
  }
  if (!keep && b.spare_) {
    Recycle(b.spare_);
    b.spare_ = nullptr;
  }
}

void WorldImpl::Still(Proxy& p) {
  btRigidBody& r = *p.rigid();
  Renew(r, StartInfo(0, &emptyShape, btVector3(0, 0, 0), r.getWorldTransform()));
  ListAsMoving(r);
  // As the Bullet world leaves a static body it is given: its bounds are not refreshed.
  r.setActivationState(ISLAND_SLEEPING);
}

void WorldImpl::Recycle(Proxy* p) {
  if (!p) return;
  if (pooled.size() >= kPooledBodies) {
    DestroyProxy(p);
    return;
  }
  Still(*p);
  p->body = nullptr;
  pooled.push_back(p);
}

Proxy* WorldImpl::TakeObject(Rigidbody& b) {
  Proxy* p = b.spare_;
  b.spare_ = nullptr;
  if (!p && !pooled.empty()) {
    p = pooled.back();
    pooled.pop_back();
  }
  return p;
}

btCollisionShape* WorldImpl::AssembleShape(Rigidbody& b, const btTransform& pivot, Proxy& p) {
  const btTransform pivotInv = pivot.inverse();
  const bool kinematic = b.isKinematic_;
  parts.clear();
  btVector3 com(0, 0, 0);
  btScalar totalVolume = 0;
  for (Collider* c : b.solids_) {
    EnsureShape(*c, kinematic && b.solids_.size() == 1);
    btTransform rel = pivotInv * ShapeWorld(*c);
    btVector3 lo, hi;
    c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 size = hi - lo;
    btScalar volume = std::max(btScalar(1e-9), size.x() * size.y() * size.z());
    parts.push_back({c, rel, volume});
    com += rel.getOrigin() * volume;
    totalVolume += volume;
  }
  if (totalVolume > 0) com /= totalVolume;

  p.local = btTransform::getIdentity();
  p.single = nullptr;
  p.children.clear();
  p.compound.reset();
  if (parts.empty()) return &emptyShape;
  const bool direct = parts.size() == 1 && std::fabs(parts[0].rel.getRotation().w()) > 1 - 1e-6f;
  if (direct) {
    p.single = parts[0].c;
    p.local = btTransform(btQuaternion::getIdentity(), parts[0].rel.getOrigin());
    return parts[0].c->shape_.get();
  }
  p.local = btTransform(btQuaternion::getIdentity(), com);
  const btTransform comInv = p.local.inverse();
  p.compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
  for (size_t i = 0; i < parts.size(); ++i) {
    p.compound->addChildShape(comInv * parts[i].rel, parts[i].c->shape_.get());
    p.children.push_back(parts[i].c);
    parts[i].c->childIndex_ = int(i);
  }
  return p.compound.get();
}

void WorldImpl::BuildBody(Rigidbody& b) {
  if (b.proxy_) TearDownBody(b, true);
  const Transform& t = b.transform();
  const glm::vec3 pos = t.position();
  const glm::quat rot = t.rotation();
  const btTransform pivot = Pose(pos, rot);
  const bool kinematic = b.isKinematic_;

  // The parked object of an earlier build, a pooled one, or a new one.
  std::unique_ptr<Proxy> made;
  Proxy* p = TakeObject(b);
  if (!p) {
    made = std::make_unique<Proxy>();
    p = made.get();
  }
  p->kind = Proxy::Kind::Body;
  p->body = &b;
  p->wasActive = true;
  p->moved = false;
  p->preVelocity = btVector3(0, 0, 0);
  btCollisionShape* shape = AssembleShape(b, pivot, *p);

  const btScalar mass = kinematic ? 0 : b.mass_;  // mass 0 marks it static to Bullet
  btVector3 inertia(0, 0, 0);
  if (!kinematic && !parts.empty()) shape->calculateLocalInertia(mass, inertia);
  const btRigidBody::btRigidBodyConstructionInfo info = StartInfo(mass, shape, inertia, pivot * p->local);
  const int group = parts.empty() ? 0 : (kinematic ? kKinematic : kDynamic);
  btRigidBody* r = nullptr;
  if (made) {
    p->object = std::make_unique<btRigidBody>(info);
    r = p->rigid();
    if (kinematic) MakeKinematic(*r);
    p->group = group;
  } else {
    r = p->rigid();
    Renew(*r, info);
    if (kinematic) MakeKinematic(*r);
    ListAsMoving(*r);
    Regroup(*p, group);
  }
  ApplyMaterial(*r, parts.empty() ? nullptr : parts[0].c);
  p->lastPos = pos;
  p->lastRot = rot;
  p->stamp = t.poseStamp();
  const bool reused = !made;
  Proxy& ref = reused ? *p : AddProxy(std::move(made));
  if (reused) FindPairs(ref);  // a new object finds its pairs as it enters the world
  for (auto& part : parts) part.c->proxy_ = &ref;
  b.proxy_ = &ref;
  ++bodies;
  ApplySettings(b);
  if (!kinematic) {
    r->setLinearVelocity(ToBt(b.velocity_) * r->getLinearFactor());
    r->setAngularVelocity(ToBt(b.angularVelocity_) * r->getAngularFactor());
  }
  b.prevPosition_ = b.curPosition_ = pos;
  b.prevRotation_ = b.curRotation_ = rot;
  b.posesKept_ = 1;
}

void WorldImpl::ApplySettings(Rigidbody& b) {
  Proxy* p = b.proxy_;
  if (!p) return;
  btRigidBody* r = p->rigid();
  if (b.useGravity_ && !b.isKinematic_) {
    r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(world.getGravity());
  } else {
    r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->setGravity(btVector3(0, 0, 0));
  }
  btVector3 factor(b.freezeX_ ? 0 : 1, b.freezeY_ ? 0 : 1, b.freezeZ_ ? 0 : 1);
  r->setAngularFactor(factor);
  r->setAngularVelocity(r->getAngularVelocity() * factor);
  if (b.continuous_ && p->group != 0) {
    btVector3 lo, hi;
    r->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * btScalar(0.5);
    btScalar smallest = std::max(btScalar(1e-3), std::min(half.x(), std::min(half.y(), half.z())));
    r->setCcdMotionThreshold(smallest * btScalar(0.5));
    r->setCcdSweptSphereRadius(smallest * btScalar(0.8));
  } else {
    r->setCcdMotionThreshold(0);
    r->setCcdSweptSphereRadius(0);
  }
  if (!b.isKinematic_) r->activate(true);
}

}  // namespace eng::physics_detail
