#pragma once
// The player's experience level: the level, the XP gathered inside it and the XP gathered in all.
// XP gains turn into level-ups by the rule of the settings asset; each level reached hands out its
// rewards. One live manager at a time, reached through Instance(); it survives scene loads. A
// second manager destroys its own object at creation and neither loads nor saves.
//
// Stored integers (written, and the store flushed, at the end of AddXP, SetLevel, RestoreProgress
// and ResetProgress, when the app pauses or loses focus, and when the adopted manager is
// destroyed): "LevelSystem_CurrentLevel" (absent: 1), "LevelSystem_CurrentXP" (0),
// "LevelSystem_TotalXP" (0). A stored value of another type is an error naming the store file and
// the key; the default is used. Stored numbers no operation can leave (see ProgressProblem: a level
// below 1 or above maxLevel, negative XP, a total below the XP) are errors naming the file and the
// key too, and are held to the nearest reachable value.
//
// Events are raised synchronously inside the operation that causes them, so handlers see the
// manager mid-operation. AddXP raises OnXPGained(gained), OnXPChanged(currentXP, totalXP), then per
// level gained [OnRewardsEarned, OnRewardsReceived (only when the level has rewards)], OnLevelUp,
// OnLevelChanged, then once OnProgressUpdate. SetLevel and RestoreProgress raise OnLevelChanged and
// OnProgressUpdate; ResetProgress raises OnProgressUpdate(0) only.
//
// Without a settings asset every level requires 100 XP and has no rewards; maxLevel, animateXPGain
// and the XP multiplier take the defaults of a new settings asset (100, true, 1).
//
// All arithmetic is 32-bit with results held at the ends of the range. Progress is currentXP over
// the required XP; a requirement of 0 counts as met (progress 1).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "InstanceSlot.h"
#include "LevelSystem/Core/LevelSystemSettings.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_event.h"

namespace LevelSystem::Core {

class LevelManager : public eng::Component {
 public:
  static constexpr const char* SAVE_KEY_LEVEL = "LevelSystem_CurrentLevel";
  static constexpr const char* SAVE_KEY_XP = "LevelSystem_CurrentXP";
  static constexpr const char* SAVE_KEY_TOTAL_XP = "LevelSystem_TotalXP";
  using RewardList = std::vector<RewardData>;
  static void Reflect(eng::TypeBuilder<LevelManager>& t);

  // The live manager: the adopted one, else the first active one in the loaded scenes, else a new
  // object "LevelManager" with a manager (no settings) that loads the stored progress. Null only
  // when no engine exists.
  static LevelManager* Instance();
  // The adopted manager when it is live, without searching or creating one.
  static LevelManager* Existing();

  int CurrentLevel() const { return currentLevel; }
  int CurrentXP() const { return currentXP; }
  int TotalXP() const { return totalXP; }
  int CurrentLevelRequiredXP() const { return GetRequiredXPForLevel(currentLevel); }
  float CurrentProgress() const;

  // Gains XP times the multiplier of the current level (rounded, ties to even), then levels up as
  // far as the XP reaches and maxLevel allows. Amounts of 0 or less are ignored.
  void AddXP(int amount);
  // Jumps to a level in 1..maxLevel (others are ignored). Without keepProgress, currentXP becomes 0
  // and totalXP the sum of the requirements of the levels below. Never levels up or rewards.
  void SetLevel(int level, bool keepProgress = true);
  // Puts back a saved level, XP and total (a state ProgressProblem rejects is refused: false).
  // Like SetLevel, it neither levels up nor rewards.
  bool RestoreProgress(int level, int xp, int total);
  // Whether a saved level, XP and total form a state this manager's operations can reach. A level
  // outside 1..maxLevel never is. SetLevel keeping progress takes any XP and total to any level, so
  // neither is bound by the level's requirements; while every requirement and multiplier is 0 or
  // more (OnlyGains) XP is never negative and the total never below the XP, since every gain adds
  // to both and only level-ups (taking XP) and SetLevel without progress (XP 0) change one alone.
  // With negative ones any XP and total can be reached. Empty when the state is reachable; else
  // the first member that is not, as "<member> <value> is ...", and `member` names it.
  std::string ProgressProblem(int level, int xp, int total, std::string* member = nullptr) const;
  // Whether no requirement or multiplier of the settings is negative (none: true).
  bool OnlyGains() const;
  // The store held no progress of this manager's when it loaded ("LevelSystem_CurrentLevel" was
  // absent: a first run, or preferences that were lost), and no saved record has been restored.
  bool StartedFresh() const { return startedFresh; }
  // The save record files written in this run (by any save manager), so that a fresh start's
  // later saves do not take a file of their own for the player's earlier progress.
  void NoteRecordFileWritten(const std::string& path) { recordFilesWritten.insert(path); }
  bool WroteRecordFile(const std::string& path) const { return recordFilesWritten.count(path) > 0; }
  // Back to level 1 with no XP.
  void ResetProgress();

  // The requirement of a level: 100 without settings, else the first custom entry's, else the rule.
  int GetRequiredXPForLevel(int level) const;
  // Without settings none; a custom entry's own rewards (tiers not consulted); else the tiers'.
  RewardList GetRewardsForLevel(int level) const;

  const std::shared_ptr<LevelSystemSettings>& Settings() const { return settings; }
  void SetSettings(std::shared_ptr<LevelSystemSettings> s) { settings = std::move(s); }
  // maxLevel of the settings (the default without them).
  int MaxLevel() const { return Config().maxLevel; }

  // ---- designer-wired events (file calls first, then code listeners, in the order added)
  eng::UiEvent<int> OnLevelUp;                   // the new level
  eng::UiEvent<int> OnXPGained;                  // the XP actually added
  eng::UiEvent<const RewardList&> OnRewardsEarned;
  eng::UiEvent<float> OnProgressUpdate;          // progress inside the level

  // ---- code events, shared by the whole process
  static inline eng::Event<int> OnLevelChanged;
  static inline eng::Event<int, int> OnXPChanged;  // currentXP, totalXP
  static inline eng::Event<const RewardList&> OnRewardsReceived;

  void OnCreate() override;
  void OnDestroy() override;
  void OnPause(bool paused) override;
  void OnFocus(bool focused) override;

 private:
  const LevelSystemSettings& Config() const;
  bool IsAdopted() const;
  void CheckLevelUp();
  float GetXPMultiplier() const;
  int CalculateTotalXPForLevel(int level) const;
  void SaveProgress();
  void LoadProgress();

  inline static InstanceSlot<LevelManager> _instance{
      {.search = true, .create = true, .keepAcrossLoads = true, .objectName = "LevelManager"}};

  std::shared_ptr<LevelSystemSettings> settings;
  int currentLevel = 1;
  int currentXP = 0;
  int totalXP = 0;
  bool startedFresh = true;
  std::set<std::string> recordFilesWritten;
};

}  // namespace LevelSystem::Core
