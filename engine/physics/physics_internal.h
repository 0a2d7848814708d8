#pragma once
// Internal to engine/physics: the Bullet side of the world. Not for use outside the module.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"

namespace eng::physics_detail {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform Pose(glm::vec3 p, glm::quat q) { return btTransform(ToBt(q), ToBt(p)); }

// Broadphase groups; MaskOf gives what each group meets.
enum Group : int {
  kStatic = 1,         // solid collider without a body
  kKinematic = 2,      // kinematic body's solid colliders
  kDynamic = 4,        // dynamic body's solid colliders
  kTriggerStatic = 8,  // trigger without a body
  kTriggerBody = 16,   // trigger moving with a body
};
int MaskOf(int group);

// One Bullet collision object and what it stands for.
struct Proxy {
  enum class Kind : uint8_t { Static, Body, Trigger };
  Kind kind = Kind::Static;
  int group = 0;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kind::Body
  std::unique_ptr<btCompoundShape> compound;  // bodies with several shapes or turned shapes
  std::unique_ptr<btCollisionShape> empty;    // bodies without solid colliders
  Rigidbody* body = nullptr;  // Body: the body; Trigger: the body it follows, or null
  Collider* single = nullptr;  // the one collider, unless compound
  std::vector<Collider*> children;  // compound child order
  // Body: the centre-of-mass frame in the body object's frame. Static and Trigger: the shape's
  // frame in the frame of the object it follows (its own object, or its body's object).
  btTransform local = btTransform::getIdentity();
  glm::vec3 lastPos{0};  // the followed object's pose as last synchronised
  glm::quat lastRot{1, 0, 0, 0};
  size_t index = 0;        // in WorldImpl::proxies
  bool wasActive = true;   // Body: active at the previous write-back
  bool moved = false;      // Body: moved by MovePosition/MoveRotation in this step
  btVector3 preVelocity{0, 0, 0};  // Body: linear velocity when the step began

  Collider* ColliderAt(int child) const {
    if (compound) return child >= 0 && size_t(child) < children.size() ? children[size_t(child)] : nullptr;
    return single;
  }
  btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
};

// Accepts a broadphase pair when the groups meet and the two objects are not parts of one body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  // ---- membership ----
  void MarkCollider(Collider& c);  // takes it out now, back in at the next flush
  void RemoveCollider(Collider& c);
  void MarkBody(Rigidbody& b);  // rebuilds it at the next flush
  void BodyEnabled(Rigidbody& b);
  void BodyDisabled(Rigidbody& b);
  void Flush();
  void TakeIn(Collider& c);
  void BuildBody(Rigidbody& b);
  void TearDownBody(Rigidbody& b);  // keeps the motion in the component
  Proxy& AddProxy(std::unique_ptr<Proxy> p);
  void DestroyProxy(Proxy* p);
  void EnsureShape(Collider& c, bool allowMesh);
  void ApplySettings(Rigidbody& b);  // gravity, frozen axes, swept detection
  bool Live(const Component& c) const;
  Rigidbody* FindBody(const Collider& c) const;
  // The frame of a collider's shape in world space at its object's current pose.
  static btTransform ShapeWorld(const Collider& c);

  // ---- stepping ----
  void Sync();
  void FollowBodies();  // puts triggers that move with a body at the body's pose
  void WakeBodiesIn(const btVector3& lo, const btVector3& hi);
  void ApplyMoves(float dt);
  void WriteBack();
  void GatherContacts();
  void Deliver();
  struct Event;
  void DeliverSide(const Event& e, bool sideA);
  glm::vec3 BodyVelocity(Rigidbody* b) const;
  // Whether reports for this collider can reach a component other than physics ones.
  static bool Listens(Collider& c);

  // ---- queries ----
  bool Accept(const Collider* c, const QueryFilter& f) const;
  int Overlap(btCollisionShape& shape, const btTransform& pose, std::vector<Collider*>& out,
              const QueryFilter& f);
  static uint64_t SerialOf(const Collider& c);

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<std::unique_ptr<Proxy>> proxies;
  std::vector<Ref<Collider>> dirtyColliders;
  std::vector<Ref<Rigidbody>> dirtyBodies;
  uint64_t nextSerial = 1;
  uint64_t steps = 0;
  int colliders = 0;
  int bodies = 0;

  // ---- contacts ----
  struct Pair {
    uint64_t lo = 0, hi = 0;  // serials, lo < hi
    Ref<Collider> a, b;       // the colliders with serials lo and hi
    bool trigger = false;
    bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  };
  struct PointGroup {
    Pair pair;
    Collider* a = nullptr;  // pair.a and pair.b, as raw pointers while gathering
    Collider* b = nullptr;
    uint32_t first = 0, count = 0;  // in rawPoints
    bool operator<(const PointGroup& o) const { return pair < o.pair || (!(o.pair < pair) && first < o.first); }
  };
  enum class Kind : uint8_t { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    bool trigger;
    bool toA = true, toB = true;  // sides with components that may want the report
    Ref<Collider> a, b;  // a entered the world first
    Ref<Rigidbody> bodyA, bodyB;
    glm::vec3 velocityA{0}, velocityB{0};
    uint32_t first = 0, count = 0;  // in points; normals point out of b toward a
  };
  std::vector<PointGroup> groups;
  std::vector<ContactPoint> rawPoints;
  std::vector<ContactPoint> points;
  std::vector<Pair> previous, current;
  std::vector<Event> events;
  std::vector<Ref<Component>> receivers;
  Collision scratch;
};

}  // namespace eng::physics_detail
