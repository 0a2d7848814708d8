#pragma once
// What every benchmark's engine starts from: the game's assets, a scratch data folder, seed 1.
#include <filesystem>

#include "engine/core/engine.h"

namespace bench {

inline eng::EngineConfig Config() {
  eng::EngineConfig cfg;
  cfg.assetRoot = TRAPROAD_DEFAULT_ASSET_DIR;
  cfg.dataDir = (std::filesystem::temp_directory_path() / "traproad-bench").string();
  cfg.seed = 1;
  return cfg;
}

}  // namespace bench
