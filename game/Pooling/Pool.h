#pragma once
// Object pools: copies of one template kept ready for reuse, switched off and on instead of
// being created and destroyed.
//
// Pool<T> holds the copies of one template. T is the element type the copies are reached
// through: a component class found on each copy's root object, or eng::Object for the whole
// object. A copy is always in exactly one of two places: queued idle in `available` (inactive,
// under the container) or handed out (`inUse`, active, wherever the caller put it); `allObjects`
// lists both, in order of creation. Copies are named "<template name>_<n>", n counting from 0.
//
// Hand-out (Get): the oldest idle copy, else a new one (beyond maxSize only while autoExpand is
// set). The copy is activated, its first IPoolable component hears OnSpawn, then OnObjectSpawned
// is raised; the placing forms of Get place the copy after all of that. Take-back (Return): the
// IPoolable hears OnDespawn while the copy is still active, then it is deactivated, put back
// under the container (keeping its world pose) and queued, then OnObjectDespawned is raised.
//
// A copy destroyed from outside stays listed: Get hands it out as absent (null), Clear skips it,
// ReturnAll passes over it quietly, Resize drops it like an idle copy.
//
// Refusals are log lines and null/false results; nothing is thrown:
//   "Kalip is null. Cannot create new object."                 (error) no template
//   "Kalip {0} doesn't have component {1}"                     (error) a copy lacks T
//   "Pool limit reached for {0}. Max size: {1}"                 at maxSize without autoExpand
//   "Trying to return null object to pool"                     returning an absent object
//   "Object {0} is not from this pool or already returned"     returning a stranger
//   "[Pool] TaskletRunner not set. Use PoolManager.Instance.ReturnDelayed() instead."
//
// Frame loop thread only. Delayed returns are routines on the routine runner (they stop with it,
// and with the pool). Do not destroy a pool from inside its own hooks or events.
#include <concepts>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/data/format.h"
#include "engine/data/loader.h"

namespace PoolSystem {

// Lets a pooled object hear when it is handed out and taken back.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  // The object has just been handed out and activated.
  virtual void OnSpawn() = 0;
  // The object is being taken back and is still active.
  virtual void OnDespawn() = 0;
};

template <class T>
concept PoolElement = std::derived_from<T, eng::Component> || std::same_as<T, eng::Object>;

namespace detail {

// The registered type name, else the C++ class name without namespaces; "Object" for objects.
std::string ClassName(const std::type_info& type);

// The name a template's root gets when instantiated (its own, a nested template's, or "Object").
std::string TemplateName(const eng::Template& tmpl);

template <PoolElement T>
eng::Object& ObjectOf(T& element) {
  if constexpr (std::same_as<T, eng::Object>)
    return element;
  else
    return element.object();
}

template <PoolElement T>
T* ElementOf(eng::Object& o) {
  if constexpr (std::same_as<T, eng::Object>)
    return &o;
  else
    return o.GetComponent<T>();
}

// Alive and not marked for destruction.
template <PoolElement T>
T* Live(const eng::Ref<T>& r) {
  T* p = r.get();
  return p && !p->destroyRequested() ? p : nullptr;
}

inline uint64_t Key(eng::HandleId id) { return (uint64_t(id.index) << 32) | id.generation; }

// Whether copies of `tmpl` carry an element of type T on their root (checked on a throwaway,
// never activated copy).
template <PoolElement T>
bool TemplateCarries(eng::Engine& engine, const eng::Template& tmpl) {
  if constexpr (std::same_as<T, eng::Object>) {
    return true;
  } else {
    std::vector<std::string> ignored;  // a broken template reports itself when it is really used
    eng::Object* probe = eng::Instantiate(engine, tmpl, {}, {}, nullptr, &ignored, {.activate = false});
    if (!probe) return false;
    const bool has = probe->GetComponent<T>() != nullptr;
    engine.DestroyImmediate(probe);
    return has;
  }
}

}  // namespace detail

// What the pool manager sees of a pool of any element type.
class PoolBase {
 public:
  virtual ~PoolBase() = default;
  virtual std::type_index ElementType() const = 0;
  virtual std::string ElementTypeName() const = 0;
  virtual int TotalCount() const = 0;
  virtual int AvailableCount() const = 0;
  virtual int InUseCount() const = 0;
  // InUseCount / TotalCount; 0 without copies.
  float UsageRatio() const {
    const int total = TotalCount();
    return total == 0 ? 0.f : static_cast<float>(InUseCount()) / static_cast<float>(total);
  }
  virtual void ReturnAll() = 0;
  virtual void Clear() = 0;
  // Get(position) for callers that do not know the element type: the copy's object, or null.
  virtual eng::Object* GetObjectAt(glm::vec3 position) = 0;
  // The parent of idle copies (null when none).
  virtual eng::Object* ContainerObject() const = 0;
  // Stops putting returned copies under the container (the container is going away).
  virtual void ForgetContainer() = 0;
};

template <PoolElement T>
class Pool final : public PoolBase {
 public:
  // autoExpand: Get may create copies beyond maxSize. warmUp: Initialize makes initialSize copies.
  explicit Pool(bool autoExpand = true, bool warmUp = true) : autoExpand_(autoExpand), warmUp_(warmUp) {}
  ~Pool() override { StopDelayedReturns(); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Stores the settings; warms up when warmUp is set. Negative sizes count as 0.
  void Initialize(std::shared_ptr<eng::Template> tmpl, eng::Transform* container = nullptr, int initialSize = 10,
                  int maxSize = 100, eng::Component* routineRunner = nullptr) {
    template_ = std::move(tmpl);
    container_ = container ? &container->object() : nullptr;
    initialSize_ = initialSize < 0 ? 0 : initialSize;
    maxSize_ = maxSize < 0 ? 0 : maxSize;
    routineRunner_ = routineRunner;
    if (warmUp_) WarmUp();
  }

  // Creates initialSize more idle copies (stops at the first that cannot be made).
  void WarmUp() {
    for (int i = 0; i < initialSize_; ++i)
      if (!CreateNewObject()) break;
  }

  // Hands out a copy: null when none can be made, or when the copy taken was destroyed while idle.
  T* Get() {
    eng::Ref<T> obj;
    if (!available_.empty()) {
      obj = available_.front();
      available_.pop_front();
    } else if (!autoExpand_ && TotalCount() >= maxSize_) {
      eng::Log::Warning(eng::Format("Pool limit reached for {0}. Max size: {1}", ElementTypeName(), maxSize_));
      return nullptr;
    } else {
      if (!CreateNewObject()) return nullptr;
      obj = available_.front();
      available_.pop_front();
    }
    T* live = detail::Live(obj);
    if (!live) return nullptr;
    ActivateObject(*live);
    return obj.get();
  }
  // Get(), then the copy's world position.
  T* Get(glm::vec3 position) {
    T* o = Get();
    if (o) detail::ObjectOf(*o).transform().SetPosition(position);
    return o;
  }
  // Get(), then the copy's world position and rotation.
  T* Get(glm::vec3 position, glm::quat rotation) {
    T* o = Get();
    if (o) detail::ObjectOf(*o).transform().SetPositionAndRotation(position, rotation);
    return o;
  }
  // Get(), then under `parent` (keeping its world pose; null: the scene root), then the world pose.
  T* Get(glm::vec3 position, glm::quat rotation, eng::Transform* parent) {
    T* o = Get();
    if (!o) return nullptr;
    eng::Transform& t = detail::ObjectOf(*o).transform();
    t.SetParent(parent, true);
    t.SetPositionAndRotation(position, rotation);
    return o;
  }

  // Takes a handed-out copy back; false (with a warning) for an absent object or a stranger.
  bool Return(eng::Ref<T> obj) {
    T* live = detail::Live(obj);
    if (!live) {
      eng::Log::Warning("Trying to return null object to pool");
      return false;
    }
    if (!inUse_.count(detail::Key(obj.id()))) {
      eng::Log::Warning("Object " + detail::ObjectOf(*live).name() + " is not from this pool or already returned");
      return false;
    }
    DeactivateObject(obj);
    return true;
  }

  // Takes a copy back after `delay` seconds of scaled game time, through a routine on the
  // routine runner. An absent object is ignored.
  void ReturnDelayed(eng::Ref<T> obj, float delay) {
    if (!detail::Live(obj)) return;
    eng::Component* runner = routineRunner_.get();
    if (!runner) {
      eng::Log::Warning("[Pool] TaskletRunner not set. Use PoolManager.Instance.ReturnDelayed() instead.");
      return;
    }
    std::erase_if(delayed_, [&](const eng::RoutineHandle& h) { return !runner->engine().IsRoutineRunning(h); });
    if (eng::RoutineHandle h = runner->StartRoutine(ReturnDelayedRoutine(obj, delay))) delayed_.push_back(h);
  }

  // Takes back every handed-out copy, in order of creation (copies destroyed meanwhile are
  // passed over).
  void ReturnAll() override {
    std::vector<eng::Ref<T>> out;
    for (auto& r : allObjects_)
      if (inUse_.count(detail::Key(r.id())) && detail::Live(r)) out.push_back(r);
    for (auto& r : out) Return(r);
  }

  // Takes everything back, destroys every live copy and forgets them; pending delayed returns stop.
  void Clear() override {
    StopDelayedReturns();
    ReturnAll();
    for (auto& r : allObjects_)
      if (T* live = detail::Live(r)) detail::ObjectOf(*live).engine().Destroy(&detail::ObjectOf(*live));
    available_.clear();
    inUse_.clear();
    allObjects_.clear();
  }

  // Sets maxSize and destroys the oldest idle copies while more than maxSize copies exist.
  // Handed-out copies are never destroyed. A negative size is ignored.
  void Resize(int newSize) {
    if (newSize < 0) return;
    maxSize_ = newSize;
    while (TotalCount() > maxSize_ && !available_.empty()) {
      eng::Ref<T> r = available_.front();
      available_.pop_front();
      std::erase(allObjects_, r);
      if (T* live = detail::Live(r)) detail::ObjectOf(*live).engine().Destroy(&detail::ObjectOf(*live));
    }
  }

  eng::Object* GetObjectAt(glm::vec3 position) override {
    T* o = Get(position);
    return o ? &detail::ObjectOf(*o) : nullptr;
  }

  std::type_index ElementType() const override { return typeid(T); }
  std::string ElementTypeName() const override { return detail::ClassName(typeid(T)); }
  int TotalCount() const override { return static_cast<int>(allObjects_.size()); }
  int AvailableCount() const override { return static_cast<int>(available_.size()); }
  int InUseCount() const override { return static_cast<int>(inUse_.size()); }

  const std::shared_ptr<eng::Template>& templateAsset() const { return template_; }
  eng::Object* ContainerObject() const override { return container_.get(); }
  void ForgetContainer() override { container_.reset(); }
  int initialSize() const { return initialSize_; }
  int maxSize() const { return maxSize_; }
  bool autoExpand() const { return autoExpand_; }
  bool warmUp() const { return warmUp_; }
  // Every copy made and not yet dropped, in order of creation (destroyed ones read as null).
  const std::vector<eng::Ref<T>>& allObjects() const { return allObjects_; }
  // Whether `obj` is handed out from this pool right now.
  bool IsInUse(const eng::Ref<T>& obj) const { return inUse_.count(detail::Key(obj.id())) > 0; }

  eng::Event<T*> OnObjectSpawned;
  eng::Event<T*> OnObjectDespawned;

 private:
  T* CreateNewObject() {
    if (!template_) {
      eng::Log::Error("Kalip is null. Cannot create new object.");
      return nullptr;
    }
    eng::Engine* engine = eng::Engine::TryGet();
    if (!engine) return nullptr;
    eng::Object* parent = container_.get();
    eng::Object* copy = eng::Instantiate(*engine, *template_, {}, {}, parent ? &parent->transform() : nullptr);
    if (!copy) return nullptr;
    T* element = detail::ElementOf<T>(*copy);
    if (!element) {
      eng::Log::Error(eng::Format("Kalip {0} doesn't have component {1}", copy->name(), ElementTypeName()));
      engine->DestroyImmediate(copy);
      return nullptr;
    }
    eng::Ref<T> ref(element);
    copy->SetName(eng::Format("{0}_{1}", copy->name(), TotalCount()));
    copy->SetActive(false);
    if (!detail::Live(ref)) return nullptr;  // its own disable hook destroyed it
    allObjects_.push_back(ref);
    available_.push_back(ref);
    return element;
  }

  void ActivateObject(T& obj) {
    eng::Ref<T> ref(&obj);
    inUse_.insert(detail::Key(ref.id()));
    detail::ObjectOf(obj).SetActive(true);
    if (!ref) return;
    if (auto* poolable = detail::ObjectOf(obj).template GetComponent<IPoolable>()) poolable->OnSpawn();
    if (T* live = ref.get()) OnObjectSpawned(live);
  }

  void DeactivateObject(const eng::Ref<T>& ref) {
    inUse_.erase(detail::Key(ref.id()));
    if (T* obj = ref.get())
      if (auto* poolable = detail::ObjectOf(*obj).template GetComponent<IPoolable>()) poolable->OnDespawn();
    T* obj = ref.get();
    if (!obj) return;
    eng::Object& o = detail::ObjectOf(*obj);
    o.SetActive(false);
    if (eng::Object* c = container_.get()) o.transform().SetParent(&c->transform(), true);
    if (!ref) return;
    available_.push_back(ref);
    OnObjectDespawned(ref.get());
  }

  eng::Routine ReturnDelayedRoutine(eng::Ref<T> obj, float delay) {
    co_await eng::Wait::Seconds(delay);
    Return(obj);
  }

  void StopDelayedReturns() {
    if (eng::Component* runner = routineRunner_.get())
      for (auto& h : delayed_) runner->engine().StopRoutine(h);
    delayed_.clear();
  }

  std::shared_ptr<eng::Template> template_;
  eng::Ref<eng::Object> container_;
  int initialSize_ = 10;
  int maxSize_ = 100;
  bool autoExpand_ = true;
  bool warmUp_ = true;
  std::deque<eng::Ref<T>> available_;
  std::unordered_set<uint64_t> inUse_;
  std::vector<eng::Ref<T>> allObjects_;
  eng::Ref<eng::Component> routineRunner_;
  std::vector<eng::RoutineHandle> delayed_;
};

}  // namespace PoolSystem
