#pragma once
// Scene objects and their transforms.
//
// An object owns its transform, its components and its children. Objects are made by the
// engine (Engine::CreateObject, scene loading, template instantiation) and destroyed through
// Engine::Destroy, which takes effect at the end of the frame; until then the object stays
// alive and keeps answering queries.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"

namespace eng {

class Component;
template <class T>
constexpr uint16_t ContactHooksOf();  // engine/core/component.h
class Engine;
class Object;
class Scene;
struct TypeInfo;

// World convention: x right, y up, z forward. Rotations apply about Z, then X, then Y.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}
  Object& object() const { return *owner_; }

  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  glm::vec3 localEulerAngles() const;
  void SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    Moved();
  }
  void SetLocalRotation(glm::quat q);
  void SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    Moved();
  }
  void SetLocalEulerAngles(glm::vec3 degrees);

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const;
  glm::vec3 lossyScale() const;
  void SetPosition(glm::vec3 world);
  void SetRotation(glm::quat world);
  void SetEulerAngles(glm::vec3 degrees);
  void SetPositionAndRotation(glm::vec3 p, glm::quat q);

  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const;
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;
  glm::vec3 TransformDirection(glm::vec3 local) const;  // rotation only
  glm::vec3 InverseTransformDirection(glm::vec3 world) const;
  glm::vec3 TransformVector(glm::vec3 local) const;  // rotation and scale
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  void Translate(glm::vec3 delta, bool worldSpace = false);
  void Rotate(glm::vec3 eulerDegrees, bool worldSpace = false);
  void LookAt(glm::vec3 worldPoint, glm::vec3 up = {0, 1, 0});

  // Hierarchy. SetParent(nullptr) moves the object to the root of its scene.
  Transform* parent() const;
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int childCount() const;
  Transform* GetChild(int index) const;  // null when out of range
  // Slash-separated path of child names below this transform ("Door/Left"); null if absent.
  Transform* Find(std::string_view path) const;
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform& other) const;  // true for itself too

  // Rises whenever the local pose, scale or parent of this transform or of one of its parents
  // is set: while it reads the same, so do position(), rotation() and lossyScale().
  uint64_t poseStamp() const;

 private:
  void Moved() { stamp_ = ++lastStamp_; }
  static inline uint64_t lastStamp_ = 0;  // the last stamp given to any transform

  // The world pose as last worked out, kept while poseStamp() reads what it read then: a level's
  // build asks for the same parents' matrices for every child, and each answer multiplies the
  // whole chain of parents. Each part is worked out on its first use by the same operations in
  // the same order as without the cache, so every value is the same to the bit.
  enum WorldPart : uint8_t { kMatrix = 1, kInverse = 2, kPosition = 4, kRotation = 8, kScale = 16 };
  struct World {
    uint64_t stamp = 0;
    uint8_t parts = 0;  // the WorldPart bits that hold for `stamp`
    glm::mat4 matrix{1};
    glm::mat4 inverse{1};
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
  };
  // The cache, emptied first when the pose has changed since it was filled.
  World& world(WorldPart part, bool& held) const;

  Object* owner_;
  uint64_t stamp_ = 0;
  glm::vec3 localPosition_{0};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1};
  mutable World world_;
};

class Object final : public Handleable {
 public:
  ~Object();
  Object(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);  // clamped to 0..31

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Runs enable/disable hooks of the subtree's components that change state (creation hooks
  // too, for components that never ran them).
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  Scene* scene() const { return scene_; }
  Engine& engine() const { return *engine_; }
  // Slash-separated names from the scene root, e.g. "Canvas/MainPanel/PlayButton".
  std::string path() const;
  // True once destruction has been asked for (the object is still alive until the end of frame).
  bool destroyRequested() const { return destroyRequested_; }

  // Components. Adding to an active object runs the creation and enable hooks inside the call.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->contactHooks_ = ContactHooksOf<T>();
    AttachComponent(std::move(c), TypeOf<T>());
    return raw;
  }
  Component* AddComponent(const TypeInfo& type);
  // Room for `components` more components and `children` more children, for a builder that
  // knows how many are coming.
  void Reserve(size_t components, size_t children);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The contact hooks (ContactHook bits) that the classes of its components override, enabled
  // or not.
  uint16_t contactHooks() const { return contactHooks_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDead(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDead(c.get())) out.push_back(t);
  }
  // This object first, then its subtree depth-first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // The same into `out` (cleared first), which keeps its room.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    CollectInChildren(out, includeInactive);
  }
  // This object first, then its parents.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Object* o = this; o; o = o->parent_) {
      if (!includeInactive && !o->activeInHierarchy()) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class Scene;
  Object(Engine& engine, Scene& scene, std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents(out);
    for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }
  template <class T>
  static const TypeInfo* TypeOf();
  static bool IsDead(const Component* c);
  void AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type);
  void PropagateActive(bool wasActive);
  void SetSceneRecursive(Scene* s);

  Engine* engine_;
  Scene* scene_;
  Object* parent_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  uint16_t contactHooks_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<Object>> children_;
};

inline uint64_t Transform::poseStamp() const {
  uint64_t s = stamp_;
  for (const Object* o = owner_->parent_; o; o = o->parent_) s = std::max(s, o->transform_.stamp_);
  return s;
}

}  // namespace eng

#include "engine/core/registry_lookup.h"

template <class T>
const eng::TypeInfo* eng::Object::TypeOf() {
  return eng::LookupTypeInfo(typeid(T));
}
