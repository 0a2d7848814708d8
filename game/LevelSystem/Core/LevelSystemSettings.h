#pragma once
// Designer data of player experience levels: the rule for the XP each level requires, per-level
// overrides, and the rewards handed out when a level is reached. A record asset made from the
// create menu "Level System/Settings".
//
// Required XP of level L by calculationMethod (integers are 32-bit; results beyond the 32-bit range
// are held at its ends):
//   Linear       baseXP + (L - 1) x xpIncrement                          100, 150, 200, ...
//   Exponential  exponentialBase x exponentialFactor^(L - 1) in single precision, rounded to the
//                nearest integer with ties to even                        100, 150, 225, 338, ...
//   Fibonacci    baseXP, 2 x baseXP, then each the sum of the two before   100, 200, 300, 500, ...
//   Custom       the requiredXP of the first customLevels entry for L, else 100
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/asset.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/math/ease.h"

namespace LevelSystem::Core {

// One reward of a level. The level manager only passes rewards on; listeners decide what they do.
struct RewardData {
  enum class RewardType { Currency = 0, Item = 1, Unlock = 2, Boost = 3, Custom = 4 };
  static void Reflect(eng::TypeBuilder<RewardData>& t);

  RewardType type = RewardType::Currency;
  std::string rewardId;  // a currency, item or feature name
  int amount = 0;
  std::string description;  // free text (used by Custom)
};

// A designer entry for one level: overrides the rule's required XP and the reward tiers.
struct LevelData {
  static void Reflect(eng::TypeBuilder<LevelData>& t);

  int levelNumber = 0;
  int requiredXP = 0;
  std::vector<RewardData> rewards;
  float xpMultiplier = 1;      // applied to XP gained while at this level
  float rewardMultiplier = 1;  // carried for designers
};

class LevelSystemSettings : public eng::Record {
 public:
  enum class XPCalculationMethod { Linear = 0, Exponential = 1, Fibonacci = 2, Custom = 3 };
  // Rewards of every level divisible by everyNLevels (0 matches no level).
  struct DefaultRewardTier {
    static void Reflect(eng::TypeBuilder<DefaultRewardTier>& t);
    int everyNLevels = 5;
    std::vector<RewardData> rewards;
  };

  static void Reflect(eng::TypeBuilder<LevelSystemSettings>& t);

  // The rule alone (customLevels are consulted only by Custom).
  int CalculateXPForLevel(int level) const;
  // A new list: when enableDefaultRewards is on, the rewards of every tier (in list order) whose
  // everyNLevels divides the level.
  std::vector<RewardData> GetDefaultRewardsForLevel(int level) const;
  // The first customLevels entry for the level, or null.
  const LevelData* FindCustomLevel(int level) const;
  // True when no level can require a negative XP and no XP multiplier is negative, judged from the
  // rule's constants and every custom entry: then gains only ever add XP.
  bool OnlyGains() const;

  // A maxLevel below 1 is an error naming the record and the field; 100 is used.
  void OnValidate() override;

  // ---- Level Settings
  int maxLevel = 100;
  bool animateXPGain = true;  // the manager asks the HUD for a pop-up of each gain
  eng::Ease xpAnimationEase = eng::Ease::OutQuad;  // carried for designers
  float xpAnimationDuration = 0.5f;                // carried for designers
  // ---- XP Calculation
  XPCalculationMethod calculationMethod = XPCalculationMethod::Exponential;
  int baseXP = 100;
  int xpIncrement = 50;
  int exponentialBase = 100;
  float exponentialFactor = 1.5f;
  // ---- Visual Settings (carried for designers)
  eng::Color xpBarEmptyColor{0.2f, 0.2f, 0.2f, 1};
  eng::Color xpBarFullColor{0.2f, 0.8f, 0.2f, 1};
  bool showLevelUpEffects = true;
  std::shared_ptr<eng::Template> levelUpEffectTemplate;
  std::shared_ptr<eng::AudioClip> levelUpSound;
  // ---- Custom Levels and Rewards
  std::vector<LevelData> customLevels;
  bool enableDefaultRewards = true;
  std::vector<DefaultRewardTier> defaultRewardTiers;

 private:
  int GetFibonacciXP(int level) const;
};

}  // namespace LevelSystem::Core

ENG_ENUM(LevelSystem::Core::RewardData::RewardType, {LevelSystem::Core::RewardData::RewardType::Currency, "Currency"},
         {LevelSystem::Core::RewardData::RewardType::Item, "Item"},
         {LevelSystem::Core::RewardData::RewardType::Unlock, "Unlock"},
         {LevelSystem::Core::RewardData::RewardType::Boost, "Boost"},
         {LevelSystem::Core::RewardData::RewardType::Custom, "Custom"});
ENG_ENUM(LevelSystem::Core::LevelSystemSettings::XPCalculationMethod,
         {LevelSystem::Core::LevelSystemSettings::XPCalculationMethod::Linear, "Linear"},
         {LevelSystem::Core::LevelSystemSettings::XPCalculationMethod::Exponential, "Exponential"},
         {LevelSystem::Core::LevelSystemSettings::XPCalculationMethod::Fibonacci, "Fibonacci"},
         {LevelSystem::Core::LevelSystemSettings::XPCalculationMethod::Custom, "Custom"});
