// The currency system example: rewards, costs, the premium purchase, the daily bonus and
// checkpoints.
#include "currency_fixture.h"
#include "game/CurrencySystem/Examples/CurrencySystemExample.h"

namespace currency_test {
namespace {

using Lines = std::vector<std::string>;

// Tests read balances through manager, which Start sets, so a test has to call Start before it
// touches manager. Balances and log lines carry over between calls within one test, hence the
// repeated clearing.
class ExampleTest : public CurrencyTest {
 protected:
  // The standard currencies (gold 100, gems 5, energy 20) with an example wired to gold and gems.
  CurrencySystemExample* Start(const std::vector<std::string>& currencies = {},
                               const std::string& goldPath = "currency/gold.json") {
    // Standard writes the three asset files even when the caller passes its own list, because the
    // scene below still refers to the gem and energy files. It also rewrites currency/gold.json,
    // so a test that wants a different gold needs another file name.
    auto paths = Standard();
    manager = LoadManager(currencies.empty() ? paths : currencies, "",
                          R"({"name": "Example", "components": [{"type": "CurrencySystemExample",
                              "goldCurrency": ")" + goldPath + R"(", "gemCurrency": "currency/gem.json",
                              "energyCurrency": "currency/energy.json"}]})");
    // One frame runs before the log is cleared, so nothing logged during loading or that frame
    // shows up in Info.
    Frames(1);
    log->Clear();
    return engine->FindFirst<CurrencySystemExample>();
  }
  // Keeps only Info lines, in logged order. Warnings such as the manager's "Insufficient ...
  // funds!" are left out and have to be checked through log->Contains.
  Lines Info() {
    Lines out;
    for (auto& l : log->lines())
      if (l.level == eng::LogLevel::Info) out.push_back(l.text);
    return out;
  }
  CurrencyManager* manager = nullptr;
};

TEST_F(ExampleTest, RewardsGoThroughReferencesAndCodesAndAreLogged) {
  CurrencySystemExample* x = Start();
  ASSERT_TRUE(x && manager);
  x->GiveLoginReward();
  EXPECT_EQ(Info(), (Lines{"Added 100 Gold", "Added 10 Gem", "Added 50 Energy"}));
  EXPECT_EQ(manager->GetAmount("ENERGY"), 70);
  // Gold is 50 per step of difficulty, so 4 gives 200 and 3 gives 150; gems appear at 4 but not at
  // 3. Zero and negative values pay nothing, and INT32_MIN would overflow if it were multiplied by
  // 50 as a 32-bit int.
  struct Case {
    int difficulty, gold, gems;
  } cases[] = {{4, 200, 5}, {3, 150, 0}, {0, 0, 0}, {-2, 0, 0}, {INT32_MIN, 0, 0}};
  for (auto& k : cases) {
    // Balances add up over the cases, so each case compares the change and not the total.
    const int gold = manager->GetAmount("GOLD"), gems = manager->GetAmount("GEM");
    x->OnLevelComplete(k.difficulty);
    EXPECT_EQ(manager->GetAmount("GOLD") - gold, k.gold) << k.difficulty;
    EXPECT_EQ(manager->GetAmount("GEM") - gems, k.gems) << k.difficulty;
  }
}

TEST_F(ExampleTest, SpendingLogsSuccessOrTheShortfall) {
  CurrencySystemExample* x = Start();
  ASSERT_TRUE(x);
  // Of 100 gold the armor leaves 40, too little for the helmet at 60. The 20 energy pays for two
  // battles at 10 each and the third is refused.
  x->PurchaseUpgrade("Armor", 60);
  x->PurchaseUpgrade("Helmet", 60);
  x->StartBattle();
  x->StartBattle();
  x->StartBattle();
  EXPECT_EQ(Info(), (Lines{"Spent 60 Gold", "Successfully purchased Armor!", "Not enough Gold!",
                           "Not enough gold for Helmet!", "Spent 10 Energy", "Battle started!", "Spent 10 Energy",
                           "Battle started!", "Not enough Energy!", "Not enough energy!"}));
  EXPECT_TRUE(log->Contains("Insufficient Energy funds!"));  // the manager's warning follows the handler
}

TEST_F(ExampleTest, ThePremiumItemNeedsBothCurrenciesAndNamesWhatIsMissing) {
  CurrencySystemExample* x = Start();
  ASSERT_TRUE(x);
  manager->SetCurrency("GOLD", 600);
  manager->SetCurrency("GEM", 10);
  log->Clear();
  x->PurchasePremiumItem();
  // The 600 gold would cover its share, yet no "Spent" line appears: both prices are checked
  // before either is taken, so a refusal costs nothing.
  EXPECT_EQ(Info(), (Lines{"Need 20 gems!"}));
  manager->SetCurrency("GOLD", 100);
  log->Clear();
  x->PurchasePremiumItem();
  EXPECT_EQ(Info(), (Lines{"Need 500 gold!", "Need 20 gems!"}));
  manager->SetCurrency("GOLD", 500);
  manager->SetCurrency("GEM", 20);
  log->Clear();
  x->PurchasePremiumItem();
  EXPECT_EQ(Info(), (Lines{"Spent 500 Gold", "Spent 20 Gem", "Premium item purchased!"}));
  EXPECT_EQ(manager->GetAmount("GOLD"), 0);
  EXPECT_EQ(manager->GetAmount("GEM"), 0);
}

TEST_F(ExampleTest, TheDailyBonusGrowsWithTheStreakRoundingHalfToEven) {
  CurrencySystemExample* x = Start();
  ASSERT_TRUE(x);
  // Each streak day adds a tenth of the base amounts, 50 gold and 5 gems. Gems show the rounding:
  // day 1 gives 5.5 and becomes 6, day 3 gives 6.5 and stays at 6, day 5 gives 7.5 and becomes 8.
  const int gold[] = {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};
  const int gems[] = {5, 6, 6, 6, 7, 8, 8, 8, 9, 10, 10};
  for (int streak = 0; streak <= 10; ++streak) {
    manager->SetCurrency("GOLD", 0);
    manager->SetCurrency("GEM", 0);
    x->ClaimDailyBonus(streak);
    EXPECT_EQ(manager->GetAmount("GOLD"), gold[streak]) << streak;
    EXPECT_EQ(manager->GetAmount("GEM"), gems[streak]) << streak;
  }
  log->Clear();
  x->ClaimDailyBonus(3);
  EXPECT_EQ(Info().back(), "Day 3 bonus: 65 gold, 6 gems!");
  // Gold already stands at 165 here, 100 from streak 10 and 65 from streak 3, so the addition has
  // to stop at the limit as well as the bonus.
  x->ClaimDailyBonus(INT32_MAX);  // a huge streak saturates instead of overflowing
  EXPECT_EQ(manager->GetAmount("GOLD"), 2147483647);
}

TEST_F(ExampleTest, ConversionsThatCannotHappenChangeNothing) {
  CurrencySystemExample* x = Start();
  ASSERT_TRUE(x);
  x->ConvertGoldToGems();  // 100 gold only
  EXPECT_EQ(Info(), (Lines{"Not enough Gold!", "Conversion failed!"}));
  manager->SetCurrency("GOLD", 5000);
  log->Clear();
  x->ConvertGoldToGems();
  EXPECT_EQ(Info(), (Lines{"Spent 1000 Gold", "Added 10 Gem", "Converted 1000 Gold to 10 Gem",
                           "Successfully converted gold to gems!"}));
  // Gold without a rule into gems.
  TearDown();
  // Running the fixture's set-up again gives the second half an engine without the first manager
  // and its balances.
  SetUp();
  WriteAsset("currency/plain.json", R"({"type": "Currency", "currencyName": "Gold", "currencyCode": "GOLD",
    "startingAmount": 5000, "canBeConverted": true})");
  // 5000 gold covers the 1000 asked for, so the failure can only come from the missing rule, and
  // no "Not enough Gold!" line is expected.
  x = Start({"currency/plain.json", "currency/gem.json"}, "currency/plain.json");
  ASSERT_TRUE(x);
  log->Clear();
  x->ConvertGoldToGems();
  EXPECT_EQ(Info(), (Lines{"Conversion failed!"}));
}

TEST_F(ExampleTest, ACheckpointBringsBackEveryBalanceItSaved) {
  CurrencySystemExample* x = Start();
  ASSERT_TRUE(x);
  manager->SetCurrency("GOLD", 321);
  x->SaveCheckpoint();
  // These changes move all balances away from the checkpoint, to 21 gold, 14 gems and 21 energy.
  // The wallet stores them too, so after the restart only RestoreCheckpoint can bring back 321, 5
  // and 20.
  manager->TrySpend("GOLD", 300);
  manager->AddCurrency("GEM", 9);
  manager->AddCurrency("ENERGY", 1);
  Restart();  // the checkpoint reached the disk
  x = Start();
  ASSERT_TRUE(x);
  EXPECT_EQ(Store().GetInt("Checkpoint_GOLD"), 321);
  x->RestoreCheckpoint();
  EXPECT_EQ(manager->GetAmount("GOLD"), 321);
  EXPECT_EQ(manager->GetAmount("GEM"), 5);
  EXPECT_EQ(manager->GetAmount("ENERGY"), 20);
  // A checkpoint that is not an integer is reported and leaves its balance.
  Store().SetString("Checkpoint_GEM", "many");
  // Moves gems from 5 to 6, so a balance left alone can be told from one restored to 5.
  manager->AddCurrency("GEM", 1);
  x->RestoreCheckpoint();
  EXPECT_EQ(manager->GetAmount("GEM"), 6);
  EXPECT_TRUE(log->Contains("Checkpoint_GEM"));
}

TEST_F(ExampleTest, MissingCodesAndReferencesFailQuietly) {
  StandardCurrencies();
  // Only gold is configured, while the example's references still point at the gem and energy
  // files. Energy is looked up by code and fails before any event, so neither the handler's "Not
  // enough Energy!" nor an "Added 50 Energy" line is logged.
  CurrencySystemExample* x = Start({"currency/gold.json"});
  ASSERT_TRUE(x);
  x->StartBattle();
  x->GiveLoginReward();  // gems are not configured: the reference still adds to the wallet
  EXPECT_EQ(Info(), (Lines{"Not enough energy!", "Added 100 Gold", "Added 10 Gem"}));
  EXPECT_EQ(manager->GetAmount("GEM"), 0);  // no configured currency has that code
}

}  // namespace
}  // namespace currency_test
