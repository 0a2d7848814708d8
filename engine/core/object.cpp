/*
 * Keeps the tree of objects, their poses and the hooks components get as objects switch on and
 * off. A Transform stores its local pose; world values are worked out through the parent chain on
 * request and held until the pose stamp changes, so code here that writes a local field then calls
 * Moved. Parents and scenes own objects through unique_ptr lists, and reparenting moves that
 * pointer between lists. SetActive and SetParent both end in PropagateActive, which needs the
 * active state read before the change.
 */
#include "engine/core/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/field_traits.h"
#include "engine/core/registry.h"
#include "engine/core/walk_snapshots.h"
#include "engine/core/scene.h"

namespace eng {

// ---------------------------------------------------------------- Transform

glm::vec3 Transform::localEulerAngles() const { return detail::QuatToEulerDegrees(localRotation_); }
void Transform::SetLocalRotation(glm::quat q) {
  float len = glm::length(q);
  // A quaternion of near-zero or non-finite length can't be normalized, so identity takes its
  // place and no NaN spreads to the children.
  localRotation_ = (std::isfinite(len) && len > 1e-6f) ? q / len : glm::quat(1, 0, 0, 0);
  Moved();
}
void Transform::SetLocalEulerAngles(glm::vec3 d) {
  localRotation_ = detail::EulerDegreesToQuat(d);
  Moved();
}

// Marks one part as held under the current stamp and tells whether it already was. A new stamp
// drops the marks of the other parts too, so an old matrix can't survive beside a fresh position.
// When held comes back false the caller must store the value, since the next call will take it as
// valid.
Transform::World& Transform::world(WorldPart part, bool& held) const {
  const uint64_t s = poseStamp();
  if (world_.stamp != s) {
    world_.stamp = s;
    world_.parts = 0;
  }
  held = (world_.parts & part) != 0;
  world_.parts |= part;  // the caller fills it in
  return world_;
}

glm::mat4 Transform::localToWorld() const {
  bool held = false;
  World& w = world(kMatrix, held);
  if (held) return w.matrix;
  // Scale applies first, then rotation, then translation: with position (1, 0, 0), no rotation and
  // scale 2, the point (1, 0, 0) lands on (3, 0, 0).
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                glm::scale(glm::mat4(1), localScale_);
  if (Transform* p = parent()) m = p->localToWorld() * m;
  return w.matrix = m;
}
glm::mat4 Transform::worldToLocal() const {
  bool held = false;
  World& w = world(kInverse, held);
  if (held) return w.inverse;
  return w.inverse = glm::inverse(localToWorld());
}

glm::vec3 Transform::position() const {
  bool held = false;
  World& w = world(kPosition, held);
  if (held) return w.position;
  Transform* p = parent();
  return w.position = p ? p->TransformPoint(localPosition_) : localPosition_;
}
glm::quat Transform::rotation() const {
  bool held = false;
  World& w = world(kRotation, held);
  if (held) return w.rotation;
  Transform* p = parent();
  return w.rotation = p ? p->rotation() * localRotation_ : localRotation_;
}
glm::vec3 Transform::eulerAngles() const { return detail::QuatToEulerDegrees(rotation()); }
glm::vec3 Transform::lossyScale() const {
  bool held = false;
  World& w = world(kScale, held);
  if (held) return w.scale;
  Transform* p = parent();
  // A per-axis product that leaves rotation out: a parent of (2, 1, 1) and a child of (3, 1, 1)
  // give (6, 1, 1) even when the child is turned.
  return w.scale = p ? p->lossyScale() * localScale_ : localScale_;
}
void Transform::SetPosition(glm::vec3 world) {
  if (Transform* p = parent()) localPosition_ = p->InverseTransformPoint(world);
  else localPosition_ = world;
  Moved();
}
void Transform::SetRotation(glm::quat world) {
  if (Transform* p = parent()) SetLocalRotation(glm::inverse(p->rotation()) * world);
  else SetLocalRotation(world);
}
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(detail::EulerDegreesToQuat(d)); }
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
  SetPosition(p);
  SetRotation(q);
}
glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1));
}
glm::vec3 Transform::TransformDirection(glm::vec3 local) const { return rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 world) const {
  return glm::inverse(rotation()) * world;
}
glm::vec3 Transform::TransformVector(glm::vec3 local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 0));
}
void Transform::Translate(glm::vec3 d, bool worldSpace) {
  SetPosition(position() + (worldSpace ? d : rotation() * d));
}
void Transform::Rotate(glm::vec3 e, bool worldSpace) {
  glm::quat q = detail::EulerDegreesToQuat(e);
  // Multiplying on the left turns about world axes, on the right about the object's own.
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(localRotation_ * q);
}
void Transform::LookAt(glm::vec3 target, glm::vec3 up) {
  glm::vec3 f = target - position();
  if (glm::length(f) < 1e-6f) return;
  f = glm::normalize(f);
  glm::vec3 u = glm::normalize(up);
  // An up vector nearly parallel to the view would make the cross product vanish, so another axis
  // stands in. Looking along (0, 1, 0) with the same up takes u = (0, 0, 1), giving r = (-1, 0, 0)
  // and u2 = (0, 0, 1).
  if (std::fabs(glm::dot(f, u)) > 0.9999f) u = std::fabs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  glm::vec3 r = glm::normalize(glm::cross(u, f));
  glm::vec3 u2 = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u2, f)));
}

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

static std::vector<std::unique_ptr<Object>>& SiblingsOf(Object& o) {
  return o.parent() ? const_cast<std::vector<std::unique_ptr<Object>>&>(o.parent()->children())
                    : const_cast<std::vector<std::unique_ptr<Object>>&>(o.scene()->roots());
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  Object& self = *owner_;
  Object* np = newParent ? &newParent->object() : nullptr;
  if (np == self.parent_) return;
  if (np && newParent->IsChildOf(*this)) return;  // would make a cycle
  // World values must be read before parent_ changes, as they are computed through it; the same
  // holds for the active state.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossyScale();
  bool wasActive = self.activeInHierarchy();

  auto& from = SiblingsOf(self);
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &self; });
  if (it == from.end()) return;
  std::unique_ptr<Object> holder = std::move(*it);
  from.erase(it);
  self.parent_ = np;
  Moved();
  if (np) {
    if (np->scene_ != self.scene_) self.SetSceneRecursive(np->scene_);
    np->children_.push_back(std::move(holder));
  } else {
    self.scene_->roots_.push_back(std::move(holder));
  }
  if (keepWorldPose) {
    SetPosition(wp);
    SetRotation(wr);
    glm::vec3 ps = np ? np->transform_.lossyScale() : glm::vec3(1);
    // Divides the new parent's scale out: a world scale of 6 under a parent of 2 becomes 3. Under
    // a parent scale of about zero the world value is taken as the local one.
    for (int i = 0; i < 3; ++i) localScale_[i] = std::fabs(ps[i]) > 1e-9f ? ws[i] / ps[i] : ws[i];
    Moved();
  }
  // Comes last, so hooks run with the object already in its new list, scene and pose.
  self.PropagateActive(wasActive);
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }
Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return &owner_->children_[static_cast<size_t>(i)]->transform_;
}
// Descends one name per step and takes the first child that matches, without going back: with two
// children called a, the path a/b fails when the first has no b. An empty path gives this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& c : cur->owner_->children_)
      if (c->name() == part) {
        next = &c->transform_;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}
int Transform::siblingIndex() const {
  auto& sib = SiblingsOf(*owner_);
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == owner_) return static_cast<int>(i);
  return -1;
}
void Transform::SetSiblingIndex(int index) {
  auto& sib = SiblingsOf(*owner_);
  int cur = siblingIndex();
  if (cur < 0) return;
  // The index is the final place, counted with the object taken out: moving A in [A, B, C] to 1
  // gives [B, A, C], and 9 is clamped to 2, the end.
  index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  auto holder = std::move(sib[static_cast<size_t>(cur)]);
  sib.erase(sib.begin() + cur);
  sib.insert(sib.begin() + index, std::move(holder));
}
bool Transform::IsChildOf(const Transform& other) const {
  for (const Object* o = owner_; o; o = o->parent_)
    if (o == other.owner_) return true;
  return false;
}

// ---------------------------------------------------------------- Object

Object::Object(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

void Object::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

std::string Object::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

bool Object::IsDead(const Component* c) { return c->destroyed_; }

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  PropagateActive(was);
}

// Sends the hooks for a change of activeInHierarchy from `wasActive` to the current value,
// over this subtree, depth-first. Children that were inactive by themselves are untouched.
void Object::PropagateActive(bool wasActive) {
  bool now = activeInHierarchy();
  if (now == wasActive || engine_->buildingObjects()) return;
  // Walk a snapshot: hooks may add components or children. The snapshots of nested walks are
  // stacked in one list whose room is kept, so toggling objects does not allocate once warm.
  static std::vector<Ref<Component>> components = WithRoom<Ref<Component>>(256);
  static std::vector<Ref<Object>> kids = WithRoom<Ref<Object>>(256);
  const size_t first = components.size();
  // Refs turn null when a hook frees a component, and indices stay valid when a nested walk grows
  // the list, where iterators would not.
  for (auto& c : components_) components.emplace_back(c.get());
  const size_t last = components.size();
  for (size_t i = first; i < last; ++i) {
    Component* c = components[i].get();
    if (!c || c->destroyed_) continue;
    if (now) {
      if (!c->created_) {
        c->created_ = true;
        c->OnCreate();
      }
      // OnCreate may have switched the object off again, so the state is read anew; enableSent_
      // keeps OnEnable from being sent twice.
      if (c->enabled_ && !c->enableSent_ && activeInHierarchy()) {
        c->enableSent_ = true;
        c->OnEnable();
        engine_->ComponentBecameLive(*c);
      }
    } else if (c->enableSent_) {
      c->enableSent_ = false;
      engine_->ComponentStoppedLive(*c);
      engine_->StopAllRoutines(*c);
      c->OnDisable();
    }
  }
  components.resize(first);
  const size_t firstKid = kids.size();
  for (auto& ch : children_) kids.emplace_back(ch.get());
  const size_t lastKid = kids.size();
  // A child active by itself had the same former state as this object, so wasActive holds for it
  // too.
  for (size_t i = firstKid; i < lastKid; ++i)
    if (Object* o = kids[i].get(); o && o->activeSelf_) o->PropagateActive(wasActive);
  kids.resize(firstKid);
}

void Object::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void Object::Reserve(size_t components, size_t children) {
  if (components) components_.reserve(components_.size() + components);
  if (children) children_.reserve(children_.size() + children);
}

Component* Object::AddComponent(const TypeInfo& type) {
  if (!type.createComponent) return nullptr;
  auto c = type.createComponent();
  Component* raw = c.get();
  // Must precede the attach, which merges these flags into the object's own.
  raw->contactHooks_ = type.contactHooks;
  AttachComponent(std::move(c), &type);
  return raw;
}

void Object::AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
  Component* raw = c.get();
  raw->object_ = this;
  raw->type_ = type ? type : Registry::Get().Of(typeid(*raw));
  components_.push_back(std::move(c));
  contactHooks_ |= raw->contactHooks_;
  // On an inactive object the hooks wait: PropagateActive later finds created_ false and sends
  // OnCreate before OnEnable.
  if (engine_->buildingObjects() || !activeInHierarchy()) return;
  Ref<Component> ref(raw);
  raw->created_ = true;
  raw->OnCreate();
  // OnCreate may free or disable the component or switch its object off; ref is tested first
  // because raw would dangle.
  if (ref && raw->enabled_ && !raw->enableSent_ && !raw->destroyed_ && activeInHierarchy()) {
    raw->enableSent_ = true;
    raw->OnEnable();
    if (ref) engine_->ComponentBecameLive(*raw);
  }
}

// ---------------------------------------------------------------- Scene

Object* Scene::FindByPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    // A root that lacks the rest of the path doesn't end the search: a later root with the same
    // name is tried, unlike in Find.
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

}  // namespace eng
