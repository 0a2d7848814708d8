#pragma once
// The single, scene-surviving owner of every object pool.
//
// Pools are made and registered in three registries: by element type (CreatePool), by template
// (CreatePoolFromTemplate, and type pools whose template was given) and by name
// (CreateNamedPool). Making a pool whose key is taken logs "Pool for type {T} already exists",
// "Pool for kalip {name} already exists" or "Pool with name {name} already exists" and gives the
// existing pool (the sizes given are then ignored). Each new pool gets a container object
// "Pool_<type, template or pool name>" under poolContainer (when createContainers is off, every
// pool uses poolContainer itself), warms up at once and runs its delayed returns on the manager.
//
// A pool found by name or template holds one element type; asking for it with another type logs
// "Pool {key} holds {held}, not {asked}" and gives nothing. ClearAllPools, ReturnAllToPool and
// GetPoolStats visit every registered pool once (type pools first, then template pools, then
// named pools, each in order of registration).
//
// Instance() gives the live manager or makes one on an object "PoolManager" (the scenes are not
// searched); a manager placed in a scene adopts itself when created, a second one destroys its
// own object. The adopted manager moves to the persistent scene with its object's tree, and when
// it is destroyed it clears every pool.
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "InstanceSlot.h"
#include "Pooling/Pool.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace PoolSystem {

class PoolManager : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PoolManager>& t);

  // The live manager, made when missing. Null only without an engine.
  static PoolManager* Instance();

  // Makes (or finds) the pool of element type T; also registered under its template when given.
  template <PoolElement T>
  Pool<T>* CreatePool(std::shared_ptr<eng::Template> tmpl, int initialSize = 10, int maxSize = 100) {
    if (PoolBase* found = Find(typePools, std::type_index(typeid(T)))) {
      eng::Log::Warning("Pool for type " + detail::ClassName(typeid(T)) + " already exists");
      return static_cast<Pool<T>*>(found);
    }
    auto pool = MakePool<T>(tmpl, detail::ClassName(typeid(T)), initialSize, maxSize);
    typePools.emplace_back(std::type_index(typeid(T)), pool);
    if (tmpl && !Find(templatePools, tmpl)) templatePools.emplace_back(tmpl, pool);
    return pool.get();
  }

  // Makes (or finds) the pool of a template, whose root must carry a T ("Kalip {name} doesn't
  // have component {T}" otherwise, and nothing is made).
  template <PoolElement T>
  Pool<T>* CreatePoolFromTemplate(std::shared_ptr<eng::Template> tmpl, int initialSize = 10, int maxSize = 100) {
    if (!tmpl) {
      eng::Log::Error("Kalip is null. Cannot create pool.");
      return nullptr;
    }
    const std::string name = detail::TemplateName(*tmpl);
    if (PoolBase* found = Find(templatePools, tmpl)) {
      eng::Log::Warning("Pool for kalip " + name + " already exists");
      return Typed<T>(found, "for kalip " + name);
    }
    if (!detail::TemplateCarries<T>(engine(), *tmpl)) {
      eng::Log::Error("Kalip " + name + " doesn't have component " + detail::ClassName(typeid(T)));
      return nullptr;
    }
    auto pool = MakePool<T>(tmpl, name, initialSize, maxSize);
    templatePools.emplace_back(tmpl, pool);
    return pool.get();
  }

  // Makes (or finds) the pool of a name.
  template <PoolElement T>
  Pool<T>* CreateNamedPool(const std::string& poolName, std::shared_ptr<eng::Template> tmpl, int initialSize = 10,
                           int maxSize = 100) {
    if (PoolBase* found = Find(namedPools, poolName)) {
      eng::Log::Warning("Pool with name " + poolName + " already exists");
      return Typed<T>(found, "with name " + poolName);
    }
    auto pool = MakePool<T>(std::move(tmpl), poolName, initialSize, maxSize);
    namedPools.emplace_back(poolName, pool);
    return pool.get();
  }

  // The type pool of T, made first when missing.
  template <PoolElement T>
  Pool<T>* GetOrCreatePool(std::shared_ptr<eng::Template> tmpl, int initialSize = 10, int maxSize = 100) {
    if (PoolBase* found = Find(typePools, std::type_index(typeid(T)))) return static_cast<Pool<T>*>(found);
    return CreatePool<T>(std::move(tmpl), initialSize, maxSize);
  }

  // Draws from the type pool of T ("Pool for type {T} not found" without one).
  template <PoolElement T, class... Place>
  T* Get(Place... place) {
    if (PoolBase* found = Find(typePools, std::type_index(typeid(T))))
      return static_cast<Pool<T>*>(found)->Get(place...);
    eng::Log::Error("Pool for type " + detail::ClassName(typeid(T)) + " not found");
    return nullptr;
  }

  // Draws from the pool of a template, made (sizes 10 and 100) when missing, with the info line
  // "Creating new pool for kalip {name}".
  template <PoolElement T, class... Place>
  T* GetFromTemplate(const std::shared_ptr<eng::Template>& tmpl, Place... place) {
    if (!tmpl) {
      eng::Log::Error("Kalip is null. Cannot create pool.");
      return nullptr;
    }
    Pool<T>* pool = nullptr;
    if (PoolBase* found = Find(templatePools, tmpl)) {
      pool = Typed<T>(found, "for kalip " + detail::TemplateName(*tmpl));
    } else {
      eng::Log::Info("Creating new pool for kalip " + detail::TemplateName(*tmpl));
      pool = CreatePoolFromTemplate<T>(tmpl, 10, 100);
    }
    return pool ? pool->Get(place...) : nullptr;
  }

  // Draws from a named pool ("Pool with name {name} not found" without one).
  template <PoolElement T, class... Place>
  T* GetFromPool(const std::string& poolName, Place... place) {
    PoolBase* found = Find(namedPools, poolName);
    if (!found) {
      eng::Log::Error("Pool with name " + poolName + " not found");
      return nullptr;
    }
    Pool<T>* pool = Typed<T>(found, "with name " + poolName);
    return pool ? pool->Get(place...) : nullptr;
  }

  // Gives an object back to the pool that holds it. With a type pool of T only that pool is
  // asked; otherwise the template pools, then the named pools of element type T, in order (each
  // that does not hold it logs its own warning: "Trying to return null object to pool" for an
  // absent object). None: "No pool found for object {name}", where a freed object reads
  // "(destroyed)" and an empty handle "null".
  template <PoolElement T>
  bool Return(eng::Ref<T> obj) {
    if (PoolBase* found = Find(typePools, std::type_index(typeid(T))))
      return static_cast<Pool<T>*>(found)->Return(obj);
    auto tryList = [&](const auto& list) {
      for (auto& entry : list)
        if (entry.second->ElementType() == typeid(T) && static_cast<Pool<T>*>(entry.second.get())->Return(obj))
          return true;
      return false;
    };
    if (tryList(templatePools) || tryList(namedPools)) return true;
    T* known = obj.get();  // still there when only marked for destruction
    const std::string name = known ? detail::ObjectOf(*known).name() : (obj.assigned() ? "(destroyed)" : "null");
    eng::Log::Warning("No pool found for object " + name);
    return false;
  }

  // Return<T>(obj) after `delay` seconds of scaled game time (a routine on the manager).
  template <PoolElement T>
  void ReturnDelayed(eng::Ref<T> obj, float delay) {
    StartRoutine(ReturnDelayedRoutine<T>(obj, delay));
  }

  // Clears the type pool of T and forgets it as a type pool (a template entry for it stays).
  template <PoolElement T>
  void ClearPool() {
    for (auto it = typePools.begin(); it != typePools.end(); ++it)
      if (it->first == typeid(T)) {
        std::shared_ptr<PoolBase> pool = it->second;
        typePools.erase(it);
        pool->Clear();
        return;
      }
  }

  // Clears every pool, then empties the registries.
  void ClearAllPools();
  // Takes back every handed-out copy of every pool.
  void ReturnAllToPool();
  // "=== Pool Statistics ===" and one line per pool:
  // "{type}: Total={1}, InUse={2}, Available={3}, Usage={4:P}", each ended by a line break.
  std::string GetPoolStats() const;

  // The pool registered under a name, a template or an element type (null when none).
  PoolBase* FindNamedPool(const std::string& poolName) const { return Find(namedPools, poolName); }
  PoolBase* FindTemplatePool(const std::shared_ptr<eng::Template>& tmpl) const { return Find(templatePools, tmpl); }
  template <PoolElement T>
  Pool<T>* FindTypePool() const {
    return static_cast<Pool<T>*>(Find(typePools, std::type_index(typeid(T))));
  }

  void OnCreate() override;
  void OnDestroy() override;

  // ---- Pool Settings ----
  bool createContainers = true;        // every new pool gets a container object of its own
  eng::Ref<eng::Object> poolContainer;  // parent of the containers; the manager's own object when empty

 private:
  template <class K>
  using PoolRegistry = std::vector<std::pair<K, std::shared_ptr<PoolBase>>>;

  template <class K>
  static PoolBase* Find(const PoolRegistry<K>& reg, const K& key) {
    for (auto& [k, pool] : reg)
      if (k == key) return pool.get();
    return nullptr;
  }

  template <PoolElement T>
  static Pool<T>* Typed(PoolBase* pool, const std::string& label) {
    if (pool->ElementType() == typeid(T)) return static_cast<Pool<T>*>(pool);
    eng::Log::Error("Pool " + label + " holds " + pool->ElementTypeName() + ", not " + detail::ClassName(typeid(T)));
    return nullptr;
  }

  template <PoolElement T>
  std::shared_ptr<Pool<T>> MakePool(std::shared_ptr<eng::Template> tmpl, const std::string& containerName,
                                    int initialSize, int maxSize) {
    eng::Transform* container = nullptr;
    if (createContainers)
      container = CreateContainer(containerName);
    else if (eng::Object* c = poolContainer.get())
      container = &c->transform();
    auto pool = std::make_shared<Pool<T>>();
    pool->Initialize(std::move(tmpl), container, initialSize, maxSize, this);
    return pool;
  }

  template <PoolElement T>
  eng::Routine ReturnDelayedRoutine(eng::Ref<T> obj, float delay) {
    co_await eng::Wait::Seconds(delay);
    Return<T>(obj);
  }

  // A new object "Pool_<name>" under poolContainer (keeping its world pose).
  eng::Transform* CreateContainer(const std::string& name);
  // Every registered pool once, in registry order.
  std::vector<PoolBase*> AllPools() const;

  inline static InstanceSlot<PoolManager> instance{
      {.create = true, .keepAcrossLoads = true, .objectName = "PoolManager"}};
  PoolRegistry<std::type_index> typePools;
  PoolRegistry<std::shared_ptr<eng::Template>> templatePools;
  PoolRegistry<std::string> namedPools;
};

}  // namespace PoolSystem
