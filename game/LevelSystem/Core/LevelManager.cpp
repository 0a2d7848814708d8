/*
 * Turns XP gains into levels and rewards and keeps the level, the XP and the total in the engine's
 * key-value store. The adopted manager loads them in OnCreate and corrects numbers its operations
 * could not have left. The operations change the fields, raise events and write the store.
 * Requirements, rewards and the multiplier are looked up in the settings asset at each use, so a
 * replaced asset counts from the next lookup. ProgressProblem defines which states are acceptable:
 * RestoreProgress refuses the others, and LoadProgress moves stored numbers to meet the same rule.
 */
#include "LevelSystem/Core/LevelManager.h"

#include <algorithm>

#include "LevelSystem/Core/LevelMath.h"
#include "LevelSystem/UI/LevelUI.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"
#include "engine/math/mathf.h"

namespace LevelSystem::Core {

namespace {

// Built at the first call and kept until the process ends, so the reference Config() hands out
// stays valid.
const LevelSystemSettings& DefaultSettings() {
  static const LevelSystemSettings defaults;
  return defaults;
}

// A stored integer; a value of another type is reported and gives `def`.
int ReadStoredInt(const eng::KeyValueStore& store, const std::string& key, int def) {
  auto it = store.values().find(key);
  if (it == store.values().end()) return def;
  // No conversion is tried: a level stored as the text "7" is reported and replaced by `def`.
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  eng::Log::Error(eng::Format("{0}: stored value \"{1}\" is not an integer; using {2}", store.path(), key, def));
  return def;
}

}  // namespace

void LevelManager::Reflect(eng::TypeBuilder<LevelManager>& t) {
  t.Menu("Level System/Level Manager");
  t.Field("settings", &LevelManager::settings);
  t.State("currentLevel", &LevelManager::currentLevel);
  t.State("currentXP", &LevelManager::currentXP);
  t.State("totalXP", &LevelManager::totalXP);
  t.Getter("currentLevelRequiredXP", [](const LevelManager& m) { return m.CurrentLevelRequiredXP(); });
  t.Getter("currentProgress", [](const LevelManager& m) { return m.CurrentProgress(); });
  t.Field("OnLevelUp", &LevelManager::OnLevelUp);
  t.Field("OnXPGained", &LevelManager::OnXPGained);
  t.Field("OnRewardsEarned", &LevelManager::OnRewardsEarned);
  t.Field("OnProgressUpdate", &LevelManager::OnProgressUpdate);
  t.Method("AddXP", &LevelManager::AddXP);
  t.Method("ResetProgress", &LevelManager::ResetProgress);
  // A pointer to SetLevel would need both arguments, since default arguments do not travel with
  // member pointers; the lambda fills in keepProgress.
  t.Method("SetLevel", [](LevelManager& m, int level) { m.SetLevel(level); });  // keeping the progress
}

// ---------------------------------------------------------------- instance and lifecycle

LevelManager* LevelManager::Instance() { return _instance.Instance(); }

LevelManager* LevelManager::Existing() { return _instance.Held(); }

bool LevelManager::IsAdopted() const { return _instance.Holds(*this); }

// Loading waits for the adoption. A manager that is turned down keeps its initial fields, and the
// IsAdopted() tests below keep those from being saved over the real progress.
void LevelManager::OnCreate() {
  if (!_instance.Adopt(*this)) return;
  LoadProgress();
}

void LevelManager::OnDestroy() {
  if (IsAdopted()) SaveProgress();
}

void LevelManager::OnPause(bool paused) {
  if (paused && IsAdopted()) SaveProgress();
}

void LevelManager::OnFocus(bool focused) {
  if (!focused && IsAdopted()) SaveProgress();
}

// The fallback serves maxLevel and animateXPGain. The requirement and reward lookups test
// `settings` themselves, because without an asset they use fixed answers and not the rule of a
// default asset.
const LevelSystemSettings& LevelManager::Config() const { return settings ? *settings : DefaultSettings(); }

// ---------------------------------------------------------------- queries

float LevelManager::CurrentProgress() const { return ProgressOf(currentXP, CurrentLevelRequiredXP()); }

int LevelManager::GetRequiredXPForLevel(int level) const {
  if (!settings) return 100;
  if (const LevelData* d = settings->FindCustomLevel(level)) return d->requiredXP;
  return settings->CalculateXPForLevel(level);
}

LevelManager::RewardList LevelManager::GetRewardsForLevel(int level) const {
  if (!settings) return {};
  if (const LevelData* d = settings->FindCustomLevel(level)) return d->rewards;
  return settings->GetDefaultRewardsForLevel(level);
}

float LevelManager::GetXPMultiplier() const {
  if (!settings) return 1;
  const LevelData* d = settings->FindCustomLevel(currentLevel);
  return d ? d->xpMultiplier : 1.f;
}

// Adds the requirements of levels 1 to level - 1: at 100 XP each, level 4 gives 300 and level 1
// gives 0. Clamping after each addition keeps the 64-bit sum within int range, so the final cast
// loses nothing.
int LevelManager::CalculateTotalXPForLevel(int level) const {
  int64_t sum = 0;
  for (int l = 1; l < level; ++l) sum = ClampToInt(sum + GetRequiredXPForLevel(l));
  return static_cast<int>(sum);
}

// ---------------------------------------------------------------- operations

void LevelManager::AddXP(int amount) {
  if (amount <= 0) return;
  // The multiplier is read once, for the level held before the gain, so XP that carries over into
  // later levels is not scaled again. With multiplier 1.5, an amount of 5 gives 7.5 and is rounded
  // to 8.
  const int gained = eng::RoundToInt(static_cast<float>(amount) * GetXPMultiplier());
  currentXP = SaturatingAdd(currentXP, gained);
  totalXP = SaturatingAdd(totalXP, gained);
  // Raised before CheckLevelUp, so handlers can see currentXP at or above the requirement of the
  // level still held.
  OnXPGained.Invoke(gained);
  OnXPChanged.Invoke(currentXP, totalXP);
  if (Config().animateXPGain)
    if (LevelUI* hud = LevelUI::Instance()) hud->AnimateXPGain(gained);
  CheckLevelUp();
  SaveProgress();
}

void LevelManager::CheckLevelUp() {
  const int maxLevel = Config().maxLevel;
  // One gain can pass several levels: at 100 XP each, level 1 with 250 XP ends at level 3 with 50.
  // The condition reads the fields again on each turn, so changes made by event handlers count.
  while (currentLevel < maxLevel && currentXP >= GetRequiredXPForLevel(currentLevel)) {
    // Must come before the increment: the price is that of the level being left, not of the one
    // reached.
    currentXP = SaturatingSub(currentXP, GetRequiredXPForLevel(currentLevel));
    const int newLevel = ++currentLevel;
    const RewardList rewards = GetRewardsForLevel(newLevel);
    if (!rewards.empty()) {
      OnRewardsEarned.Invoke(rewards);
      OnRewardsReceived.Invoke(rewards);
    }
    OnLevelUp.Invoke(newLevel);
    OnLevelChanged.Invoke(newLevel);
    if (LevelUI* hud = LevelUI::Instance()) hud->AnimateLevelUp(newLevel);
  }
  // At the top level surplus XP is cut to the requirement, so 340 XP against 100 becomes 100 and
  // progress shows 1; totalXP keeps the whole gain. A level above a since lowered maxLevel is
  // pulled down here too.
  if (currentLevel >= maxLevel) {
    currentLevel = maxLevel;
    currentXP = std::min(currentXP, GetRequiredXPForLevel(maxLevel));
  }
  OnProgressUpdate.Invoke(CurrentProgress());
}

// CheckLevelUp is not called, so kept XP may exceed the new level's requirement until the next
// AddXP turns it into levels. At 100 XP each, SetLevel(4, false) leaves currentXP 0 and totalXP
// 300.
void LevelManager::SetLevel(int level, bool keepProgress) {
  if (level < 1 || level > Config().maxLevel) return;
  currentLevel = level;
  if (!keepProgress) {
    currentXP = 0;
    totalXP = CalculateTotalXPForLevel(level);
  }
  OnLevelChanged.Invoke(currentLevel);
  OnProgressUpdate.Invoke(CurrentProgress());
  SaveProgress();
}

bool LevelManager::RestoreProgress(int level, int xp, int total) {
  // Checked before the first assignment, so a refused record leaves fields, store and listeners
  // untouched.
  if (!ProgressProblem(level, xp, total).empty()) return false;
  currentLevel = level;
  currentXP = xp;
  totalXP = total;
  // The state now comes from a saved record, so LevelSaveManager no longer treats its save file as
  // the only copy of earlier progress.
  startedFresh = false;
  OnLevelChanged.Invoke(currentLevel);
  OnProgressUpdate.Invoke(CurrentProgress());
  SaveProgress();
  return true;
}

std::string LevelManager::ProgressProblem(int level, int xp, int total, std::string* member) const {
  auto problem = [&](const char* name, std::string text) {
    if (member) *member = name;
    return text;
  };
  // Only what no sequence of operations reaches: SetLevel keeping progress moves to any level with
  // any XP and total, so neither is measured against the level's requirements.
  const int maxLevel = Config().maxLevel;
  if (level < 1 || level > maxLevel)
    return problem("currentLevel", eng::Format("currentLevel {0} is outside 1..{1}", level, maxLevel));
  // Requirements and multipliers that can be negative can take XP away: then any XP is reachable.
  if (!OnlyGains()) return {};
  // Reports the first failure only: XP 80 with total 50 passes this test and fails the next one,
  // naming totalXP.
  if (xp < 0) return problem("currentXP", eng::Format("currentXP {0} is below 0", xp));
  if (total < xp)
    return problem("totalXP", eng::Format("totalXP {0} is below currentXP {1}, which it always includes", total, xp));
  return {};
}

bool LevelManager::OnlyGains() const { return !settings || settings->OnlyGains(); }

void LevelManager::ResetProgress() {
  totalXP = 0;
  currentLevel = 1;
  currentXP = 0;
  SaveProgress();
  OnProgressUpdate.Invoke(0.f);
}

// ---------------------------------------------------------------- store

void LevelManager::SaveProgress() {
  eng::KeyValueStore& store = engine().store();
  store.SetInt(SAVE_KEY_LEVEL, currentLevel);
  store.SetInt(SAVE_KEY_XP, currentXP);
  store.SetInt(SAVE_KEY_TOTAL_XP, totalXP);
  store.Save();
}

void LevelManager::LoadProgress() {
  const eng::KeyValueStore& store = engine().store();
  // Has to be asked before the first SaveProgress, which writes this key and would make each start
  // look like a continued one.
  startedFresh = !store.HasKey(SAVE_KEY_LEVEL);
  currentLevel = ReadStoredInt(store, SAVE_KEY_LEVEL, 1);
  currentXP = ReadStoredInt(store, SAVE_KEY_XP, 0);
  totalXP = ReadStoredInt(store, SAVE_KEY_TOTAL_XP, 0);
  // Stored numbers that no operation could have left are held to the nearest ones that could, so
  // every state the manager holds is one its save records accept.
  auto hold = [&](const char* key, int& value, int to, const char* why) {
    // The message is built before `value` is overwritten, so it shows the stored number.
    eng::Log::Error(eng::Format("{0}: stored value \"{1}\" {2} {3}; using {4}", store.path(), key, value, why, to));
    value = to;
  };
  if (currentLevel < 1) hold(SAVE_KEY_LEVEL, currentLevel, 1, "is below 1");
  if (currentLevel > MaxLevel())
    hold(SAVE_KEY_LEVEL, currentLevel, MaxLevel(), eng::Format("is above maxLevel {0}", MaxLevel()).c_str());
  if (OnlyGains()) {
    // XP is corrected before the total is compared with it: stored XP -20 and total -10 become 0
    // and 0.
    if (currentXP < 0) hold(SAVE_KEY_XP, currentXP, 0, "is below 0");
    if (totalXP < currentXP)
      hold(SAVE_KEY_TOTAL_XP, totalXP, currentXP, eng::Format("is below \"{0}\" {1}", SAVE_KEY_XP, currentXP).c_str());
  }
}

}  // namespace LevelSystem::Core
