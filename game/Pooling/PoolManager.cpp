/*
 * Owns the lifetime of the pool registries and runs the operations that span all of them. Creation
 * claims the shared instance slot, and destruction clears the pools before giving it up. One pool
 * can sit in two registries, so the bulk operations compare pool pointers to visit it once.
 */
#include "Pooling/PoolManager.h"

#include <algorithm>

namespace PoolSystem {

void PoolManager::Reflect(eng::TypeBuilder<PoolManager>& t) {
  t.Field("createContainers", &PoolManager::createContainers);
  t.Field("poolContainer", &PoolManager::poolContainer);
  t.Getter("poolStats", [](const PoolManager& m) { return m.GetPoolStats(); });
  t.Method("ClearAllPools", &PoolManager::ClearAllPools);
  t.Method("ReturnAllToPool", &PoolManager::ReturnAllToPool);
}

PoolManager* PoolManager::Instance() { return instance.Instance(); }

void PoolManager::OnCreate() {
  // A manager that is not adopted stops here, leaving its poolContainer untouched; OnDestroy
  // likewise skips it.
  if (!instance.Adopt(*this)) return;
  if (!poolContainer) poolContainer = &object();
}

void PoolManager::OnDestroy() {
  if (!instance.Holds(*this)) return;
  // The containers inside this object's tree are being destroyed with it: copies taken back now
  // stay where they are until their own destruction.
  for (PoolBase* pool : AllPools())
    if (eng::Object* c = pool->ContainerObject(); c && c->transform().IsChildOf(transform())) pool->ForgetContainer();
  ClearAllPools();
  instance.Release(*this);
}

eng::Transform* PoolManager::CreateContainer(const std::string& name) {
  eng::Object& c = engine().CreateObject("Pool_" + name);
  if (eng::Object* parent = poolContainer.get()) c.transform().SetParent(&parent->transform(), true);
  return &c.transform();
}

std::vector<PoolBase*> PoolManager::AllPools() const {
  std::vector<PoolBase*> out;
  // CreatePool with a template can register one pool by type and by template; adding one named
  // pool gives three entries but two results.
  auto add = [&](const auto& reg) {
    for (auto& entry : reg)
      if (std::find(out.begin(), out.end(), entry.second.get()) == out.end()) out.push_back(entry.second.get());
  };
  add(typePools);
  add(templatePools);
  add(namedPools);
  return out;
}

void PoolManager::ClearAllPools() {
  // The registries keep the pools alive until every one has been cleared.
  auto types = std::move(typePools);
  auto templates = std::move(templatePools);
  auto named = std::move(namedPools);
  // Clear runs despawn hooks and events, so lookups made from them find empty registries, and a
  // pool they create is registered afresh and outlives this call.
  typePools.clear();
  templatePools.clear();
  namedPools.clear();
  std::vector<PoolBase*> seen;
  auto clear = [&](const auto& reg) {
    for (auto& entry : reg) {
      if (std::find(seen.begin(), seen.end(), entry.second.get()) != seen.end()) continue;
      seen.push_back(entry.second.get());
      entry.second->Clear();
    }
  };
  clear(types);
  clear(templates);
  clear(named);
}

void PoolManager::ReturnAllToPool() {
  for (PoolBase* pool : AllPools()) pool->ReturnAll();
}

// Lines are labelled by element type, so named pools of one type look alike. With 3 of 12 copies
// in use, the ratio passed is 0.25.
std::string PoolManager::GetPoolStats() const {
  std::string out = "=== Pool Statistics ===\n";
  for (PoolBase* pool : AllPools())
    out += eng::Format("{0}: Total={1}, InUse={2}, Available={3}, Usage={4:P}", pool->ElementTypeName(),
                       pool->TotalCount(), pool->InUseCount(), pool->AvailableCount(), pool->UsageRatio()) +
           "\n";
  return out;
}

}  // namespace PoolSystem
