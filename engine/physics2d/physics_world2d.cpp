/*
 * Runs the 2D physics on a Box2D world and keeps it in step with the components and transforms of
 * the engine. Changes to colliders and bodies only mark them dirty; Flush later rebuilds the Box2D
 * bodies, colliders first because taking one in can mark its body. A step then reads poses set by
 * code, applies requested moves, steps Box2D, writes poses back, and gathers and delivers contact
 * reports. Components and the implementation point at each other through proxies, so each path
 * that drops a Box2D body must also clear those pointers.
 */
#include "engine/physics2d/physics_world2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/physics/contact_reports.h"

namespace eng {
namespace physics2d_detail {

namespace {

constexpr float kMinSize = 1e-3f;
constexpr float kPi = 3.14159265358979f;

b2Vec2 ToB2(glm::vec2 v) { return {v.x, v.y}; }
glm::vec2 ToGlm(const b2Vec2& v) { return {v.x, v.y}; }
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// Gives a length that a shape can be built from: -2 becomes 2, 0 becomes 0.001, and NaN or
// infinity becomes the fallback.
float SafeLength(float v, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::max(kMinSize, std::fabs(v));
}
// The turn about z of a rotation: the angle of its x axis in the x-y plane (radians).
float AngleOf(glm::quat q) {
  glm::vec3 x = q * glm::vec3(1, 0, 0);
  // The x axis points along z here, so it has no direction in the plane; 0 is used instead of an
  // angle made of rounding noise.
  if (std::fabs(x.x) < 1e-9f && std::fabs(x.y) < 1e-9f) return 0;
  return std::atan2(x.y, x.x);
}
glm::vec2 Rotate(glm::vec2 v, float a) {
  float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
// Brings an angle into -pi up to, but not including, pi. For 270 degrees, adding 180 gives 450,
// the remainder by 360 is 90, and taking 180 off gives -90. fmod keeps the sign of its input,
// hence the correction for negative remainders.
float WrapAngle(float a) {
  a = std::fmod(a + kPi, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a - kPi;
}
float Friction(const Collider2D& c) { return c.material() ? c.material()->friction : 0.6f; }
float Bounce(const Collider2D& c) { return c.material() ? c.material()->bounciness : 0.f; }

// MakeFixture stores the collider's address in the fixture's user data; this is the way back from
// a Box2D callback or contact to the component.
Collider2D* ColliderOf(b2Fixture* f) {
  return f ? reinterpret_cast<Collider2D*>(f->GetUserData().pointer) : nullptr;
}

template <class T>
bool Erase(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

}  // namespace

// Ties one Box2D body to what drives it: a Rigidbody2D with all its colliders, or a single
// collider without a body. Either rb or single is set, never both.
struct Proxy2D {
  enum class Kind : uint8_t { Static, Body };
  Kind kind = Kind::Static;
  b2Body* body = nullptr;
  Rigidbody2D* rb = nullptr;     // Body
  Collider2D* single = nullptr;  // Static
  glm::vec3 lastPos{0};
  glm::quat lastRot{1, 0, 0, 0};
  uint64_t stamp = 0;  // the Transform::poseStamp() at which lastPos and lastRot were read
  // Own position in World2DImpl::proxies, kept up to date by DestroyProxy so that removal needs no
  // search.
  size_t index = 0;
  // Awake state after the previous step; it lets WriteBack store the final pose in the step in
  // which the body falls asleep.
  bool wasAwake = true;
  bool moved = false;
  // Set while a kinematic sweep is under way; WriteBack then places the body exactly at moveTarget
  // and moveAngle.
  bool kinematicMove = false;
  glm::vec2 moveTarget{0};
  float moveAngle = 0;
  // Velocity just before the Box2D step. Contact reports use it because the solver has already
  // changed a dynamic body's velocity by the time they are made.
  glm::vec2 preVelocity{0};
};

// Two touching surfaces use the average friction and the larger bounciness, as in 3D.
struct MaterialMixer : b2ContactListener {
  // Box2D calls this when two fixtures start to touch, before it solves the contact, so the mixed
  // values count from the first step. Frictions 0.2 and 0.6 give 0.4; bounciness 0 and 0.5 gives
  // 0.5.
  void BeginContact(b2Contact* contact) override {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    contact->SetFriction((Friction(*a) + Friction(*b)) * 0.5f);
    contact->SetRestitution(std::max(Bounce(*a), Bounce(*b)));
  }
};

struct World2DImpl {
  explicit World2DImpl(PhysicsWorld2D& o) : owner(o) { world.SetContactListener(&mixer); }
  ~World2DImpl();

  // Enabled and still belonging to this world; Flush checks this because a component may have
  // changed since it was marked.
  bool Live(const Collider2D& c) const { return c.world_ == &owner && c.isActiveAndEnabled(); }
  bool Live(const Rigidbody2D& b) const { return b.world_ == &owner && b.isActiveAndEnabled(); }
  Rigidbody2D* FindBody(const Collider2D& c) const;
  void MarkCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  void MarkBody(Rigidbody2D& b);
  void TearDownBody(Rigidbody2D& b);
  void BodyEnabled(Rigidbody2D& b);
  void BodyDisabled(Rigidbody2D& b);
  void Flush();
  void TakeIn(Collider2D& c);
  void BuildBody(Rigidbody2D& b);
  b2Fixture* MakeFixture(b2Body& body, Collider2D& c, glm::vec2 at, float angle);
  Proxy2D& AddProxy(std::unique_ptr<Proxy2D> p);
  void DestroyProxy(Proxy2D* p);
  void ApplyMass(Rigidbody2D& b);

  void Sync();
  void ApplyMoves(float dt);
  void WriteBack();
  void GatherContacts();
  bool Accept(const Collider2D* c, const QueryFilter& f) const;
  static uint64_t SerialOf(const Collider2D& c) { return c.serial_; }

  PhysicsWorld2D& owner;
  b2World world{b2Vec2(0, -9.81f)};
  MaterialMixer mixer;
  // Held by pointer, so the Proxy2D addresses kept in components stay valid when the vector grows
  // or is reordered.
  std::vector<std::unique_ptr<Proxy2D>> proxies;
  std::vector<Ref<Collider2D>> dirtyColliders;
  std::vector<Ref<Rigidbody2D>> dirtyBodies;
  // Starts at 1 because serial 0 means "not in the world". A collider gets a new number each time
  // it is taken in, and numbers are not reused.
  uint64_t nextSerial = 1;
  int colliders = 0;
  int bodies = 0;

  // Tells the shared ContactReports template which 2D types, hook masks and hook calls to use.
  struct Sides {
    using Collider = Collider2D;
    using Body = Rigidbody2D;
    using Point = ContactPoint2D;
    using Report = Collision2D;
    using Velocity = glm::vec2;
    static constexpr uint16_t kTrigger = kTriggerHooks2D, kCollision = kCollisionHooks2D;
    static uint64_t Serial(const Collider2D& c) { return c.serial_; }
    static Rigidbody2D* BodyOf(const Collider2D& c) { return c.attached_; }
    static void Send(Component& to, physics_detail::ContactKind kind, Collider2D& other);
    static void Send(Component& to, physics_detail::ContactKind kind, const Collision2D& report);
  };
  physics_detail::ContactReports<Sides> contacts;
};

// Components may outlive the world, so their pointers to it are cleared; their own OnDisable or
// destructor then finds world_ null and leaves the freed world alone. The dirty lists are walked
// too, since a component waiting for a flush may have no proxy.
World2DImpl::~World2DImpl() {
  auto forget = [](Collider2D* c) {
    c->world_ = nullptr;
    c->proxy_ = nullptr;
    c->fixture_ = nullptr;
    c->attached_ = nullptr;
    c->serial_ = 0;
    c->dirty_ = false;
  };
  auto forgetBody = [&](Rigidbody2D* b) {
    for (Collider2D* c : b->colliders_) forget(c);
    b->colliders_.clear();
    b->world_ = nullptr;
    b->proxy_ = nullptr;
    b->dirty_ = false;
  };
  for (auto& r : dirtyColliders)
    if (Collider2D* c = r.get()) forget(c);
  for (auto& r : dirtyBodies)
    if (Rigidbody2D* b = r.get()) forgetBody(b);
  for (auto& p : proxies) {
    if (p->rb) forgetBody(p->rb);
    if (p->single) forget(p->single);
  }
  proxies.clear();  // the b2World frees its bodies itself
}

// Looks on the collider's own object first and then up through the parents. A disabled body is
// passed over, so a collider can belong to a body further up.
Rigidbody2D* World2DImpl::FindBody(const Collider2D& c) const {
  for (Object* o = &c.object(); o; o = o->parent())
    if (auto* b = o->GetComponent<Rigidbody2D>(); b && Live(*b)) return b;
  return nullptr;
}

Proxy2D& World2DImpl::AddProxy(std::unique_ptr<Proxy2D> p) {
  p->index = proxies.size();
  proxies.push_back(std::move(p));
  return *proxies.back();
}

void World2DImpl::DestroyProxy(Proxy2D* p) {
  if (!p) return;
  // Box2D frees the body's fixtures along with it, so callers clear or replace the fixture_
  // pointers that led to them.
  world.DestroyBody(p->body);
  size_t i = p->index;
  // The last proxy fills the gap: with five proxies, removing index 1 moves index 4 into slot 1.
  // The order of proxies therefore carries no meaning.
  if (i + 1 != proxies.size()) {
    std::swap(proxies[i], proxies.back());
    proxies[i]->index = i;
  }
  proxies.pop_back();
}

// Takes the collider out at once and queues it for Flush. It may be queued several times; dirty_
// is cleared when the first entry is handled, so the others are skipped.
void World2DImpl::MarkCollider(Collider2D& c) {
  RemoveCollider(c);
  c.dirty_ = true;
  dirtyColliders.emplace_back(&c);
}

void World2DImpl::RemoveCollider(Collider2D& c) {
  c.dirty_ = false;
  if (!c.serial_) return;
  Rigidbody2D* b = c.attached_;
  // A static collider owns its proxy, so the proxy goes with it. A body's proxy is shared with
  // other colliders and is handled through MarkBody below.
  if (c.proxy_ && c.proxy_->kind == Proxy2D::Kind::Static) DestroyProxy(c.proxy_);
  c.proxy_ = nullptr;
  c.fixture_ = nullptr;
  c.attached_ = nullptr;
  c.serial_ = 0;
  --colliders;
  // The collider leaves the list before the body is torn down, so the rebuild makes no fixture for
  // it. When BodyDisabled has already emptied the list, Erase returns false and the body is not
  // marked again.
  if (b && Erase(b->colliders_, &c)) MarkBody(*b);
}

void World2DImpl::MarkBody(Rigidbody2D& b) {
  TearDownBody(b);
  if (!b.dirty_) {
    b.dirty_ = true;
    dirtyBodies.emplace_back(&b);
  }
}

void World2DImpl::TearDownBody(Rigidbody2D& b) {
  Proxy2D* p = b.proxy_;
  if (!p) return;
  // The velocities are saved so that BuildBody can start the new Box2D body with them; changing a
  // collider does not stop a moving body.
  b.velocity_ = ToGlm(p->body->GetLinearVelocity());
  b.angularVelocity_ = p->body->GetAngularVelocity();
  // SetKinematic changes the flag before it marks the body, so a body that turns kinematic loses
  // its velocity here.
  if (b.isKinematic_) b.velocity_ = glm::vec2(0), b.angularVelocity_ = 0;
  for (Collider2D* c : b.colliders_) {
    c->proxy_ = nullptr;
    c->fixture_ = nullptr;
  }
  b.proxy_ = nullptr;
  DestroyProxy(p);
  --bodies;
}

// Colliders below may so far be static or belong to a body higher up. Marking them all makes
// TakeIn look for their nearest body again.
void World2DImpl::BodyEnabled(Rigidbody2D& b) {
  MarkBody(b);
  for (Collider2D* c : b.object().GetComponentsInChildren<Collider2D>())
    if (c->world_ == &owner) MarkCollider(*c);
}

void World2DImpl::BodyDisabled(Rigidbody2D& b) {
  TearDownBody(b);
  b.dirty_ = false;
  std::vector<Collider2D*> attached;
  // The list is emptied first, so that RemoveCollider, called by MarkCollider, does not find the
  // collider in it and queue this body for a rebuild. At the next flush the colliders join another
  // body or become static.
  attached.swap(b.colliders_);
  for (Collider2D* c : attached) MarkCollider(*c);
}

void World2DImpl::Flush() {
  if (dirtyColliders.empty() && dirtyBodies.empty()) return;
  // Goes by index and rereads the size, so entries added to the list while it is handled are still
  // reached.
  for (size_t i = 0; i < dirtyColliders.size(); ++i) {
    Collider2D* c = dirtyColliders[i].get();
    if (!c || !c->dirty_) continue;
    c->dirty_ = false;
    TakeIn(*c);
  }
  dirtyColliders.clear();
  // Comes after the colliders because TakeIn fills colliders_ and marks the body. A body that
  // gained five colliders is then built once, with all five.
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    Rigidbody2D* b = dirtyBodies[i].get();
    if (!b || !b->dirty_) continue;
    b->dirty_ = false;
    if (Live(*b)) BuildBody(*b);
  }
  dirtyBodies.clear();
}

// The position and angle are in the frame of the Box2D body. Returns null for a collider that is
// neither a circle nor a box.
b2Fixture* World2DImpl::MakeFixture(b2Body& body, Collider2D& c, glm::vec2 at, float angle) {
  glm::vec3 s3 = c.transform().lossyScale();
  glm::vec2 scale{SafeLength(s3.x, 1), SafeLength(s3.y, 1)};
  b2FixtureDef fd;
  // Only sets how mass is spread between the shapes; ApplyMass replaces the total for dynamic
  // bodies.
  fd.density = 1;
  fd.friction = Friction(c);
  fd.restitution = Bounce(c);
  fd.isSensor = c.isTrigger_;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // Both shapes are declared out here because fd.shape points to one of them until CreateFixture
  // has copied it.
  b2CircleShape circle;
  b2PolygonShape box;
  if (auto* cc = dynamic_cast<CircleCollider2D*>(&c)) {
    circle.m_p = ToB2(at);
    // Radius 0.5 under scale (2, 3) gives 1.5; a circle cannot be stretched into an ellipse.
    circle.m_radius = SafeLength(cc->radius_ * std::max(scale.x, scale.y), 0.5f);
    fd.shape = &circle;
  } else if (auto* bc = dynamic_cast<BoxCollider2D*>(&c)) {
    // Box2D takes half extents: size 2 under scale 3 gives 3.
    float hx = SafeLength(bc->size_.x * scale.x, 1) * 0.5f;
    float hy = SafeLength(bc->size_.y * scale.y, 1) * 0.5f;
    box.SetAsBox(hx, hy, ToB2(at), angle);
    fd.shape = &box;
  } else {
    return nullptr;
  }
  return body.CreateFixture(&fd);
}

void World2DImpl::TakeIn(Collider2D& c) {
  if (c.serial_) RemoveCollider(c);
  if (!Live(c)) return;
  Rigidbody2D* b = FindBody(c);
  c.attached_ = b;
  c.serial_ = nextSerial++;
  ++colliders;
  // With a body, the fixture is made later in BuildBody. MarkBody tears down any current Box2D
  // body, so the colliders of one body are always built together.
  if (b) {
    b->colliders_.push_back(&c);
    MarkBody(*b);
    return;
  }
  auto p = std::make_unique<Proxy2D>();
  p->kind = Proxy2D::Kind::Static;
  p->single = &c;
  const Transform& t = c.transform();
  p->lastPos = t.position();
  p->lastRot = t.rotation();
  p->stamp = t.poseStamp();
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position = b2Vec2(p->lastPos.x, p->lastPos.y);
  def.angle = AngleOf(p->lastRot);
  def.userData.pointer = reinterpret_cast<uintptr_t>(p.get());
  p->body = world.CreateBody(&def);
  glm::vec3 s = t.lossyScale();
  // The Box2D body already has the collider's pose, so the fixture needs the scaled offset but no
  // angle. The scale keeps its sign here: a mirrored object mirrors the offset, while MakeFixture
  // uses the scale's absolute value for the size.
  c.fixture_ = MakeFixture(*p->body, c, c.offset_ * glm::vec2(s.x, s.y), 0);
  c.proxy_ = &AddProxy(std::move(p));
}

void World2DImpl::BuildBody(Rigidbody2D& b) {
  if (b.proxy_) TearDownBody(b);
  const Transform& t = b.transform();
  auto p = std::make_unique<Proxy2D>();
  p->kind = Proxy2D::Kind::Body;
  p->rb = &b;
  p->lastPos = t.position();
  p->lastRot = t.rotation();
  p->stamp = t.poseStamp();
  const glm::vec2 pos{p->lastPos.x, p->lastPos.y};
  const float angle = AngleOf(p->lastRot);
  b2BodyDef def;
  def.type = b.isKinematic_ ? b2_kinematicBody : b2_dynamicBody;
  def.position = ToB2(pos);
  def.angle = angle;
  def.gravityScale = b.gravityScale_;
  def.linearDamping = b.drag_;
  def.angularDamping = b.angularDrag_;
  def.fixedRotation = b.freezeRotation_;
  // A kinematic body starts at rest; it moves through MovePosition and MoveRotation.
  if (!b.isKinematic_) {
    def.linearVelocity = ToB2(b.velocity_);
    def.angularVelocity = b.angularVelocity_;
  }
  def.userData.pointer = reinterpret_cast<uintptr_t>(p.get());
  p->body = world.CreateBody(&def);
  for (Collider2D* c : b.colliders_) {
    const Transform& ct = c->transform();
    glm::vec3 cs = ct.lossyScale();
    glm::vec3 cp = ct.position();
    float ca = AngleOf(ct.rotation());
    // Finds the shape's centre in the world, then turns it into the body's frame below. For a body
    // at (2, 0) turned 90 degrees and a centre at (2, 3), the difference (0, 3) turned back by 90
    // degrees gives (3, 0).
    glm::vec2 centre = glm::vec2(cp.x, cp.y) + Rotate(c->offset_ * glm::vec2(cs.x, cs.y), ca);
    c->fixture_ = MakeFixture(*p->body, *c, Rotate(centre - pos, -angle), WrapAngle(ca - angle));
  }
  Proxy2D& ref = AddProxy(std::move(p));
  for (Collider2D* c : b.colliders_) c->proxy_ = &ref;
  b.proxy_ = &ref;
  ++bodies;
  // Must follow the fixtures, whose shapes give the inertia, and b.proxy_, without which ApplyMass
  // returns at once.
  ApplyMass(b);
}

// Box2D first works out mass and inertia from the shapes, then both are scaled to mass_. A 2 by 1
// box has mass 2 at density 1; with mass_ 6 its inertia is multiplied by 3.
void World2DImpl::ApplyMass(Rigidbody2D& b) {
  if (!b.proxy_ || b.isKinematic_) return;
  b2Body* body = b.proxy_->body;
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  // A body without colliders may have no mass yet, which would mean a division by zero.
  if (md.mass > 0) md.I *= b.mass_ / md.mass;
  md.mass = b.mass_;
  body->SetMassData(&md);
}

// Carries poses set by code into Box2D. The stamp cheaply skips untouched transforms; the
// comparison after it skips those set again to the same pose.
void World2DImpl::Sync() {
  for (auto& up : proxies) {
    Proxy2D& p = *up;
    const Transform& t = p.rb ? p.rb->transform() : p.single->transform();
    const uint64_t stamp = t.poseStamp();
    if (stamp == p.stamp) continue;  // not set since it was last read
    p.stamp = stamp;
    glm::vec3 pos = t.position();
    glm::quat rot = t.rotation();
    if (pos == p.lastPos && rot == p.lastRot) continue;
    // Places the body there directly, without sweeping through what lies between.
    p.body->SetTransform(b2Vec2(pos.x, pos.y), AngleOf(rot));
    if (p.rb) p.body->SetAwake(true);
    p.lastPos = pos;
    p.lastRot = rot;
  }
}

void World2DImpl::ApplyMoves(float dt) {
  for (auto& up : proxies) {
    Proxy2D& p = *up;
    if (!p.rb) continue;
    Rigidbody2D& b = *p.rb;
    if (b.moveRequested_ || b.rotateRequested_) {
      // A move may ask for a position, an angle or both; the part not asked for keeps its present
      // value.
      glm::vec2 pos = b.moveRequested_ ? b.movePosition_ : ToGlm(p.body->GetPosition());
      float angle = b.rotateRequested_ ? b.moveRotation_ * kPi / 180 : p.body->GetAngle();
      if (b.isKinematic_) {
        // Swept there over the step, so that what is in the way is pushed.
        p.body->SetLinearVelocity(ToB2((pos - ToGlm(p.body->GetPosition())) / dt));
        // Wrapped so that the body turns the short way: from 170 to -170 degrees is a turn of +20,
        // not -340.
        p.body->SetAngularVelocity(WrapAngle(angle - p.body->GetAngle()) / dt);
        p.kinematicMove = true;
        p.moveTarget = pos;
        p.moveAngle = angle;
      } else {
        p.body->SetTransform(ToB2(pos), angle);
        p.body->SetAwake(true);
      }
      b.moveRequested_ = b.rotateRequested_ = false;
      p.moved = true;
    }
    // Read after the moves, just before the Box2D step.
    p.preVelocity = ToGlm(p.body->GetLinearVelocity());
  }
}

void World2DImpl::WriteBack() {
  for (auto& up : proxies) {
    Proxy2D& p = *up;
    if (!p.rb) continue;
    Rigidbody2D& b = *p.rb;
    if (p.kinematicMove) {
      // Sets the exact target, so rounding in the sweep does not add up over many steps. The
      // velocities are then cleared, or the body would drift on in the next step.
      p.body->SetTransform(ToB2(p.moveTarget), p.moveAngle);
      p.body->SetLinearVelocity(b2Vec2(0, 0));
      p.body->SetAngularVelocity(0);
      p.kinematicMove = false;
    }
    const bool awake = p.body->IsAwake();
    // A body that was already asleep is skipped, and a kinematic one is written only after a move.
    if (p.moved || (!b.isKinematic_ && (awake || p.wasAwake))) {
      Transform& t = b.transform();
      glm::vec2 xy = ToGlm(p.body->GetPosition());
      t.SetPositionAndRotation({xy.x, xy.y, t.position().z},
                               glm::angleAxis(p.body->GetAngle(), glm::vec3(0, 0, 1)));
      // Recorded after the write, so that the next Sync does not take the simulation's own result
      // for a move made by code.
      p.lastPos = t.position();
      p.lastRot = t.rotation();
      p.stamp = t.poseStamp();
    }
    p.wasAwake = awake;
    p.moved = false;
  }
}

void World2DImpl::GatherContacts() {
  contacts.Begin();
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    // Box2D lists a contact as soon as the bounding boxes overlap; the shapes themselves may still
    // be apart.
    if (!c->IsTouching()) continue;
    Collider2D* ca = ColliderOf(c->GetFixtureA());
    Collider2D* cb = ColliderOf(c->GetFixtureB());
    if (!ca || !cb || !ca->serial_ || !cb->serial_) continue;
    const bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    if (!contacts.Touch(*ca, *cb, trigger)) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from A to B; out of B toward A is the reverse.
    const glm::vec2 n = -ToGlm(wm.normal);
    for (int i = 0; i < c->GetManifold()->pointCount; ++i) {
      ContactPoint2D p;
      p.point = ToGlm(wm.points[i]);
      p.normal = n;
      p.separation = wm.separations[i];
      contacts.AddPoint(p);
    }
  }
  contacts.Diff([](Rigidbody2D* b) {
    // A side without a body counts as standing still.
    if (!b || !b->proxy_) return glm::vec2(0);
    return b->isKinematic_ ? ToGlm(b->proxy_->body->GetLinearVelocity()) : b->proxy_->preVelocity;
  });
}

void World2DImpl::Sides::Send(Component& to, physics_detail::ContactKind kind, Collider2D& other) {
  using physics_detail::ContactKind;
  switch (kind) {
    case ContactKind::Enter: to.OnTriggerEnter2D(other); break;
    case ContactKind::Stay: to.OnTriggerStay2D(other); break;
    case ContactKind::Exit: to.OnTriggerExit2D(other); break;
  }
}

void World2DImpl::Sides::Send(Component& to, physics_detail::ContactKind kind, const Collision2D& report) {
  using physics_detail::ContactKind;
  switch (kind) {
    case ContactKind::Enter: to.OnCollisionEnter2D(report); break;
    case ContactKind::Stay: to.OnCollisionStay2D(report); break;
    case ContactKind::Exit: to.OnCollisionExit2D(report); break;
  }
}

// A collider waiting for a flush has serial 0 and is left out of query results.
bool World2DImpl::Accept(const Collider2D* c, const QueryFilter& f) const {
  return c && c->serial_ &&
         f.Admits(c->isTrigger_, c->object(), c->attached_ ? &c->attached_->object() : nullptr);
}

namespace {

struct CircleQuery : b2QueryCallback {
  CircleQuery(const World2DImpl& w, const QueryFilter& f, const b2CircleShape& s, std::vector<Collider2D*>& out)
      : w(w), f(f), shape(s), out(out) {}
  bool ReportFixture(b2Fixture* fixture) override {
    Collider2D* c = ColliderOf(fixture);
    // Returning true tells Box2D to go on with the search; false would end it.
    if (!w.Accept(c, f) || std::find(out.begin(), out.end(), c) != out.end()) return true;
    // Box2D's search goes by enlarged bounding boxes, so the real shapes are tested here. The
    // circle already holds its centre in world coordinates, hence the identity transform.
    if (b2TestOverlap(&shape, 0, fixture->GetShape(), 0, b2Transform(b2Vec2(0, 0), b2Rot(0)),
                      fixture->GetBody()->GetTransform()))
      out.push_back(c);
    return true;
  }
  const World2DImpl& w;
  const QueryFilter& f;
  const b2CircleShape& shape;
  std::vector<Collider2D*>& out;
};

}  // namespace

}  // namespace physics2d_detail

using namespace physics2d_detail;

// ---------------------------------------------------------------- components

Object& Collision2D::object() const { return rigidbody ? rigidbody->object() : collider->object(); }

Collider2D::~Collider2D() {
  // After OnDisable world_ is null and there is nothing left to do.
  if (world_) world_->impl_->RemoveCollider(*this);
}

void Collider2D::Reflect(TypeBuilder<Collider2D>& t) {
  t.Field("isTrigger", &Collider2D::isTrigger_);
  t.Field("material", &Collider2D::material_);
  t.Field("offset", &Collider2D::offset_);
}

// Only marks the collider; it enters the world at the next flush, when its parents and settings
// are looked up.
void Collider2D::OnEnable() {
  world_ = PhysicsWorld2D::Of(engine());
  if (world_) world_->impl_->MarkCollider(*this);
}

void Collider2D::OnDisable() {
  if (world_) world_->impl_->RemoveCollider(*this);
  world_ = nullptr;
}

void Collider2D::OnValidate() {
  if (!Finite(offset_)) offset_ = glm::vec2(0);
}

void Collider2D::Changed() {
  if (world_ && isActiveAndEnabled()) world_->impl_->MarkCollider(*this);
}

void Collider2D::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Changed();
}

void Collider2D::SetMaterial(std::shared_ptr<PhysicsMaterial> material) {
  material_ = std::move(material);
  // Friction and bounciness can change on a live fixture, so no rebuild is needed. Without a
  // fixture, MakeFixture reads the new material later.
  if (fixture_) {
    fixture_->SetFriction(Friction(*this));
    fixture_->SetRestitution(Bounce(*this));
  }
}

void Collider2D::SetOffset(glm::vec2 o) {
  if (!Finite(o) || o == offset_) return;
  offset_ = o;
  Changed();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // A waiting collider has no attached body yet; the flush finds it.
  if (world_ && dirty_) world_->impl_->Flush();
  return attached_;
}

void CircleCollider2D::Reflect(TypeBuilder<CircleCollider2D>& t) {
  t.Base<Collider2D>();
  t.Menu("Physics 2D/Circle Collider 2D");
  t.Field("radius", &CircleCollider2D::radius_);
}

void CircleCollider2D::SetRadius(float r) {
  if (!std::isfinite(r) || r == radius_) return;
  radius_ = r;
  Changed();
}

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) {
  t.Base<Collider2D>();
  t.Menu("Physics 2D/Box Collider 2D");
  t.Field("size", &BoxCollider2D::size_);
}

void BoxCollider2D::SetSize(glm::vec2 s) {
  if (!Finite(s) || s == size_) return;
  size_ = s;
  Changed();
}

Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->impl_->BodyDisabled(*this);
}

void Rigidbody2D::Reflect(TypeBuilder<Rigidbody2D>& t) {
  t.Menu("Physics 2D/Rigidbody 2D");
  t.Field("mass", &Rigidbody2D::mass_);
  t.Field("isKinematic", &Rigidbody2D::isKinematic_);
  t.Field("gravityScale", &Rigidbody2D::gravityScale_);
  t.Field("drag", &Rigidbody2D::drag_);
  t.Field("angularDrag", &Rigidbody2D::angularDrag_);
  t.Field("freezeRotation", &Rigidbody2D::freezeRotation_);
  t.Getter("velocity", [](const Rigidbody2D& b) { return b.velocity(); });
  t.Getter("angularVelocity", [](const Rigidbody2D& b) { return b.angularVelocity(); });
}

void Rigidbody2D::OnEnable() {
  world_ = PhysicsWorld2D::Of(engine());
  if (world_) world_->impl_->BodyEnabled(*this);
}

void Rigidbody2D::OnDisable() {
  if (world_) world_->impl_->BodyDisabled(*this);
  world_ = nullptr;
}

void Rigidbody2D::OnValidate() {
  if (!std::isfinite(mass_) || mass_ <= 0) {
    Log::Warning(Format("Rigidbody2D on \"{0}\": mass must be above 0; 1 is used", object().path()));
    mass_ = 1;
  }
  mass_ = std::clamp(mass_, 1e-7f, 1e9f);
  if (!std::isfinite(gravityScale_)) gravityScale_ = 1;
  if (!std::isfinite(drag_) || drag_ < 0) drag_ = 0;
  if (!std::isfinite(angularDrag_) || angularDrag_ < 0) angularDrag_ = 0;
}

// Makes sure that pending changes are built before proxy_ is used. Returns false when the body is
// not in a world or not enabled; callers then fall back on the stored members or do nothing.
bool Rigidbody2D::Ensure() const {
  if (!world_) return false;
  if (dirty_ || !proxy_) world_->impl_->Flush();
  return proxy_ != nullptr;
}

void Rigidbody2D::SettingsChanged() {
  if (world_ && isActiveAndEnabled()) world_->impl_->MarkBody(*this);
}

void Rigidbody2D::SetMass(float m) {
  if (std::isnan(m)) return;
  // Infinity becomes 1e9, and zero or a negative value becomes 1e-7.
  mass_ = std::clamp(m, 1e-7f, 1e9f);
  if (proxy_) world_->impl_->ApplyMass(*this);
}

void Rigidbody2D::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  SettingsChanged();
}

void Rigidbody2D::SetGravityScale(float s) {
  if (!std::isfinite(s)) return;
  gravityScale_ = s;
  if (proxy_) {
    proxy_->body->SetGravityScale(s);
    proxy_->body->SetAwake(true);
  }
}

void Rigidbody2D::SetDrag(float d) {
  // An unusable value turns into 0 here, unlike in SetGravityScale, which keeps the old one.
  drag_ = std::isfinite(d) && d > 0 ? d : 0;
  if (proxy_) proxy_->body->SetLinearDamping(drag_);
}

void Rigidbody2D::SetAngularDrag(float d) {
  angularDrag_ = std::isfinite(d) && d > 0 ? d : 0;
  if (proxy_) proxy_->body->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (proxy_) {
    proxy_->body->SetFixedRotation(freeze);
    // Box2D recomputes the mass from the shapes when fixed rotation changes, so mass_ has to be
    // applied again.
    if (!isKinematic_) world_->impl_->ApplyMass(*this);
  }
}

glm::vec2 Rigidbody2D::velocity() const {
  if (Ensure()) return ToGlm(proxy_->body->GetLinearVelocity());
  return velocity_;
}

void Rigidbody2D::SetVelocity(glm::vec2 v) {
  if (!Finite(v)) return;
  // Stored before Ensure, so a body that is not in the world yet starts with this velocity when it
  // is built.
  velocity_ = v;
  if (!Ensure() || isKinematic_) return;
  proxy_->body->SetLinearVelocity(ToB2(v));
  proxy_->body->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
  if (Ensure()) return proxy_->body->GetAngularVelocity();
  return angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float w) {
  if (!std::isfinite(w)) return;
  angularVelocity_ = w;
  if (!Ensure() || isKinematic_) return;
  proxy_->body->SetAngularVelocity(w);
  proxy_->body->SetAwake(true);
}

glm::vec2 Rigidbody2D::position() const {
  if (Ensure()) return ToGlm(proxy_->body->GetPosition());
  glm::vec3 p = transform().position();
  return {p.x, p.y};
}

// While the body is in the world the angle is not wrapped, so a spinning body can report more than
// 360 degrees.
float Rigidbody2D::rotation() const {
  float a = Ensure() ? proxy_->body->GetAngle() : AngleOf(transform().rotation());
  return a * 180 / kPi;
}

void Rigidbody2D::AddForce(glm::vec2 f, ForceMode2D mode) {
  if (!Finite(f) || isKinematic_) return;
  if (!Ensure()) {
    // Without a Box2D body an impulse is added to the stored velocity: 6 on mass 2 adds 3. A Force
    // is dropped, since it would need a step to act over.
    if (mode == ForceMode2D::Impulse) velocity_ += f / mass_;
    return;
  }
  b2Body* b = proxy_->body;
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(ToB2(f), true);
  else if (mode == ForceMode2D::Force) b->ApplyForceToCenter(ToB2(f), true);
}

void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
  if (!std::isfinite(t) || isKinematic_ || !Ensure()) return;
  b2Body* b = proxy_->body;
  if (mode == ForceMode2D::Impulse) b->ApplyAngularImpulse(t, true);
  else if (mode == ForceMode2D::Force) b->ApplyTorque(t, true);
}

// Only records the request; ApplyMoves carries it out at the next step. Of several calls before
// that step, the last one counts.
void Rigidbody2D::MovePosition(glm::vec2 p) {
  if (!Finite(p)) return;
  movePosition_ = p;
  moveRequested_ = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!std::isfinite(degrees)) return;
  moveRotation_ = degrees;
  rotateRequested_ = true;
}

bool Rigidbody2D::IsSleeping() const { return Ensure() && !isKinematic_ && !proxy_->body->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (Ensure()) proxy_->body->SetAwake(true);
}

// ---------------------------------------------------------------- world

PhysicsWorld2D::PhysicsWorld2D() : impl_(std::make_unique<World2DImpl>(*this)) {}
// Defined here because the unique_ptr needs the complete World2DImpl to delete it.
PhysicsWorld2D::~PhysicsWorld2D() = default;

glm::vec2 PhysicsWorld2D::gravity() const { return ToGlm(impl_->world.GetGravity()); }

void PhysicsWorld2D::SetGravity(glm::vec2 g) {
  if (!Finite(g)) return;
  impl_->world.SetGravity(ToB2(g));
  // Sleeping bodies would otherwise stay where they are despite the new gravity.
  for (auto& p : impl_->proxies)
    if (p->rb) p->body->SetAwake(true);
}

void PhysicsWorld2D::PhysicsStep(float dt) {
  // Written as !(dt > 0) so that NaN is refused too; ApplyMoves divides by dt.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  World2DImpl& w = *impl_;
  w.Flush();
  w.Sync();
  // Comes after Sync, because a sweep is measured from the body's current position.
  w.ApplyMoves(dt);
  // Box2D's counts of velocity and position iterations: more is stiffer and slower.
  w.world.Step(dt, 8, 3);
  w.WriteBack();
  w.GatherContacts();
  // Hooks run last, when Box2D is no longer stepping. They may then disable or remove components,
  // which destroys Box2D bodies; Box2D does not allow that during a step.
  w.contacts.Deliver();
}

// Lets queries see poses set by code without waiting for a step.
void PhysicsWorld2D::SyncTransforms() {
  impl_->Flush();
  impl_->Sync();
}

int PhysicsWorld2D::OverlapCircle(glm::vec2 center, float radius, std::vector<Collider2D*>& out,
                                  const QueryFilter& filter) {
  // Cleared before the checks, so a refused query also leaves an empty list.
  out.clear();
  if (!Finite(center) || !std::isfinite(radius) || !(radius > 0)) return 0;
  // Brings in waiting colliders, but does not read moved transforms; call SyncTransforms first if
  // those matter.
  impl_->Flush();
  b2CircleShape circle;
  circle.m_p = ToB2(center);
  circle.m_radius = radius;
  b2AABB box;
  box.lowerBound = b2Vec2(center.x - radius, center.y - radius);
  box.upperBound = b2Vec2(center.x + radius, center.y + radius);
  CircleQuery q(*impl_, filter, circle, out);
  impl_->world.QueryAABB(&q, box);
  // Box2D's order depends on its search tree; sorting by serial gives the order in which the
  // colliders entered the world.
  std::sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) {
    return World2DImpl::SerialOf(*a) < World2DImpl::SerialOf(*b);
  });
  return static_cast<int>(out.size());
}

int PhysicsWorld2D::bodyCount() const { return impl_->bodies; }
// Colliders still waiting for a flush are not counted.
int PhysicsWorld2D::colliderCount() const { return impl_->colliders; }

}  // namespace eng
