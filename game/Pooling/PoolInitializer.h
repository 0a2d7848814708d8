#pragma once
// Builds the pools of a configuration when the scene starts (on creation, with
// initializeOnAwake set and a configuration given; a missing one is skipped silently), or when
// InitializePools is called ("Pool Configuration is not assigned!" without one).
//
//   {"type": "PoolInitializer", "configuration": "settings/pools.json", "initializeOnAwake": true}
#include <memory>

#include "Pooling/PoolConfiguration.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

class PoolInitializer : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PoolInitializer>& t);

  void OnCreate() override;
  void InitializePools();

  // ---- Configuration ----
  std::shared_ptr<PoolSystem::PoolConfiguration> configuration;
  bool initializeOnAwake = true;
};
