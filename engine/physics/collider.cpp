/*
 * Turns collider fields into Bullet shapes and tells the physics world when a collider has to
 * leave and re-enter. Most setters skip a value that is unusable or unchanged, store the rest, and
 * end in Changed or ShapeChanged, which queue the collider for the world's next flush. MakeShape
 * builds a shape for a given world scale; shape_, shapeScale_ and shapeStale_ together say whether
 * the kept one still fits. Fields loaded as data bypass the setters, so OnValidate and the
 * MakeShape overrides guard against bad numbers again.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace physics_detail;

namespace {

constexpr float kMinSize = 1e-4f;

// Keeps a dimension usable: -2 becomes 2, 0 becomes 0.0001, and NaN or infinity becomes the
// fallback.
float SafeLength(float v, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::max(kMinSize, std::fabs(v));
}
glm::vec3 SafeSize(glm::vec3 v, glm::vec3 fallback) {
  return {SafeLength(v.x, fallback.x), SafeLength(v.y, fallback.y), SafeLength(v.z, fallback.z)};
}
glm::vec3 SafeScale(glm::vec3 s) { return SafeSize(s, glm::vec3(1)); }
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A triangle-mesh shape that owns its triangles.
struct MeshHolder {
  std::unique_ptr<btTriangleMesh> mesh;
};
// MeshHolder must stay the first base: bases are built in order and destroyed in reverse, so the
// triangles exist before the Bullet shape reads them and outlive it. Bullet itself keeps just a
// pointer to them.
struct OwningMeshShape : MeshHolder, btBvhTriangleMeshShape {
  explicit OwningMeshShape(std::unique_ptr<btTriangleMesh> m)
      : MeshHolder{std::move(m)}, btBvhTriangleMeshShape(mesh.get(), true) {}
};

template <class T, class... Args>
ShapePtr NewShape(Args&&... args) {
  return ShapePtr(new T(std::forward<Args>(args)...));
}

}  // namespace

// Defined here because the header only forward-declares btCollisionShape, and deleting needs the
// full type.
void physics_detail::ShapeDeleter::operator()(btCollisionShape* shape) const { delete shape; }

Object& Collision::object() const {
  return rigidbody ? rigidbody->object() : collider->object();
}

void PhysicsMaterial::OnValidate() {
  if (!std::isfinite(friction) || friction < 0) friction = 0;
  // Tested before the clamp, which would let NaN through; infinity therefore ends as 0, not 1.
  if (!std::isfinite(bounciness)) bounciness = 0;
  bounciness = std::clamp(bounciness, 0.f, 1.f);
}

// ---------------------------------------------------------------- Collider

Collider::~Collider() {
  // The world holds raw pointers to its colliders, so one still enabled must leave before its
  // memory goes. After OnDisable world_ is null and nothing is removed twice.
  if (world_) world_->impl_->RemoveCollider(*this);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger_);
  t.Field("material", &Collider::material_);
  t.Field("center", &Collider::center_);
}

void Collider::OnEnable() {
  world_ = PhysicsWorld::Of(engine());
  // Only queues the collider; it has no proxy or attached body until the next flush.
  if (world_) world_->impl_->MarkCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->impl_->RemoveCollider(*this);
  world_ = nullptr;
}

void Collider::OnValidate() {
  if (!Finite(center_)) center_ = glm::vec3(0);
  shapeStale_ = true;
  // One that starts switched off (a block that pops up later) gets its shape now, with the level,
  // rather than when it first appears. A mesh collider's shape depends on the body it joins.
  if (!object().activeInHierarchy() && !dynamic_cast<MeshCollider*>(this)) {
    shapeScale_ = transform().lossyScale();
    shape_ = MakeShape(shapeScale_);
    shapeStale_ = false;
  }
}

void Collider::Changed() {
  // While disabled, a change is just stored, since OnEnable queues the collider anyway.
  if (world_ && isActiveAndEnabled()) world_->impl_->MarkCollider(*this);
}

void Collider::ShapeChanged() {
  shapeStale_ = true;
  Changed();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Changed();
}

void Collider::SetMaterial(std::shared_ptr<PhysicsMaterial> material) {
  material_ = std::move(material);
  // The material is changed in place, without re-entry, so the collider keeps its serial and its
  // contacts go on.
  if (!proxy_) return;
  // The material lives on the Bullet object; a body takes its first collider's.
  btCollisionObject& o = *proxy_->object;
  // On a body with several colliders, a new material on the second or a later one is stored but
  // leaves the body's friction and bounce alone.
  if (proxy_->kind != Proxy::Kind::Body || proxy_->ColliderAt(0) == this || proxy_->single == this) {
    o.setFriction(material_ ? material_->friction : 0.6f);
    o.setRestitution(material_ ? material_->bounciness : 0.f);
  }
}

void Collider::SetCenter(glm::vec3 c) {
  if (!Finite(c) || c == center_) return;
  center_ = c;
  // Changed rather than ShapeChanged: shapes are built around their own origin, so an offset
  // leaves the kept shape valid.
  Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
  // A queued collider may not have its body yet, so the pending flush runs first, even from this
  // const getter.
  if (world_ && dirty_) world_->impl_->Flush();
  return attached_;
}

Aabb Collider::bounds() const {
  glm::vec3 scale = transform().lossyScale();
  ShapePtr temp;
  const btCollisionShape* shape = shape_.get();
  // A kept shape that no longer fits is left alone, and a temporary one is measured instead; temp
  // is declared outside the block so that it outlives the measuring.
  if (!shape || shapeStale_ || shapeScale_ != scale) {
    temp = MakeShape(scale);
    shape = temp.get();
  }
  Aabb box;
  if (!shape) {
    box.min = box.max = transform().position();
    return box;
  }
  btVector3 lo, hi;
  shape->getAabb(WorldImpl::ShapeWorld(*this), lo, hi);
  box.min = ToGlm(lo);
  box.max = ToGlm(hi);
  return box;
}

// ---------------------------------------------------------------- shapes

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>();
  t.Menu("Physics/Box Collider");
  t.Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(glm::vec3 s) {
  if (!Finite(s) || s == size_) return;
  size_ = s;
  ShapeChanged();
}

ShapePtr BoxCollider::MakeShape(glm::vec3 scale) const {
  // Bullet takes half extents: size 2 at scale 3 gives 3.
  glm::vec3 half = SafeSize(size_ * SafeScale(scale), glm::vec3(1)) * 0.5f;
  auto* box = new btBoxShape(ToBt(half));
  // Lowers the collision margin for thin boxes to a tenth of the smallest half extent, where that
  // is below Bullet's default.
  box->setSafeMargin(ToBt(half));
  return ShapePtr(box);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Base<Collider>();
  t.Menu("Physics/Sphere Collider");
  t.Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float r) {
  if (!std::isfinite(r) || r == radius_) return;
  radius_ = r;
  ShapeChanged();
}

ShapePtr SphereCollider::MakeShape(glm::vec3 scale) const {
  glm::vec3 s = SafeScale(scale);
  float k = std::max(s.x, std::max(s.y, s.z));
  return NewShape<btSphereShape>(SafeLength(radius_ * k, 0.5f));
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Base<Collider>();
  t.Menu("Physics/Capsule Collider");
  t.Field("radius", &CapsuleCollider::radius_);
  t.Field("height", &CapsuleCollider::height_);
  t.Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float r) {
  if (!std::isfinite(r) || r == radius_) return;
  radius_ = r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  if (!std::isfinite(h) || h == height_) return;
  height_ = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2 || axis == direction_) return;
  direction_ = axis;
  ShapeChanged();
}

ShapePtr CapsuleCollider::MakeShape(glm::vec3 scale) const {
  glm::vec3 s = SafeScale(scale);
  // Loaded data can hold an axis outside 0 to 2, which would index past the scale vector; y is
  // used then.
  int axis = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
  float along = s[axis];
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float r = SafeLength(radius_ * across, 0.5f);
  float h = std::isfinite(height_) ? std::fabs(height_) * along : 2 * r;
  // Bullet's capsule height leaves out the caps. Radius 0.5 and height 2 at scale 1 give a
  // cylinder of 1; at scale (3, 1, 1) the radius becomes 1.5, 2 - 3 is negative, and the result is
  // a sphere.
  float cylinder = std::max(0.f, h - 2 * r);
  switch (axis) {
    case 0: return NewShape<btCapsuleShapeX>(r, cylinder);
    case 2: return NewShape<btCapsuleShapeZ>(r, cylinder);
    default: return NewShape<btCapsuleShape>(r, cylinder);
  }
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Base<Collider>();
  t.Menu("Physics/Mesh Collider");
  t.Field("convex", &MeshCollider::convex_);
  t.Field("vertices", &MeshCollider::vertices_);
  t.Field("triangles", &MeshCollider::triangles_);
  t.Getter("usedAsTriangleMesh", [](const MeshCollider& m) { return m.usingMesh_; });
}

void MeshCollider::SetConvex(bool c) {
  if (c == convex_) return;
  convex_ = c;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  // Must come before ShapeChanged, because MakeShape indexes the vertices without checking.
  OnValidate();
  ShapeChanged();
}

void MeshCollider::OnValidate() {
  Collider::OnValidate();
  size_t before = vertices_.size();
  vertices_.erase(std::remove_if(vertices_.begin(), vertices_.end(), [](glm::vec3 v) { return !Finite(v); }),
                  vertices_.end());
  size_t badVertices = before - vertices_.size();
  std::vector<int> kept;
  kept.reserve(triangles_.size());
  size_t badTriangles = 0;
  const int n = static_cast<int>(vertices_.size());
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Erasing a vertex shifts the indices after it, so one bad vertex drops all triangles, and the
    // collider falls back to the hull of the remaining vertices.
    if (badVertices == 0 && a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n) {
      kept.insert(kept.end(), {a, b, c});
    } else {
      ++badTriangles;
    }
  }
  // One or two leftover indices count as one bad triangle: 7 indices give two triangles and one
  // bad.
  if (triangles_.size() % 3 != 0) ++badTriangles;
  triangles_.swap(kept);
  if (badVertices || badTriangles) {
    Log::Warning(Format("MeshCollider on \"{0}\": dropped {1} non-finite vertices and {2} bad triangles",
                        object().path(), badVertices, badTriangles));
  }
}

ShapePtr MeshCollider::MakeHull(glm::vec3 scale) const {
  if (vertices_.empty()) return NewShape<btEmptyShape>();
  auto* hull = new btConvexHullShape();
  ShapePtr owned(hull);
  // False puts off the bounds update, which then runs once after the last point instead of at
  // every point.
  for (glm::vec3 v : vertices_) hull->addPoint(ToBt(v * scale), false);
  hull->recalcLocalAabb();
  hull->setMargin(0.01f);
  return owned;
}

ShapePtr MeshCollider::MakeShape(glm::vec3 scale) const {
  glm::vec3 s = SafeScale(scale);
  // allowMesh_ is the world's word on whether the collider's place permits a triangle mesh, so it
  // must be set before this call.
  if (convex_ || triangles_.empty() || !allowMesh_) return MakeHull(s);
  auto mesh = std::make_unique<btTriangleMesh>();
  // The final true makes triangles share equal corners instead of storing them again.
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3)
    mesh->addTriangle(ToBt(vertices_[size_t(triangles_[i])] * s), ToBt(vertices_[size_t(triangles_[i + 1])] * s),
                      ToBt(vertices_[size_t(triangles_[i + 2])] * s), true);
  return NewShape<OwningMeshShape>(std::move(mesh));
}

}  // namespace eng
