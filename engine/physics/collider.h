#pragma once
// Colliders: the shapes of the 3D physics world.
//
// A collider moves with the nearest enabled Rigidbody on its own object or a parent object (its
// attached body); without one it is static and follows its object only when code moves it. A
// trigger collider does not block anything; it reports what enters, stays in and leaves it.
//
// Sizes are in the object's local units: the object's world scale multiplies them when the
// collider enters the world (and again whenever its shape is changed through a setter). The
// enabled flag of the component is the collider's enabled flag; a disabled collider, or one on an
// inactive object, is not in the world.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_types.h"

class btCollisionShape;

namespace eng {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct Proxy;
struct WorldImpl;
struct ShapeDeleter {
  void operator()(btCollisionShape* shape) const;
};
}  // namespace physics_detail
using ShapePtr = std::unique_ptr<btCollisionShape, physics_detail::ShapeDeleter>;

class Collider : public Component {
 public:
  ~Collider() override;
  static void Reflect(TypeBuilder<Collider>& t);

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  const std::shared_ptr<PhysicsMaterial>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<PhysicsMaterial> material);
  // Offset of the shape's centre from the object's origin, in local units.
  glm::vec3 center() const { return center_; }
  void SetCenter(glm::vec3 c);

  // The body this collider moves with, once the world has taken the collider in; else null.
  Rigidbody* attachedRigidbody() const;
  // World bounds of the shape at its object's current pose.
  Aabb bounds() const;
  // True while the collider takes part in the world (enabled, active and taken in).
  bool inWorld() const { return serial_ != 0; }

  void OnEnable() override;
  void OnDisable() override;
  void OnValidate() override;

 protected:
  // The shape for an object of world scale `scale`, centred on the shape's own origin.
  virtual ShapePtr MakeShape(glm::vec3 scale) const = 0;
  // Subclasses call this after changing their size fields.
  void ShapeChanged();
  // Takes the collider out of the world and back in at the next flush.
  void Changed();

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldImpl;
  bool isTrigger_ = false;
  std::shared_ptr<PhysicsMaterial> material_;
  glm::vec3 center_{0};

  // World bookkeeping.
  PhysicsWorld* world_ = nullptr;
  physics_detail::Proxy* proxy_ = nullptr;  // the Bullet object carrying this shape
  Rigidbody* attached_ = nullptr;
  uint64_t serial_ = 0;  // non-zero while in the world; new on every entry
  int childIndex_ = -1;  // index in the body's compound shape, or -1
  bool dirty_ = false;   // queued to be (re)taken in at the next flush
  ShapePtr shape_;
  glm::vec3 shapeScale_{1};
  bool shapeStale_ = true;
  bool shapeAllowMesh_ = false;
};

class BoxCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<BoxCollider>& t);
  glm::vec3 size() const { return size_; }
  void SetSize(glm::vec3 s);

 protected:
  ShapePtr MakeShape(glm::vec3 scale) const override;

 private:
  glm::vec3 size_{1};
};

class SphereCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<SphereCollider>& t);
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  // The largest of the three scale factors scales the radius.
  ShapePtr MakeShape(glm::vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

// A cylinder with half-sphere caps along one local axis (0 x, 1 y, 2 z). The height counts the
// caps; a height below twice the radius gives a sphere.
class CapsuleCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis);  // out-of-range values keep the old axis

 protected:
  ShapePtr MakeShape(glm::vec3 scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A shape from vertex data: the convex hull of the vertices, or (convex off) the triangle mesh
// itself. A triangle mesh only serves as a static collider or as the single solid collider of a
// kinematic body; elsewhere its convex hull is used (with a warning).
class MeshCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<MeshCollider>& t);
  bool convex() const { return convex_; }
  void SetConvex(bool c);
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  // Three indices per triangle; triangles with an index out of range are dropped.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
  // Whether the collider is used as a triangle mesh where it is now (false before it is taken in).
  bool usedAsTriangleMesh() const { return usingMesh_; }

  void OnValidate() override;

 protected:
  ShapePtr MakeShape(glm::vec3 scale) const override;

 private:
  friend struct physics_detail::WorldImpl;
  ShapePtr MakeHull(glm::vec3 scale) const;
  bool convex_ = false;
  std::vector<glm::vec3> vertices_;
  std::vector<int> triangles_;
  bool usingMesh_ = false;
  bool allowMesh_ = true;  // set by the world before it builds the shape
};

}  // namespace eng
