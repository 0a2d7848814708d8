// The worked example: its XP for game events, the daily bonus and its log of the manager's events.
#include "LevelSystem/Examples/LevelSystemIntegrationExample.h"
#include "level_fixture.h"

namespace level_test {
namespace {

using LevelSystem::Examples::LevelSystemIntegrationExample;
using Strings = std::vector<std::string>;

// Runs LevelSystemIntegrationExample beside a real LevelManager and judges it by the log it writes
// and by the manager's TotalXP. Start makes the manager first, then the example, then runs one
// frame, and leaves the manager in the shared pointer that the tests read. Tests that need calls
// before the first frame build both objects themselves and must set that pointer too. The log
// gathers everything since its last Clear, so a test clears it just before the step it wants to
// see.
class ExampleTest : public LevelTest {
 protected:
  LevelSystemIntegrationExample& Start(std::shared_ptr<LevelSystemSettings> s = std::make_shared<LevelSystemSettings>()) {
    manager = &MakeManager(std::move(s));
    eng::Object& o = engine->CreateObject("Example");
    auto* e = o.AddComponent<LevelSystemIntegrationExample>();
    Frames(1);
    return *e;
  }
  // Keeps the text and drops the severity, so expectations on these strings do not check at which
  // level a line was logged.
  Strings Lines() {
    Strings out;
    for (auto& l : log->lines()) out.push_back(l.text);
    return out;
  }
  // True when `expected` appears in the log in this order (other lines may come between).
  ::testing::AssertionResult InOrder(const Strings& expected) {
    Strings lines = Lines();
    // The cursor only moves forward. With lines a, x, b the list {a, b} passes: a is taken at 0, x
    // is skipped, b is taken at 2. The list {b, a} fails on a, because the cursor is already at
    // the end.
    size_t at = 0;
    for (const std::string& e : expected) {
      while (at < lines.size() && lines[at] != e) ++at;
      if (at == lines.size()) return ::testing::AssertionFailure() << "missing or out of order: " << e;
      ++at;
    }
    // Each match also consumed its line, so a text listed twice in `expected` has to be logged
    // twice.
    return ::testing::AssertionSuccess();
  }
  LevelManager* manager = nullptr;
};

TEST_F(ExampleTest, AtLevelOneEveryFeatureIsLocked) {
  Start();
  // Compares the whole log, so an additional line from the manager or the example during start-up
  // fails here as well.
  EXPECT_EQ(Lines(), (Strings{"✗ Arena Mode locked (Requires Level 5, Current: 1)",
                              "✗ Crafting System locked (Requires Level 10, Current: 1)",
                              "✗ Legendary Items locked (Requires Level 20, Current: 1)"}));
}

TEST_F(ExampleTest, ALevelUpToTenLogsMilestoneStatsAndUnlocksInOrder) {
  auto s = std::make_shared<LevelSystemSettings>();
  s->customLevels.resize(1);
  // Level 10's entry supplies the rewards for reaching 10, while its requiredXP applies to leaving
  // 10. The step from 9 to 10 still costs the default 100 * 1.5^8 = 2562.89, rounded to 2563.
  s->customLevels[0].levelNumber = 10;
  s->customLevels[0].requiredXP = 100;
  s->customLevels[0].rewards = {Reward(RewardType::Currency, "Gold", 50), Reward(RewardType::Item, "Potion", 3),
                                Reward(RewardType::Unlock, "Arena", 0), Reward(RewardType::Boost, "XP", 2),
                                Reward(RewardType::Custom, "", 0, "A hat")};
  Start(s);
  // The jump keeps progress, so the total stays 0 and the gain below is logged as "Total: 2563".
  manager->SetLevel(9);
  log->Clear();
  manager->AddXP(manager->CurrentLevelRequiredXP());
  EXPECT_TRUE(InOrder({"[Bindable] Gained 2563 XP", "[Static] XP: 2563 (Total: 2563)", "[Bindable] Earned 5 rewards!",
                       "  + 50 Gold", "  + 3x Potion", "  Unlocked: Arena", "  Boost: XP x2", "  Custom: A hat",
                       "[Static] Received 5 rewards", "[Bindable] Level Up! Now level 10",
                       "Milestone reached! Level 10 bonus granted!", "Player stats updated for level 10:",
                       "  Health Bonus: +100", "  Damage Bonus: +20", "✓ Arena Mode unlocked (Requires Level 5)",
                       "✓ Crafting System unlocked (Requires Level 10)",
                       "✗ Legendary Items locked (Requires Level 20, Current: 10)", "[Static] Level changed to 10"}));
}

TEST_F(ExampleTest, GameEventsGrantTheirXPAndSayWhatTheyAsked) {
  struct Case {
    void (LevelSystemIntegrationExample::*op)();
    int xp;
    const char* line;
  };
  const Case cases[] = {{&LevelSystemIntegrationExample::OnEnemyKilled_Small, 10, "Small enemy killed! +10 XP"},
                        {&LevelSystemIntegrationExample::OnEnemyKilled_Medium, 25, "Medium enemy killed! +25 XP"},
                        {&LevelSystemIntegrationExample::OnEnemyKilled_Boss, 100, "Boss defeated! +100 XP"},
                        {&LevelSystemIntegrationExample::OnQuestCompleted_Main, 200, "Main quest completed! +200 XP"},
                        {&LevelSystemIntegrationExample::OnQuestCompleted_Side, 50, "Side quest completed! +50 XP"},
                        {&LevelSystemIntegrationExample::OnAchievementUnlocked, 75, "Achievement unlocked! +75 XP"}};
  // Called by game code before the example's first frame, and after it.
  for (bool firstFrameRan : {false, true}) {
    SCOPED_TRACE(firstFrameRan ? "after the first frame" : "before the first frame");
    // A second manager would remove itself, so the one from the first pass has to be gone before
    // the next is made.
    if (LevelManager* old = engine->FindFirst<LevelManager>()) engine->DestroyImmediate(&old->object());
    manager = &MakeManager();
    auto* e = engine->CreateObject("Example").AddComponent<LevelSystemIntegrationExample>();
    if (firstFrameRan) Frames(1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line);
      // Gains are measured as a difference, so the XP collected by earlier rows or an earlier pass
      // does not matter.
      const int before = manager->TotalXP();
      log->Clear();
      (e->*c.op)();
      EXPECT_EQ(manager->TotalXP() - before, c.xp);
      // On a fresh store the boss row brings the total to 10 + 25 + 100 = 135, past level 1's 100,
      // so a level-up happens inside that call. The event's own line must still come last.
      EXPECT_EQ(Lines().back(), c.line);
    }
    engine->DestroyImmediate(&e->object());
  }
}

TEST_F(ExampleTest, TheDailyBonusIsGrantedOncePerDate) {
  LevelSystemIntegrationExample& e = Start();
  e.GrantDailyLoginBonus();
  EXPECT_EQ(manager->TotalXP(), 100);
  EXPECT_EQ(Lines().back(), "Daily login bonus! +100 XP");
  EXPECT_EQ(engine->store().GetString(LevelSystemIntegrationExample::LAST_LOGIN_KEY), eng::LocalDateText());
  e.GrantDailyLoginBonus();
  EXPECT_EQ(manager->TotalXP(), 100);
  EXPECT_EQ(Lines().back(), "Daily bonus already claimed today");
  // The stored date alone decides: any text other than today's date lets the bonus through again.
  engine->store().SetString(LevelSystemIntegrationExample::LAST_LOGIN_KEY, "2000-01-01");  // an earlier day
  e.GrantDailyLoginBonus();
  EXPECT_EQ(manager->TotalXP(), 200);
}

TEST_F(ExampleTest, TheDailyBonusBeforeTheFirstFrameIsGrantedNotLost) {
  manager = &MakeManager();
  auto* e = engine->CreateObject("Example").AddComponent<LevelSystemIntegrationExample>();
  e->GrantDailyLoginBonus();  // no frame has run yet
  EXPECT_EQ(manager->TotalXP(), 100);
  EXPECT_EQ(engine->store().GetString(LevelSystemIntegrationExample::LAST_LOGIN_KEY), eng::LocalDateText());
  Frames(1);
  // The first frame must neither forget the claim nor pay it again, so the second request is
  // refused.
  e->GrantDailyLoginBonus();
  EXPECT_EQ(manager->TotalXP(), 100);
  EXPECT_EQ(Lines().back(), "Daily bonus already claimed today");
}

TEST_F(ExampleTest, ADestroyedExampleStopsListening) {
  LevelSystemIntegrationExample& e = Start();
  // OnXPChanged is static and outlives the objects that subscribe to it, so the check is for
  // exactly one subscription less.
  const size_t before = LevelManager::OnXPChanged.Count();
  engine->Destroy(&e.object());
  // Destroy is deferred, unlike DestroyImmediate; the frame lets it take effect.
  Frames(1);
  EXPECT_EQ(LevelManager::OnXPChanged.Count(), before - 1);
  EXPECT_EQ(manager->OnXPGained.listenerCount(), 0u);
  log->Clear();
  manager->AddXP(10);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace level_test
