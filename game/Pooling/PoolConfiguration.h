#pragma once
// A designer record listing named pools to build (create menu "Pool System/Pool Configuration"):
//
//   {"type": "PoolConfiguration",
//    "pools": [{"poolName": "Coins", "template": "templates/coin.json", "initialSize": 20, "maxSize": 50}]}
//
// InitializeAllPools makes, through the pool manager, one named pool per entry in list order:
// of PoolableObject when the template's root carries one, else of ParticleSystem when it carries
// one, else of whole objects. Pools built here always warm up and always grow (warmUp and
// autoExpand are kept for the designer but not read). Each entry logs
// "Pool '{name}' initialized with {initialSize} objects", also when the name was taken and the
// existing pool was kept; an entry without a template logs "Kalip is null for pool {name}" and
// the others still build.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"

namespace PoolSystem {

class PoolConfiguration : public eng::Record {
 public:
  struct PoolConfig {
    static void Reflect(eng::TypeBuilder<PoolConfig>& t);
    std::string poolName;
    std::shared_ptr<eng::Template> template_;  // "template" in files
    int initialSize = 10;
    int maxSize = 100;
    bool warmUp = true;
    bool autoExpand = true;
  };

  static void Reflect(eng::TypeBuilder<PoolConfiguration>& t);
  void InitializeAllPools() const;

  // ---- Pool Configurations ----
  std::vector<PoolConfig> pools;
};

}  // namespace PoolSystem
