#pragma once
// A worked example of game code on the level manager: fixed XP for typical game events, a daily
// login bonus (the local date of the last one stored as "LastLoginDate", "yyyy-MM-dd"), and a log
// line for every event of both kinds the manager raises (designer-wired ones tagged "[Bindable] ",
// static code events "[Static] "). Its operations are for buttons and game code.
#include "LevelSystem/Core/LevelManager.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"

namespace LevelSystem::Examples {

class LevelSystemIntegrationExample : public eng::Component {
 public:
  static constexpr const char* LAST_LOGIN_KEY = "LastLoginDate";
  static void Reflect(eng::TypeBuilder<LevelSystemIntegrationExample>& t);

  void OnEnemyKilled_Small();     // +10 XP
  void OnEnemyKilled_Medium();    // +25 XP
  void OnEnemyKilled_Boss();      // +100 XP
  void OnQuestCompleted_Main();   // +200 XP
  void OnQuestCompleted_Side();   // +50 XP
  void OnAchievementUnlocked();   // +75 XP
  // +100 XP once per local date.
  void GrantDailyLoginBonus();
  // Logs which features the current level unlocks (levels 5, 10 and 20).
  void CheckUnlocks();

  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  // The bound manager, or before the first frame binds it, LevelManager::Instance().
  Core::LevelManager* Manager();
  void Grant(int xp, const char* line);
  void HandleLevelUp(int newLevel);
  void HandleXPGained(int amount);
  void HandleRewardsEarned(const Core::LevelManager::RewardList& rewards);
  void HandleLevelChanged(int newLevel);
  void HandleXPChanged(int currentXP, int totalXP);
  void HandleRewardsReceived(const Core::LevelManager::RewardList& rewards);
  void UpdatePlayerStats(int level);
  void ProcessReward(const Core::RewardData& reward);

  eng::Ref<Core::LevelManager> levelManager;
  eng::EventToken levelUpToken, xpGainedToken, rewardsEarnedToken;
  eng::EventToken levelChangedToken, xpChangedToken, rewardsReceivedToken;
};

}  // namespace LevelSystem::Examples
