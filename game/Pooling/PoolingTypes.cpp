#include "game/Registration.h"

#include "Pooling/PoolConfiguration.h"
#include "Pooling/PoolInitializer.h"
#include "Pooling/PoolManager.h"
#include "Pooling/PoolableObject.h"
#include "Pooling/PooledEmitter.h"
#include "Tools/LevelMaker.h"
#include "Tools/RoadHandler.h"
#include "engine/core/registry.h"

// Registers the component and record types of the event bus, the object pools and the level authoring tools.
void RegisterFoundationTypes(eng::Registry& r) {
  r.Register<PoolSystem::PoolManager>("PoolManager");
  r.Register<PoolSystem::PoolableObject>("PoolableObject");
  r.Register<PoolSystem::PoolConfiguration::PoolConfig>("PoolConfig");
  r.Register<PoolSystem::PoolConfiguration>("PoolConfiguration");
  r.Register<PoolInitializer>("PoolInitializer");
  r.Register<PoolSystem::PooledEmitter>("PooledEmitter");
  r.Register<LevelMaker>("LevelMaker");
  r.Register<RoadHandler>("RoadHandler");
}
