/*
 * Turns the designer's settings into numbers and reward lists for a given level, keeping no state
 * beyond the record's own fields. CalculateXPForLevel picks the rule by calculationMethod, and the
 * growing rules work in a wider type before narrowing to int. FindCustomLevel serves the Custom
 * rule here, and OnlyGains judges the same constants without computing any level. OnValidate is
 * the one method that changes a field.
 */
#include "LevelSystem/Core/LevelSystemSettings.h"

#include <cmath>

#include "LevelSystem/Core/LevelMath.h"
#include "engine/core/log.h"
#include "engine/data/format.h"

namespace LevelSystem::Core {

// Each member is bound to a string that is separate from its C++ identifier, so renaming the
// member leaves the string as it was.
void RewardData::Reflect(eng::TypeBuilder<RewardData>& t) {
  t.Field("type", &RewardData::type);
  t.Field("rewardId", &RewardData::rewardId);
  t.Field("amount", &RewardData::amount);
  t.Field("description", &RewardData::description);
}

void LevelData::Reflect(eng::TypeBuilder<LevelData>& t) {
  t.Field("levelNumber", &LevelData::levelNumber);
  t.Field("requiredXP", &LevelData::requiredXP);
  t.Field("rewards", &LevelData::rewards);
  t.Field("xpMultiplier", &LevelData::xpMultiplier);
  t.Field("rewardMultiplier", &LevelData::rewardMultiplier);
}

void LevelSystemSettings::DefaultRewardTier::Reflect(eng::TypeBuilder<DefaultRewardTier>& t) {
  t.Field("everyNLevels", &DefaultRewardTier::everyNLevels);
  t.Field("rewards", &DefaultRewardTier::rewards);
}

void LevelSystemSettings::Reflect(eng::TypeBuilder<LevelSystemSettings>& t) {
  t.Menu("Level System/Settings").AssetName("LevelSystemSettings");
  t.Field("maxLevel", &LevelSystemSettings::maxLevel);
  t.Field("animateXPGain", &LevelSystemSettings::animateXPGain);
  t.Field("xpAnimationEase", &LevelSystemSettings::xpAnimationEase);
  t.Field("xpAnimationDuration", &LevelSystemSettings::xpAnimationDuration);
  t.Field("calculationMethod", &LevelSystemSettings::calculationMethod);
  t.Field("baseXP", &LevelSystemSettings::baseXP);
  t.Field("xpIncrement", &LevelSystemSettings::xpIncrement);
  t.Field("exponentialBase", &LevelSystemSettings::exponentialBase);
  t.Field("exponentialFactor", &LevelSystemSettings::exponentialFactor);
  t.Field("xpBarEmptyColor", &LevelSystemSettings::xpBarEmptyColor);
  t.Field("xpBarFullColor", &LevelSystemSettings::xpBarFullColor);
  t.Field("showLevelUpEffects", &LevelSystemSettings::showLevelUpEffects);
  t.Field("levelUpEffectTemplate", &LevelSystemSettings::levelUpEffectTemplate);
  t.Field("levelUpSound", &LevelSystemSettings::levelUpSound);
  t.Field("customLevels", &LevelSystemSettings::customLevels);
  t.Field("enableDefaultRewards", &LevelSystemSettings::enableDefaultRewards);
  t.Field("defaultRewardTiers", &LevelSystemSettings::defaultRewardTiers);
}

void LevelSystemSettings::OnValidate() {
  if (maxLevel >= 1) return;
  // Logged before the assignment so that the message shows the rejected value. There is no upper
  // limit here.
  eng::Log::Error(eng::Format("Level system settings \"{0}\": maxLevel {1} is below 1; using 100", name(), maxLevel));
  maxLevel = 100;
}

// With duplicate entries for a level the earlier one wins. The pointer refers into customLevels,
// so it must not be kept across a change to that list.
const LevelData* LevelSystemSettings::FindCustomLevel(int level) const {
  for (const LevelData& d : customLevels)
    if (d.levelNumber == level) return &d;
  return nullptr;
}

bool LevelSystemSettings::OnlyGains() const {
  for (const LevelData& d : customLevels)
    if (d.requiredXP < 0 || d.xpMultiplier < 0) return false;  // a NaN multiplier gains 0
  switch (calculationMethod) {
    case XPCalculationMethod::Linear:
      return baseXP >= 0 && xpIncrement >= 0;
    case XPCalculationMethod::Exponential:
      return exponentialBase >= 0 && !(exponentialFactor < 0);  // NaN gives 0
    case XPCalculationMethod::Fibonacci:
      return baseXP >= 0;
    case XPCalculationMethod::Custom:
      // The entries were checked above, and the fallback of 100 for a level without an entry is
      // positive.
      return true;
  }
  return true;
}

int LevelSystemSettings::CalculateXPForLevel(int level) const {
  switch (calculationMethod) {
    case XPCalculationMethod::Linear:
      // Both factors are widened first: with xpIncrement 2000000000, level 3 gives 100 +
      // 4000000000, which an int product could not hold, and the clamp then returns 2147483647.
      return ClampToInt(static_cast<int64_t>(baseXP) + (static_cast<int64_t>(level) - 1) * xpIncrement);
    case XPCalculationMethod::Exponential: {
      // Level 4 with the defaults: 1.5^3 = 3.375, times 100 is 337.5, a tie that goes to the even
      // 338. Subtracting in 64 bits keeps the lowest int level from overflowing.
      const float p = std::pow(exponentialFactor, static_cast<float>(static_cast<int64_t>(level) - 1));
      const float v = p * static_cast<float>(exponentialBase);
      return RoundHalfEvenToInt(static_cast<double>(v));
    }
    case XPCalculationMethod::Fibonacci:
      return GetFibonacciXP(level);
    case XPCalculationMethod::Custom:
      if (const LevelData* d = FindCustomLevel(level)) return d->requiredXP;
      return 100;
  }
  return 100;
}

int LevelSystemSettings::GetFibonacciXP(int level) const {
  if (level <= 1) return baseXP;
  int64_t a = baseXP;
  int64_t b = ClampToInt(2 * static_cast<int64_t>(baseXP));
  // A baseXP of 0 makes every term 0, so the loop's early exit would never trigger and a huge
  // level would run it in full.
  if (level == 2 || baseXP == 0) return static_cast<int>(b);
  // a and b hold the last two terms. For level 4 with baseXP 100 it runs twice: 100, 200 becomes
  // 200, 300, then 300, 500, and 500 is returned.
  for (int i = 0; i < level - 2; ++i) {
    const int64_t next = ClampToInt(a + b);
    a = b;
    b = next;
    // Every term has the sign of baseXP, so once held at an end of the range it stays there.
    if (b == std::numeric_limits<int>::max() || b == std::numeric_limits<int>::min()) break;
  }
  return static_cast<int>(b);
}

std::vector<RewardData> LevelSystemSettings::GetDefaultRewardsForLevel(int level) const {
  std::vector<RewardData> out;
  if (!enableDefaultRewards) return out;
  for (const DefaultRewardTier& tier : defaultRewardTiers) {
    // A remainder by zero is undefined, so this test must come before the division below. Tiers
    // add up: level 10 collects the rewards of a tier of 5 and of a tier of 10.
    if (tier.everyNLevels == 0) continue;
    // In 64 bits: INT_MIN % -1 does not fit.
    if (static_cast<int64_t>(level) % tier.everyNLevels == 0)
      out.insert(out.end(), tier.rewards.begin(), tier.rewards.end());
  }
  return out;
}

}  // namespace LevelSystem::Core
