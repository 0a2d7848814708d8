/*
 * Gives the engine's registry a string name for each level-system type, both the plain records and
 * the components. The names carry no namespace: LevelUI is registered from Core although its
 * header sits under UI, and the nested DefaultRewardTier goes by its bare name, so short names
 * must stay distinct.
 */
#include "game/Registration.h"

#include "LevelSystem/Components/XPSource.h"
#include "LevelSystem/Core/LevelManager.h"
#include "LevelSystem/Core/LevelSaveManager.h"
#include "LevelSystem/Core/LevelSystemSettings.h"
#include "LevelSystem/Examples/LevelSystemIntegrationExample.h"
#include "LevelSystem/UI/LevelUI.h"
#include "engine/core/registry.h"

// Registers the component and record types of player experience levels.
void RegisterLevelSystemTypes(eng::Registry& r) {
  using namespace LevelSystem;
  r.Register<Core::RewardData>("RewardData");
  r.Register<Core::LevelData>("LevelData");
  r.Register<Core::LevelSystemSettings::DefaultRewardTier>("DefaultRewardTier");
  r.Register<Core::LevelSystemSettings>("LevelSystemSettings");
  r.Register<Core::LevelManager>("LevelManager");
  r.Register<Core::LevelSaveManager>("LevelSaveManager");
  r.Register<Core::LevelUI>("LevelUI");
  r.Register<Components::XPSource>("XPSource");
  r.Register<Examples::LevelSystemIntegrationExample>("LevelSystemIntegrationExample");
}
