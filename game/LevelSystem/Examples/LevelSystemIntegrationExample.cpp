/*
 * Shows how game events feed the level manager and how its answers come back, with the log as the
 * only visible effect. The event methods add XP through Grant, and the daily bonus does so itself,
 * guarded by a date in the key-value store. Results return over two channels: listeners on the
 * manager instance and subscriptions to the class's static events. Both are attached on the first
 * frame and detached on destruction by the tokens kept in between. Nothing here changes real
 * stats, items or unlocks.
 */
#include "LevelSystem/Examples/LevelSystemIntegrationExample.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/store.h"

namespace LevelSystem::Examples {

using Core::LevelManager;
using Core::RewardData;

namespace {
// The prefixes show in the log which channel delivered a message. They end in a space because the
// text is appended directly.
constexpr const char* BINDABLE_TAG = "[Bindable] ";
constexpr const char* STATIC_TAG = "[Static] ";
}  // namespace

// The methods registered by name are the ones without parameters. The handlers that take event
// arguments are attached in code instead, on the first frame.
void LevelSystemIntegrationExample::Reflect(eng::TypeBuilder<LevelSystemIntegrationExample>& t) {
  t.Menu("Level System/Examples/Level System Integration Example");
  t.State("levelManager", &LevelSystemIntegrationExample::levelManager);
  t.Method("OnEnemyKilled_Small", &LevelSystemIntegrationExample::OnEnemyKilled_Small);
  t.Method("OnEnemyKilled_Medium", &LevelSystemIntegrationExample::OnEnemyKilled_Medium);
  t.Method("OnEnemyKilled_Boss", &LevelSystemIntegrationExample::OnEnemyKilled_Boss);
  t.Method("OnQuestCompleted_Main", &LevelSystemIntegrationExample::OnQuestCompleted_Main);
  t.Method("OnQuestCompleted_Side", &LevelSystemIntegrationExample::OnQuestCompleted_Side);
  t.Method("OnAchievementUnlocked", &LevelSystemIntegrationExample::OnAchievementUnlocked);
  t.Method("GrantDailyLoginBonus", &LevelSystemIntegrationExample::GrantDailyLoginBonus);
  t.Method("CheckUnlocks", &LevelSystemIntegrationExample::CheckUnlocks);
}

// ---------------------------------------------------------------- lifecycle

void LevelSystemIntegrationExample::OnFirstFrame() {
  // Must come before the listeners and CheckUnlocks, which both read levelManager. With no manager
  // at this point the three instance listeners are not attached, while the static subscriptions
  // below need no instance and are made regardless.
  levelManager = LevelManager::Instance();
  if (LevelManager* m = levelManager.get()) {
    // The lambdas capture a raw this, so they must not be called once the component is gone. Each
    // token is kept because OnDestroy needs it to remove exactly this listener.
    levelUpToken = m->OnLevelUp.AddListener([this](int l) { HandleLevelUp(l); }, this);
    xpGainedToken = m->OnXPGained.AddListener([this](int a) { HandleXPGained(a); }, this);
    rewardsEarnedToken = m->OnRewardsEarned.AddListener(
        [this](const LevelManager::RewardList& r) { HandleRewardsEarned(r); }, this);
  }
  levelChangedToken = LevelManager::OnLevelChanged.Subscribe([this](int l) { HandleLevelChanged(l); }, this);
  xpChangedToken = LevelManager::OnXPChanged.Subscribe([this](int xp, int total) { HandleXPChanged(xp, total); }, this);
  rewardsReceivedToken = LevelManager::OnRewardsReceived.Subscribe(
      [this](const LevelManager::RewardList& r) { HandleRewardsReceived(r); }, this);
  // Logs the unlock state for the level the player starts with. Later calls come from
  // HandleLevelUp.
  CheckUnlocks();
}

void LevelSystemIntegrationExample::OnDestroy() {
  // The instance listeners can be removed only while there is a manager to ask. The static events
  // are not tied to it, so their tokens are given back outside this test.
  if (LevelManager* m = levelManager.get()) {
    m->OnLevelUp.RemoveListener(levelUpToken);
    m->OnXPGained.RemoveListener(xpGainedToken);
    m->OnRewardsEarned.RemoveListener(rewardsEarnedToken);
  }
  LevelManager::OnLevelChanged.Unsubscribe(levelChangedToken);
  LevelManager::OnXPChanged.Unsubscribe(xpChangedToken);
  LevelManager::OnRewardsReceived.Unsubscribe(rewardsReceivedToken);
}

// ---------------------------------------------------------------- game events

LevelManager* LevelSystemIntegrationExample::Manager() {
  // Before the first frame the manager is not bound yet: reach it now, so that a grant made then
  // is granted, not only logged.
  if (LevelManager* m = levelManager.get()) return m;
  // The result is not stored in levelManager, so binding stays with OnFirstFrame, and
  // CheckUnlocks, which reads the field directly, still does nothing before then.
  return LevelManager::Instance();
}

// Without a manager neither the grant nor the log line happens, so the log never reports XP that
// was not passed on. The amount in the text is a separate literal from xp: change both together.
// It names the amount handed to AddXP, before any xpMultiplier of the level.
void LevelSystemIntegrationExample::Grant(int xp, const char* line) {
  LevelManager* m = Manager();
  if (!m) return;
  m->AddXP(xp);
  eng::Log::Info(line);
}

void LevelSystemIntegrationExample::OnEnemyKilled_Small() { Grant(10, "Small enemy killed! +10 XP"); }
void LevelSystemIntegrationExample::OnEnemyKilled_Medium() { Grant(25, "Medium enemy killed! +25 XP"); }
void LevelSystemIntegrationExample::OnEnemyKilled_Boss() { Grant(100, "Boss defeated! +100 XP"); }
void LevelSystemIntegrationExample::OnQuestCompleted_Main() { Grant(200, "Main quest completed! +200 XP"); }
void LevelSystemIntegrationExample::OnQuestCompleted_Side() { Grant(50, "Side quest completed! +50 XP"); }
void LevelSystemIntegrationExample::OnAchievementUnlocked() { Grant(75, "Achievement unlocked! +75 XP"); }

void LevelSystemIntegrationExample::GrantDailyLoginBonus() {
  eng::KeyValueStore& store = engine().store();
  // Read once, so that the date compared and the date stored are the same even if midnight passes
  // during the call.
  const std::string today = eng::LocalDateText();
  if (store.GetString(LAST_LOGIN_KEY, "") == today) {
    eng::Log::Info("Daily bonus already claimed today");
    return;
  }
  // The day is never marked as claimed without the grant.
  LevelManager* m = Manager();
  if (!m) return;
  m->AddXP(100);
  store.SetString(LAST_LOGIN_KEY, today);
  eng::Log::Info("Daily login bonus! +100 XP");
}

// Nothing is remembered between calls: each one logs all three lines from the current level. The
// thresholds are inclusive, so level 10 reports the arena and crafting as unlocked and legendary
// items as locked with "Current: 10".
void LevelSystemIntegrationExample::CheckUnlocks() {
  LevelManager* m = levelManager.get();
  if (!m) return;
  const int level = m->CurrentLevel();
  eng::Log::Info(level >= 5 ? std::string("✓ Arena Mode unlocked (Requires Level 5)")
                            : eng::Format("✗ Arena Mode locked (Requires Level 5, Current: {0})", level));
  eng::Log::Info(level >= 10 ? std::string("✓ Crafting System unlocked (Requires Level 10)")
                             : eng::Format("✗ Crafting System locked (Requires Level 10, Current: {0})", level));
  eng::Log::Info(level >= 20 ? std::string("✓ Legendary Items available (Requires Level 20)")
                             : eng::Format("✗ Legendary Items locked (Requires Level 20, Current: {0})", level));
}

// ---------------------------------------------------------------- handlers

void LevelSystemIntegrationExample::HandleLevelUp(int newLevel) {
  eng::Log::Info(BINDABLE_TAG + eng::Format("Level Up! Now level {0}", newLevel));
  // True for 10, 20, 30 and so on. This is only a message, as rewards arrive separately through
  // HandleRewardsEarned.
  if (newLevel % 10 == 0) eng::Log::Info(eng::Format("Milestone reached! Level {0} bonus granted!", newLevel));
  UpdatePlayerStats(newLevel);
  // Takes the level from the manager again, not from newLevel.
  CheckUnlocks();
}

void LevelSystemIntegrationExample::HandleXPGained(int amount) {
  eng::Log::Info(BINDABLE_TAG + eng::Format("Gained {0} XP", amount));
}

void LevelSystemIntegrationExample::HandleRewardsEarned(const LevelManager::RewardList& rewards) {
  eng::Log::Info(BINDABLE_TAG + eng::Format("Earned {0} rewards!", rewards.size()));
  for (const RewardData& r : rewards) ProcessReward(r);
}

void LevelSystemIntegrationExample::HandleLevelChanged(int newLevel) {
  eng::Log::Info(STATIC_TAG + eng::Format("Level changed to {0}", newLevel));
}

void LevelSystemIntegrationExample::HandleXPChanged(int currentXP, int totalXP) {
  eng::Log::Info(STATIC_TAG + eng::Format("XP: {0} (Total: {1})", currentXP, totalXP));
}

// Logs only the count. ProcessReward is called from the instance handler alone, so a list
// announced on both channels is not processed twice.
void LevelSystemIntegrationExample::HandleRewardsReceived(const LevelManager::RewardList& rewards) {
  eng::Log::Info(STATIC_TAG + eng::Format("Received {0} rewards", rewards.size()));
}

// Level 7 logs +70 health and +14 damage. The products are 64-bit because level * 10 leaves the
// int range above level 214748364.
void LevelSystemIntegrationExample::UpdatePlayerStats(int level) {
  eng::Log::Info(eng::Format("Player stats updated for level {0}:", level));
  eng::Log::Info(eng::Format("  Health Bonus: +{0}", static_cast<int64_t>(level) * 10));
  eng::Log::Info(eng::Format("  Damage Bonus: +{0}", static_cast<int64_t>(level) * 2));
}

// The type decides which fields matter: Unlock ignores amount, and Custom uses the description
// alone. An amount of 3 reads "3x" before an item's id but "x3" after a boost's. A type value
// outside the enum logs nothing.
void LevelSystemIntegrationExample::ProcessReward(const RewardData& reward) {
  switch (reward.type) {
    case RewardData::RewardType::Currency:
      eng::Log::Info(eng::Format("  + {0} {1}", reward.amount, reward.rewardId));
      break;
    case RewardData::RewardType::Item:
      eng::Log::Info(eng::Format("  + {0}x {1}", reward.amount, reward.rewardId));
      break;
    case RewardData::RewardType::Unlock:
      eng::Log::Info("  Unlocked: " + reward.rewardId);
      break;
    case RewardData::RewardType::Boost:
      eng::Log::Info(eng::Format("  Boost: {0} x{1}", reward.rewardId, reward.amount));
      break;
    case RewardData::RewardType::Custom:
      eng::Log::Info("  Custom: " + reward.description);
      break;
  }
}

}  // namespace LevelSystem::Examples
