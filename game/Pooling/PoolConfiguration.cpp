/*
 * Turns a designer's list of pool entries into named pools held by the pool manager. Reflection
 * binds the record's fields to their file keys, and the build step then walks the list, probing
 * each template to choose an element type before handing over the name and sizes.
 */
#include "Pooling/PoolConfiguration.h"

#include "Pooling/PoolManager.h"
#include "Pooling/PoolableObject.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/render/particle_system.h"

namespace PoolSystem {

void PoolConfiguration::PoolConfig::Reflect(eng::TypeBuilder<PoolConfig>& t) {
  t.Field("poolName", &PoolConfig::poolName);
  t.Field("template", &PoolConfig::template_);
  t.Field("initialSize", &PoolConfig::initialSize);
  t.Field("maxSize", &PoolConfig::maxSize);
  t.Field("warmUp", &PoolConfig::warmUp);
  t.Field("autoExpand", &PoolConfig::autoExpand);
}

void PoolConfiguration::Reflect(eng::TypeBuilder<PoolConfiguration>& t) {
  t.Menu("Pool System/Pool Configuration").AssetName("PoolConfiguration");
  t.Field("pools", &PoolConfiguration::pools);
}

void PoolConfiguration::InitializeAllPools() const {
  for (const PoolConfig& entry : pools) {
    if (!entry.template_) {
      eng::Log::Warning("Kalip is null for pool " + entry.poolName);
      continue;
    }
    // Fetched only once an entry has a template, because Instance() may create the manager;
    // without one no later entry could build either, so the loop ends.
    PoolManager* manager = PoolManager::Instance();
    if (!manager) return;
    eng::Engine& engine = manager->engine();
    // Order decides the type: a root carrying both components gets a PoolableObject pool, and
    // GetFromPool<eng::ParticleSystem> on that name then yields null.
    if (detail::TemplateCarries<PoolableObject>(engine, *entry.template_))
      manager->CreateNamedPool<PoolableObject>(entry.poolName, entry.template_, entry.initialSize, entry.maxSize);
    else if (detail::TemplateCarries<eng::ParticleSystem>(engine, *entry.template_))
      manager->CreateNamedPool<eng::ParticleSystem>(entry.poolName, entry.template_, entry.initialSize,
                                                    entry.maxSize);
    else
      manager->CreateNamedPool<eng::Object>(entry.poolName, entry.template_, entry.initialSize, entry.maxSize);
    eng::Log::Info(eng::Format("Pool '{0}' initialized with {1} objects", entry.poolName, entry.initialSize));
  }
}

}  // namespace PoolSystem
