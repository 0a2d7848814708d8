#pragma once
// Internal to engine/physics: the Bullet side of the world. Not for use outside the module.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/contact_reports.h"
#include "engine/physics/physics_world.h"

namespace eng::physics_detail {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform Pose(glm::vec3 p, glm::quat q) { return btTransform(ToBt(q), ToBt(p)); }

// Gives Bullet the physics module's heap (bullet_heap.cpp); done once, before any Bullet block.
void InstallBulletHeap();

// Broadphase groups; MaskOf gives what each group meets.
enum Group : int {
  kStatic = 1,         // solid collider without a body
  kKinematic = 2,      // kinematic body's solid colliders
  kDynamic = 4,        // dynamic body's solid colliders
  kTriggerStatic = 8,  // trigger without a body
  kTriggerBody = 16,   // trigger moving with a body
};
int MaskOf(int group);

// A collider's physics material on a Bullet object (friction 0.6, no bounce without one).
void ApplyMaterial(btCollisionObject& o, const Collider* c);

// One Bullet collision object and what it stands for. A body's object is kept while the body is
// rebuilt (its colliders or settings changed): Parked, with no shape and meeting nothing, it stays
// in the Bullet world until the next flush fills it in again, so a rebuild allocates nothing.
struct Proxy {
  enum class Kind : uint8_t { Static, Body, Trigger, Parked };
  Kind kind = Kind::Static;
  int group = 0;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kind::Body
  std::unique_ptr<btCompoundShape> compound;  // bodies with several shapes or turned shapes
  Rigidbody* body = nullptr;  // Body, Parked: the body; Trigger: the body it follows, or null
  Collider* single = nullptr;  // the one collider, unless compound
  std::vector<Collider*> children;  // compound child order
  // Body: the centre-of-mass frame in the body object's frame. Static and Trigger: the shape's
  // frame in the frame of the object it follows (its own object, or its body's object).
  btTransform local = btTransform::getIdentity();
  glm::vec3 lastPos{0};  // the followed object's pose as last synchronised
  glm::quat lastRot{1, 0, 0, 0};
  uint64_t stamp = 0;    // its Transform::poseStamp() when lastPos and lastRot were read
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

// Keeps room for the manifolds of a busy level from the start (contact queries make some too).
struct Dispatcher : btCollisionDispatcher {
  Dispatcher(btCollisionConfiguration* config, int room) : btCollisionDispatcher(config) {
    m_manifoldsPtr.reserve(room);
  }
};

// Keeps room for the bodies and contact rows of a busy level's step from the start.
struct Solver : btSequentialImpulseConstraintSolver {
  Solver(int bodies, int contacts) {
    m_tmpSolverBodyPool.reserve(bodies);
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_orderFrictionConstraintPool.reserve(contacts);
  }
};

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  // ---- membership ----
  void MarkCollider(Collider& c);  // takes it out now, back in at the next flush
  void RemoveCollider(Collider& c);
  void Flush();
  void TakeIn(Collider& c);
  // Keeps the proxy and puts its object in the Bullet world (Keep, then Enter).
  Proxy& AddProxy(std::unique_ptr<Proxy> p);
  Proxy& Keep(std::unique_ptr<Proxy> p);
  void Enter(Proxy& p);
  // Puts the objects of the colliders taken in by this flush (`entering`) into the Bullet world.
  // The broadphase's trees grow one leaf at a time, each leaf going down beside the nearest, so
  // colliders entering in the order of a row (a long road) would make a tree as deep as the row
  // and the build quadratic. A large batch therefore enters in a spread order: sorted along a
  // space-filling curve, then taken at bit-reversed positions, so every leaf finds a shallow
  // tree. A small batch (fewer than kSpreadFrom) enters in the order it was taken in.
  void EnterBroadphase();
  static constexpr size_t kSpreadFrom = 64;
  std::vector<Proxy*> entering;
  std::vector<std::pair<uint32_t, uint32_t>> spreadScratch;  // (curve key, index in entering)

  // ---- a body's life (body_life.cpp) ----
  // A body's Bullet object goes through these states; each step names what it leaves:
  //   Built   (BuildBody) the object carries the body's shape, mass, pose and settings, in the
  //           broadphase group of its kind (0 without solid colliders), listed as moving unless
  //           kinematic. A parked or pooled object taken for the build is renewed: made in place
  //           a new btRigidBody from the same construction info a new object gets (StartInfo),
  //           keeping only what the Bullet world holds of it (proxy, slot, island and companion
  //           ids, user pointer), so it starts exactly as a new one would, whatever it went
  //           through and whatever fields Bullet adds. It stays in the Bullet world throughout,
  //           in its slot of the world's lists: a rebuild allocates nothing and keeps the order
  //           the world steps bodies in.
  //   Parked  (TearDownBody with keep) the body's motion is kept in the component; the object
  //           meets nothing (group 0, its pairs dropped) and has no collider's shape (which may
  //           go before the next flush fills it in again).
  //   Still   (Still) parked and renewed as a static body with no shape: off the list of moving
  //           bodies, its bounds not refreshed. A body switched off waits so (Rigidbody's
  //           parkedIn_) until it is switched on again in the same world.
  //   Pooled  (Recycle) still and belonging to no body; up to kPooledBodies are kept for bodies
  //           to come (once a level has been left or retried, a body first switched on during
  //           play, a pop-up block say, finds one ready). Beyond that the object is destroyed.
  // Invariant: an object is on the world's list of moving bodies exactly when Bullet counts it
  // as not static (ListAsMoving restores it after a renewal).
  void MarkBody(Rigidbody& b);  // tears it down, parked, and rebuilds it at the next flush
  void BodyEnabled(Rigidbody& b);
  // With `park`, the body's Bullet object stays parked and still for when it is enabled again
  // (a body switched off with its object); else it goes with the body.
  void BodyDisabled(Rigidbody& b, bool park);
  // Lets go of the parked Bullet object of a body that is gone.
  void DropParked(Rigidbody& b);
  void BuildBody(Rigidbody& b);
  // Takes the body out of the world, keeping its motion in the component; with `keep` its Bullet
  // object is parked for the rebuild at the next flush, else it is recycled (a parked one too).
  void TearDownBody(Rigidbody& b, bool keep);
  void Still(Proxy& p);
  void Recycle(Proxy* p);
  void ApplySettings(Rigidbody& b);  // gravity, frozen axes, swept detection
  Proxy* TakeObject(Rigidbody& b);   // the body's parked object, a pooled one, or null
  // Puts the body's solid colliders together as one shape (one collider's own, or a compound
  // about their centre of volume) and sets the proxy's collider list and centre frame.
  btCollisionShape* AssembleShape(Rigidbody& b, const btTransform& pivot, Proxy& p);
  void ListAsMoving(btRigidBody& r);
  static constexpr size_t kPooledBodies = 16;
  std::vector<Proxy*> pooled;

  void DestroyProxy(Proxy* p);
  // Sets the broadphase group of an object in the world, dropping the pairs it had; FindPairs
  // then meets what its bounds overlap again.
  void Regroup(Proxy& p, int group);
  void FindPairs(Proxy& p);
  void EnsureShape(Collider& c, bool allowMesh);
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
  glm::vec3 BodyVelocity(Rigidbody* b) const;

  // ---- queries ----
  bool Accept(const Collider* c, const QueryFilter& f) const;
  int Overlap(btCollisionShape& shape, const btTransform& pose, std::vector<Collider*>& out,
              const QueryFilter& f);
  static uint64_t SerialOf(const Collider& c);

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config, 1024};
  btDbvtBroadphase broadphase;
  Solver solver{128, 256};
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  btEmptyShape emptyShape;  // the shape of bodies without solid colliders, and of parked ones
  struct BodyPart {
    Collider* c;
    btTransform rel;  // in the body object's frame
    btScalar volume;
  };
  std::vector<BodyPart> parts;  // scratch of BuildBody
  std::vector<Collider*> collidersScratch;  // of BodyEnabled and BodyDisabled

  std::vector<std::unique_ptr<Proxy>> proxies;
  std::vector<Ref<Collider>> dirtyColliders;
  std::vector<Ref<Rigidbody>> dirtyBodies;
  uint64_t nextSerial = 1;
  uint64_t steps = 0;
  int colliders = 0;
  int bodies = 0;

  // ---- contacts ----
  struct Sides {
    using Collider = eng::Collider;
    using Body = Rigidbody;
    using Point = ContactPoint;
    using Report = Collision;
    using Velocity = glm::vec3;
    static constexpr uint16_t kTrigger = kTriggerHooks, kCollision = kCollisionHooks;
    static uint64_t Serial(const Collider& c) { return c.serial_; }
    static Body* BodyOf(const Collider& c) { return c.attached_; }
    static void Send(Component& to, ContactKind kind, Collider& other);
    static void Send(Component& to, ContactKind kind, const Collision& report);
  };
  ContactReports<Sides> contacts;
};

}  // namespace eng::physics_detail
