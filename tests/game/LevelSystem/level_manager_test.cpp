// The level manager and its settings: the XP rules, level-ups, rewards, jumps and the stored progress.
#include <climits>

#include "level_fixture.h"

namespace level_test {
namespace {

using Strings = std::vector<std::string>;

// Checks the XP rules on bare LevelSystemSettings, then drives a LevelManager inside an engine and
// compares its level, its XP, the exact sequence of its events and the integers it stored.
// RuleCase is one row of the table for the rules. An EventRecorder sees only what is raised after
// it is made, so tests create it after their preparation or clear it between steps. StoredInt
// opens a fresh store on the data folder and so sees only what has reached the disk. Remake
// followed by MakeManager plays the part of the next run.
struct RuleCase {
  const char* name;
  Method method;
  // Linear and Fibonacci start from `base`, Exponential from `expBase`; rows that give the two
  // different values show which one a rule reads.
  int base, increment, expBase;
  float factor;
  int level;
  int expected;
};

// Linear adds the increment once per level after the first: level 4 is 100 + 3 * 50 = 250.
// Exponential multiplies: level 4 is 100 * 1.5^3 = 337.5, and ties go to the even neighbour, 338,
// just as 22.5 gives 22. Fibonacci scales 1, 2, 3, 5, 8, so level 5 is 800. Results beyond the int
// range are held at INT_MAX or INT_MIN, and a base of 0 stays 0 even where the power is infinite,
// which plain floating point would turn into NaN.
TEST(LevelSettingsTest, EachRuleGivesTheRequiredXPAndHoldsAtTheEndsOfTheRange) {
  const RuleCase cases[] = {
      {"linear 1", Method::Linear, 100, 50, 100, 1.5f, 1, 100},
      {"linear 4", Method::Linear, 100, 50, 100, 1.5f, 4, 250},
      {"linear far", Method::Linear, 100, 50, 100, 1.5f, INT_MAX, INT_MAX},
      {"linear below", Method::Linear, 100, 50, 100, 1.5f, INT_MIN, INT_MIN},
      {"exp 1", Method::Exponential, 100, 50, 100, 1.5f, 1, 100},
      {"exp 4 (337.5 to even)", Method::Exponential, 100, 50, 100, 1.5f, 4, 338},
      {"exp 5", Method::Exponential, 100, 50, 100, 1.5f, 5, 506},
      {"exp 12", Method::Exponential, 100, 50, 100, 1.5f, 12, 8650},
      {"exp 20", Method::Exponential, 100, 50, 100, 1.5f, 20, 221684},
      {"exp tie 22.5", Method::Exponential, 100, 50, 10, 1.5f, 3, 22},
      {"exp 33.75", Method::Exponential, 100, 50, 10, 1.5f, 4, 34},
      {"exp 42 fits", Method::Exponential, 100, 50, 100, 1.5f, 42, 1658599808},
      {"exp 43 leaves the range", Method::Exponential, 100, 50, 100, 1.5f, 43, INT_MAX},
      {"exp infinite", Method::Exponential, 100, 50, 100, 1.5f, INT_MAX, INT_MAX},
      {"exp negative base", Method::Exponential, 100, 50, -100, 1.5f, 100, INT_MIN},
      {"exp zero times infinity", Method::Exponential, 100, 50, 0, 2.f, 1000, 0},
      {"fib 1", Method::Fibonacci, 100, 50, 100, 1.5f, 1, 100},
      {"fib 2", Method::Fibonacci, 100, 50, 100, 1.5f, 2, 200},
      {"fib 5", Method::Fibonacci, 100, 50, 100, 1.5f, 5, 800},
      {"fib 10", Method::Fibonacci, 100, 50, 100, 1.5f, 10, 8900},
      {"fib 0", Method::Fibonacci, 100, 50, 100, 1.5f, 0, 100},
      {"fib 36 leaves the range", Method::Fibonacci, 100, 50, 100, 1.5f, 36, INT_MAX},
      {"fib far", Method::Fibonacci, 100, 50, 100, 1.5f, INT_MAX, INT_MAX},
      {"fib negative base far", Method::Fibonacci, -100, 50, 100, 1.5f, INT_MAX, INT_MIN},
      {"fib zero base far", Method::Fibonacci, 0, 50, 100, 1.5f, INT_MAX, 0},
      {"custom without entry", Method::Custom, 100, 50, 100, 1.5f, 7, 100},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings for each row, so no value carries over from the row before.
    LevelSystemSettings s;
    s.calculationMethod = c.method;
    s.baseXP = c.base;
    s.xpIncrement = c.increment;
    s.exponentialBase = c.expBase;
    s.exponentialFactor = c.factor;
    EXPECT_EQ(s.CalculateXPForLevel(c.level), c.expected);
  }
  // The default rule, levels 1 to 12.
  LevelSystemSettings d;
  std::vector<int> got;
  for (int l = 1; l <= 12; ++l) got.push_back(d.CalculateXPForLevel(l));
  // Level 3 tells the defaults apart from the linear rule: 100 * 1.5^2 = 225, where steps of 50
  // would give 200.
  EXPECT_EQ(got, (std::vector<int>{100, 150, 225, 338, 506, 759, 1139, 1709, 2563, 3844, 5767, 8650}));
}

TEST(LevelSettingsTest, TiersRewardLevelsTheyDivideInListOrder) {
  LevelSystemSettings s;
  s.defaultRewardTiers.resize(3);
  s.defaultRewardTiers[0].everyNLevels = 5;
  s.defaultRewardTiers[0].rewards = {Reward(RewardType::Currency, "Gold", 50)};
  s.defaultRewardTiers[1].everyNLevels = 10;
  s.defaultRewardTiers[1].rewards = {Reward(RewardType::Item, "Chest", 1), Reward(RewardType::Unlock, "Arena", 0)};
  // A tier of 0 has to be skipped before the remainder is taken, since an integer remainder by 0
  // is undefined.
  s.defaultRewardTiers[2].everyNLevels = 0;  // matches nothing
  s.defaultRewardTiers[2].rewards = {Reward(RewardType::Boost, "XP", 2)};
  auto ids = [&](int level) {
    Strings out;
    for (auto& r : s.GetDefaultRewardsForLevel(level)) out.push_back(r.rewardId);
    return out;
  };
  EXPECT_EQ(ids(5), (Strings{"Gold"}));
  EXPECT_EQ(ids(10), (Strings{"Gold", "Chest", "Arena"}));
  EXPECT_EQ(ids(7), Strings{});
  s.defaultRewardTiers[2].everyNLevels = -1;  // every level, also the lowest one
  // INT_MIN % -1 overflows in C++ although every number is divisible by -1, so this level needs
  // handling of its own.
  EXPECT_EQ(ids(INT_MIN).back(), "XP");
  s.enableDefaultRewards = false;
  // The switch turns off all tiers together; level 10 gave three rewards before.
  EXPECT_EQ(ids(10), Strings{});
}

TEST_F(LevelTest, AGainThatReachesTheRequirementLevelsUpWithEventsInOrder) {
  LevelManager& m = MakeManager();
  EventRecorder rec(m);
  // Exactly the requirement of level 1: meeting it is enough, and nothing is left over.
  m.AddXP(100);
  EXPECT_EQ(m.CurrentLevel(), 2);
  EXPECT_EQ(m.CurrentXP(), 0);
  EXPECT_EQ(m.TotalXP(), 100);
  EXPECT_EQ(rec.events, (Strings{"OnXPGained(100)", "OnXPChanged(100, 100)", "OnLevelUp(2)", "OnLevelChanged(2)",
                                 "OnProgressUpdate(0)"}));

  // Two levels in one call (150 + 225 of 400), each with its own pair of level events, one progress.
  rec.events.clear();
  // 400 - 150 leaves 250, and 250 - 225 leaves 25, which is short of level 4's 338. The XP events
  // come once, before the loop over the levels, and the progress event once after it.
  m.AddXP(400);
  EXPECT_EQ(m.CurrentLevel(), 4);
  EXPECT_EQ(m.CurrentXP(), 25);
  EXPECT_EQ(rec.events, (Strings{"OnXPGained(400)", "OnXPChanged(400, 500)", "OnLevelUp(3)", "OnLevelChanged(3)",
                                 "OnLevelUp(4)", "OnLevelChanged(4)",
                                 eng::Format("OnProgressUpdate({0})", 25.f / 338.f)}));

  // Amounts of 0 or less change nothing and raise nothing.
  rec.events.clear();
  m.AddXP(0);
  m.AddXP(-5);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(m.TotalXP(), 500);
}

TEST_F(LevelTest, AtTheMaximumLevelOnlyTheTotalKeepsCounting) {
  auto s = std::make_shared<LevelSystemSettings>();
  s->maxLevel = 3;
  LevelManager& m = MakeManager(s);
  // Levels 1 and 2 take 100 + 150, leaving 9750. Level 3 is the last, so the rest is cut to its
  // own requirement, 225, and the bar stays full.
  m.AddXP(10000);
  EXPECT_EQ(m.CurrentLevel(), 3);
  EXPECT_EQ(m.CurrentXP(), 225);
  EXPECT_FLOAT_EQ(m.CurrentProgress(), 1.f);
  EventRecorder rec(m);
  m.AddXP(50);
  EXPECT_EQ(m.CurrentXP(), 225);
  EXPECT_EQ(m.TotalXP(), 10050);
  // The XP event reports the gain before the clamp; the progress after it.
  EXPECT_EQ(rec.events, (Strings{"OnXPGained(50)", "OnXPChanged(275, 10050)", "OnProgressUpdate(1)"}));
  // The total is held at the top of the 32-bit range instead of wrapping.
  m.AddXP(INT_MAX);
  // The first gain already goes past the range from 10050; this second one starts at the very top
  // and must stay there.
  m.AddXP(INT_MAX);
  EXPECT_EQ(m.TotalXP(), INT_MAX);
  EXPECT_EQ(m.CurrentXP(), 225);
}

TEST_F(LevelTest, ACustomEntryOverridesRequirementAndMultiplierOfItsLevelOnly) {
  auto s = std::make_shared<LevelSystemSettings>();
  LevelData l3;
  l3.levelNumber = 3;
  l3.requiredXP = 1000;
  l3.xpMultiplier = 2;
  s->customLevels = {l3};
  LevelManager& m = MakeManager(s);
  EXPECT_EQ(m.GetRequiredXPForLevel(2), 150);
  EXPECT_EQ(m.GetRequiredXPForLevel(3), 1000);
  EXPECT_EQ(m.GetRequiredXPForLevel(4), 338);
  // The multiplier is read at the level held when the gain arrives. These 250 XP cross levels 1
  // and 2 unscaled, although they end at level 3.
  m.AddXP(250);  // level 3, multiplier 1 while gaining at level 1
  ASSERT_EQ(m.CurrentLevel(), 3);
  m.AddXP(50);
  // 50 * 2 at level 3, far below its own requirement of 1000.
  EXPECT_EQ(m.CurrentXP(), 100);

  // Multipliers round to the nearest integer, ties to even.
  struct Case {
    float multiplier;
    int amount, gained;
  };
  // The products are 4.5, 7.5, 0.5, 1.5 and 5e30. The ties go to 4, 8, 0 and 2, and the last is
  // held at INT_MAX.
  for (Case c : {Case{1.5f, 3, 4}, Case{1.5f, 5, 8}, Case{0.5f, 1, 0}, Case{0.5f, 3, 2}, Case{1e30f, 5, INT_MAX}}) {
    SCOPED_TRACE(c.multiplier * static_cast<float>(c.amount));
    // The manager shares this settings object, so the change takes effect without another
    // SetSettings.
    s->customLevels[0].xpMultiplier = c.multiplier;
    // Puts the manager back on level 3, whose multiplier is being tested, with a total of 0, so
    // that TotalXP afterwards is the gain itself.
    m.RestoreProgress(3, 0, 0);
    m.AddXP(c.amount);
    EXPECT_EQ(m.TotalXP(), c.gained);
  }
}

TEST_F(LevelTest, RewardsComeWithTheirLevelBeforeItsLevelEvents) {
  auto s = std::make_shared<LevelSystemSettings>();
  s->calculationMethod = Method::Linear;
  s->baseXP = 10;
  s->xpIncrement = 0;
  s->defaultRewardTiers.resize(1);
  s->defaultRewardTiers[0].everyNLevels = 2;
  s->defaultRewardTiers[0].rewards = {Reward(RewardType::Currency, "Gold", 50)};
  LevelData l4;  // its own (empty) rewards: the tiers are not consulted
  l4.levelNumber = 4;
  l4.requiredXP = 10;
  s->customLevels = {l4};
  LevelManager& m = MakeManager(s);
  EventRecorder rec(m);
  // Each level costs 10, so 30 XP make three level-ups. Only level 2 pays: 3 is not divisible by
  // 2, and 4 has a custom entry whose empty list replaces the tier's.
  m.AddXP(30);
  EXPECT_EQ(m.CurrentLevel(), 4);
  EXPECT_EQ(rec.events, (Strings{"OnXPGained(30)", "OnXPChanged(30, 30)", "OnRewardsEarned(1)", "OnRewardsReceived(1)",
                                 "OnLevelUp(2)", "OnLevelChanged(2)", "OnLevelUp(3)", "OnLevelChanged(3)",
                                 "OnLevelUp(4)", "OnLevelChanged(4)", "OnProgressUpdate(0)"}));
  EXPECT_TRUE(m.GetRewardsForLevel(4).empty());
  // Level 6 has no entry of its own, so the tier applies again.
  EXPECT_EQ(m.GetRewardsForLevel(6).size(), 1u);
}

TEST_F(LevelTest, ARequirementOfZeroCountsAsMetAndTheLoopStopsAtTheMaximum) {
  auto s = std::make_shared<LevelSystemSettings>();
  s->maxLevel = 50;
  s->calculationMethod = Method::Linear;
  s->baseXP = 0;
  s->xpIncrement = 0;
  LevelManager& m = MakeManager(s);
  EXPECT_FLOAT_EQ(m.CurrentProgress(), 1.f);  // not 0 / 0
  // With nothing to pay, each level is met at once and only maxLevel ends the loop. The one point
  // left over is then cut to the last level's requirement, 0.
  m.AddXP(1);
  EXPECT_EQ(m.CurrentLevel(), 50);
  EXPECT_EQ(m.CurrentXP(), 0);
  EXPECT_FLOAT_EQ(m.CurrentProgress(), 1.f);
}

TEST_F(LevelTest, SetLevelJumpsWithinRangeWithoutLevelUpOrRewards) {
  auto s = std::make_shared<LevelSystemSettings>();
  s->maxLevel = 10;
  s->defaultRewardTiers.resize(1);
  s->defaultRewardTiers[0].everyNLevels = 1;
  s->defaultRewardTiers[0].rewards = {Reward(RewardType::Currency, "Gold", 5)};
  LevelManager& m = MakeManager(s);
  m.AddXP(50);
  EventRecorder rec(m);
  // Without keeping progress the XP is cleared and the total is rebuilt as the sum of the
  // requirements of levels 1 to 4, so the 50 XP gained before are not part of it.
  m.SetLevel(5, false);
  EXPECT_EQ(m.CurrentLevel(), 5);
  EXPECT_EQ(m.CurrentXP(), 0);
  EXPECT_EQ(m.TotalXP(), 813);  // 100 + 150 + 225 + 338
  EXPECT_EQ(rec.events, (Strings{"OnLevelChanged(5)", "OnProgressUpdate(0)"}));
  // The jump reaches the disk at once, with no pause or shutdown needed.
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_TOTAL_XP), 813);

  rec.events.clear();
  // Levels outside 1 to maxLevel are ignored, not moved to the nearest end: 11 does not become 10.
  for (int bad : {0, -3, 11, INT_MIN, INT_MAX}) m.SetLevel(bad);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(m.CurrentLevel(), 5);

  // Keeping progress keeps the XP even past the new level's requirement; no level-up follows.
  m.AddXP(300);  // level 5 needs 506
  m.SetLevel(1);
  EXPECT_EQ(m.CurrentLevel(), 1);
  EXPECT_EQ(m.CurrentXP(), 300);
  // 300 XP against level 1's 100. Progress is not capped at 1 here, so code that draws it must
  // expect larger values.
  EXPECT_FLOAT_EQ(m.CurrentProgress(), 3.f);
}

TEST_F(LevelTest, ResetGoesBackToLevelOneAndReportsOnlyProgress) {
  LevelManager& m = MakeManager();
  // 100 + 150 + 225 are spent, so the reset starts from level 4 with 225 XP.
  m.AddXP(700);
  EventRecorder rec(m);
  m.ResetProgress();
  EXPECT_EQ(m.CurrentLevel(), 1);
  EXPECT_EQ(m.CurrentXP(), 0);
  EXPECT_EQ(m.TotalXP(), 0);
  // Neither OnLevelChanged nor OnXPChanged is raised, so a listener to those alone does not hear
  // of a reset.
  EXPECT_EQ(rec.events, (Strings{"OnProgressUpdate(0)"}));
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_LEVEL), 1);
}

TEST_F(LevelTest, WithoutSettingsEveryLevelNeedsOneHundredAndHasNoRewards) {
  LevelManager& m = MakeManager(nullptr);
  EXPECT_EQ(m.GetRequiredXPForLevel(1), 100);
  EXPECT_EQ(m.GetRequiredXPForLevel(77), 100);
  m.AddXP(250);
  EXPECT_EQ(m.CurrentLevel(), 3);
  EXPECT_EQ(m.CurrentXP(), 50);
  EXPECT_TRUE(m.GetRewardsForLevel(5).empty());
  // 99 levels at 100 each. The last level without settings is 100, which is why the jump to 101
  // below is ignored.
  m.SetLevel(100, false);
  EXPECT_EQ(m.TotalXP(), 9900);
  m.SetLevel(101);
  EXPECT_EQ(m.CurrentLevel(), 100);
}

TEST_F(LevelTest, ProgressIsStoredAndReadBackByTheNextRun) {
  LevelManager& m = MakeManager();
  m.AddXP(130);
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_LEVEL), 2);
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_XP), 30);
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_TOTAL_XP), 130);
  // A new engine over the same data folder: only what was stored can carry over to the next
  // manager.
  Remake();
  LevelManager& again = MakeManager();
  EXPECT_EQ(again.CurrentLevel(), 2);
  EXPECT_EQ(again.CurrentXP(), 30);
  EXPECT_EQ(again.TotalXP(), 130);
}

TEST_F(LevelTest, PauseAndFocusLossSaveTheAdoptedManager) {
  LevelManager& m = MakeManager(nullptr);
  m.RestoreProgress(3, 40, 240);
  // Plants a wrong value on disk, so that reading 40 afterwards proves the pause itself saved.
  // Save is needed because StoredInt reads the disk, not this store. The same is done again before
  // the loss of focus.
  engine->store().SetInt(LevelManager::SAVE_KEY_XP, 0);
  engine->store().Save();
  engine->SetPaused(true);
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_XP), 40);
  engine->store().SetInt(LevelManager::SAVE_KEY_XP, 0);
  engine->store().Save();
  engine->SetFocused(false);
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_XP), 40);
}

// Each row breaks one rule: integers only, level from 1 to maxLevel, XP not below 0, total not
// below the XP. Only the value at fault is changed: a level of 0 becomes 1 while XP 7 and total 9
// stay. A total of 5 under 40 XP rises to 40.
TEST_F(LevelTest, BadStoredValuesAreReportedAndGiveTheDefaults) {
  struct Case {
    const char* name;
    const char* prefs;
    int level, xp, total;
    const char* message;
  };
  // A stored state no operation leaves is held to the nearest one an operation could leave.
  const Case cases[] = {
      {"level as text", R"({"version": 1, "ints": {"LevelSystem_CurrentXP": 7, "LevelSystem_TotalXP": 7}, "strings": {"LevelSystem_CurrentLevel": "9"}})",
       1, 7, 7, "stored value \"LevelSystem_CurrentLevel\" is not an integer"},
      {"level below 1", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 0, "LevelSystem_CurrentXP": 7, "LevelSystem_TotalXP": 9}})", 1, 7, 9,
       "stored value \"LevelSystem_CurrentLevel\" 0 is below 1"},
      {"xp as float", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 4}, "floats": {"LevelSystem_CurrentXP": 2.5}})",
       4, 0, 0, "stored value \"LevelSystem_CurrentXP\" is not an integer"},
      {"level above the last", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 101, "LevelSystem_TotalXP": 5}})",
       100, 0, 5, "stored value \"LevelSystem_CurrentLevel\" 101 is above maxLevel 100; using 100"},
      {"negative xp", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 3, "LevelSystem_CurrentXP": -40, "LevelSystem_TotalXP": 5}})",
       3, 0, 5, "stored value \"LevelSystem_CurrentXP\" -40 is below 0; using 0"},
      {"total below the xp", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 3, "LevelSystem_CurrentXP": 40, "LevelSystem_TotalXP": 5}})",
       3, 40, 40, "stored value \"LevelSystem_TotalXP\" 5 is below \"LevelSystem_CurrentXP\" 40; using 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.reset();  // its manager saves when it goes
    data.Write("prefs.json", c.prefs);
    Remake();
    // The values are read when the manager is made, so the log is emptied just before that and its
    // first line is the report.
    log->Clear();
    LevelManager& m = MakeManager();
    EXPECT_EQ(m.CurrentLevel(), c.level);
    EXPECT_EQ(m.CurrentXP(), c.xp);
    EXPECT_EQ(m.TotalXP(), c.total);
    // Exactly one error per row: a key that is absent, such as the total in the row with the
    // float, gives 0 without a report.
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    EXPECT_NE(log->lines()[0].text.find("prefs.json"), std::string::npos);
    EXPECT_TRUE(log->Contains(c.message)) << log->lines()[0].text;
  }
}

TEST_F(LevelTest, ASecondManagerRemovesItselfAndLeavesTheStoredProgressAlone) {
  LevelManager& first = MakeManager();
  first.AddXP(130);
  eng::Object& other = engine->CreateObject("Other");
  LevelManager* second = other.AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::Instance(), &first);
  EXPECT_EQ(second->CurrentLevel(), 1);  // it never loaded
  // A Ref turns false once its object is destroyed, whereas the plain reference would dangle after
  // the frame.
  eng::Ref<eng::Object> otherRef = &other;
  Frames(1);
  EXPECT_FALSE(otherRef);
  // The second manager holds level 1 and 0 XP; had it saved while leaving, these would now stand
  // in place of 2 and 30.
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_LEVEL), 2);
  EXPECT_EQ(StoredInt(LevelManager::SAVE_KEY_XP), 30);
  EXPECT_EQ(LevelManager::Instance(), &first);
  // The adopted manager survives a scene load.
  engine->CreateScene("Next");
  EXPECT_TRUE(first.object().scene()->persistent());
}

TEST_F(LevelTest, InstanceMakesAManagerThatLoadsTheStoredProgress) {
  // The old engine has to go before the file is written, or its shutdown could write over the
  // prepared values.
  engine.reset();
  data.Write("prefs.json", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 6, "LevelSystem_TotalXP": 999}})");
  Remake();
  EXPECT_EQ(engine->FindFirst<LevelManager>(), nullptr);
  // With no manager to be found, Instance builds one that has loaded its progress by the time it
  // returns, without a frame being run.
  LevelManager* m = LevelManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object().name(), "LevelManager");
  EXPECT_TRUE(m->object().scene()->persistent());
  EXPECT_EQ(m->CurrentLevel(), 6);
  EXPECT_EQ(m->TotalXP(), 999);
  // A manager made this way has no settings, so the flat 100 XP per level applies until some are
  // set.
  EXPECT_EQ(m->Settings(), nullptr);
  EXPECT_EQ(LevelManager::Instance(), m);
  EXPECT_EQ(engine->FindAll<LevelManager>().size(), 1u);
}

}  // namespace
}  // namespace level_test
