/*
 * Triggers the building of a configuration's pools, either on creation or through the method and
 * command registered here under one name.
 */
#include "Pooling/PoolInitializer.h"

#include "engine/core/log.h"

void PoolInitializer::Reflect(eng::TypeBuilder<PoolInitializer>& t) {
  t.Field("configuration", &PoolInitializer::configuration);
  t.Field("initializeOnAwake", &PoolInitializer::initializeOnAwake);
  t.Method("InitializePools", &PoolInitializer::InitializePools);
  t.Command("InitializePools", &PoolInitializer::InitializePools);
}

void PoolInitializer::OnCreate() {
  // Pools built here already exist if InitializePools runs later, so that call keeps them and logs
  // warnings.
  if (initializeOnAwake && configuration) configuration->InitializeAllPools();
}

void PoolInitializer::InitializePools() {
  if (configuration)
    configuration->InitializeAllPools();
  else
    eng::Log::Error("Pool Configuration is not assigned!");
}
