// The currency manager: the single instance, the stored wallet, operations by code and the
// relayed events.
#include <type_traits>
#include <variant>

#include "currency_fixture.h"
#include "engine/core/log.h"

namespace currency_test {
namespace {

using Lines = std::vector<std::string>;

// Asks for the manager in its creation step and records what it saw.
class EarlyAsker : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<EarlyAsker>&) {}
  // Runs during object creation, when a manager placed later in the scene may not have been
  // created itself. The value -1 means no manager was returned, which keeps that case apart from a
  // balance of 0.
  void OnCreate() override {
    CurrencyManager* m = CurrencyManager::Instance();
    seenGold = m ? m->GetAmount("GOLD") : -1;
    asked = m;
  }
  int seenGold = -1;
  eng::Ref<CurrencyManager> asked;
};

class ManagerTest : public CurrencyTest {
 protected:
  // The component is registered before a test loads a scene, because scene files name it by this
  // string.
  void SetUp() override {
    CurrencyTest::SetUp();
    eng::Registry::Get().Register<EarlyAsker>("CurrencyTestEarlyAsker");
  }
  // The raw text under the default key, empty when nothing is stored. Tests that set another
  // saveKey have to ask the store directly.
  std::string Stored() { return Store().GetString("PlayerWallet"); }
};

TEST_F(ManagerTest, TheStoredWalletComesBackAfterARestart) {
  CurrencyManager* m = LoadManager(Standard());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAmount("GOLD"), 100);
  EXPECT_FALSE(Store().HasKey("PlayerWallet"));  // defaults are not stored by themselves
  m->AddCurrency("GOLD", 25);
  m->SetCurrency("GEM", 2);
  // Spends the whole energy balance, so the restart has to bring back a stored 0 and not the
  // starting 20.
  EXPECT_TRUE(m->TrySpend("ENERGY", 20));
  Restart();
  m = LoadManager(Standard());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAmount("GOLD"), 125);
  EXPECT_EQ(m->GetAmount("GEM"), 2);
  EXPECT_EQ(m->GetAmount("ENERGY"), 0);
  // The exact text matters, since wallets already on disk use this form: a row holds just the code
  // and the amount, and a zero balance keeps its row.
  EXPECT_EQ(Stored(),
            R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":125},{"currency":{"currencyCode":"GEM"},"amount":2},)"
            R"({"currency":{"currencyCode":"ENERGY"},"amount":0}]})");
}

TEST_F(ManagerTest, WithStoringOffTheDefaultsAreUsedAndNothingIsWritten) {
  auto paths = Standard();
  // Planted before the manager loads. With 9 stored and 100 as the starting amount, the next check
  // shows which of the two was used.
  Store().SetString("PlayerWallet", R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":9}]})");
  CurrencyManager* m = LoadManager(paths, "\"saveToKeyValueStore\": false");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAmount("GOLD"), 100);
  m->AddCurrency("GOLD", 5);
  m->ResetWallet();
  // Neither the addition nor the reset touched the planted text. DeleteSaveData, in contrast,
  // removes the key even with storing off.
  EXPECT_EQ(Stored(), R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":9}]})");
  m->DeleteSaveData();
  EXPECT_FALSE(Store().HasKey("PlayerWallet"));
}

TEST_F(ManagerTest, AddsStoreEvenWhenIgnoredButUnknownCodesStoreNothing) {
  CurrencyManager* m = LoadManager(Standard(), "\"saveKey\": \"Wallet2\"");
  ASSERT_TRUE(m);
  // Codes are case-sensitive, so "gold" is as unknown as "NONE". An unknown code is refused even
  // for an amount of 0, which a known currency with an empty balance could cover.
  m->AddCurrency("gold", 5);
  m->SetCurrency("NONE", 5);
  EXPECT_FALSE(m->TrySpend("NONE", 0));
  EXPECT_FALSE(m->TryConvert("GOLD", "NONE", 100));
  EXPECT_EQ(m->GetAmount("NONE"), 0);
  EXPECT_FALSE(m->HasAmount("NONE", 0));
  EXPECT_FALSE(Store().HasKey("Wallet2"));
  // Passed as a record and not as a code, so the call gets past the lookup. Adding 0 changes no
  // balance but still writes the wallet, under the configured key.
  m->AddCurrency(m->GetCurrencyByCode("GOLD"), 0);
  EXPECT_TRUE(Store().HasKey("Wallet2"));
  EXPECT_FALSE(Store().HasKey("PlayerWallet"));
  // The store reached the disk.
  Restart();
  EXPECT_TRUE(Store().HasKey("Wallet2"));
}

TEST_F(ManagerTest, CodesAreExactAndTheFirstConfiguredCurrencyOfACodeWins) {
  StandardCurrencies();
  WriteAsset("currency/gold2.json", R"({"type": "Currency", "currencyCode": "GOLD", "startingAmount": 7})");
  CurrencyManager* m = LoadManager({"currency/gold.json", "currency/gold2.json"});
  ASSERT_TRUE(m);
  // Compares record pointers, which works because loading the same path again yields the record
  // the manager holds.
  EXPECT_EQ(m->GetCurrencyByCode("GOLD"), Load("currency/gold.json"));
  EXPECT_EQ(m->GetCurrencyByCode("gold"), nullptr);
  // Balances belong to the record and not to its code, so the second GOLD keeps its own 7 although
  // no lookup by code reaches it.
  EXPECT_EQ(m->GetAmount(Load("currency/gold2.json")), 7);
}

TEST_F(ManagerTest, AStoredRowWhoseCodeIsGoneKeepsNoBalanceAndIsStoredAgainWithAnEmptyCode) {
  auto paths = Standard();
  Store().SetString("PlayerWallet",
                    R"({"currencyDataList":[{"currency":{"currencyCode":"SILVER"},"amount":40},{"currency":{"currencyCode":"GOLD"},"amount":60}]})");
  CurrencyManager* m = LoadManager(paths);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAmount("GOLD"), 60);
  EXPECT_EQ(m->GetAmount("GEM"), 0);  // not stored: no balance, the defaults are not mixed in
  // The SILVER row matches no configured currency and is not listed, which leaves GOLD alone.
  EXPECT_EQ(m->GetAllCurrencies().size(), 1u);
  m->AddCurrency("GEM", 1);
  // The unmatched row keeps its place and its 40 but loses its code. Stored rows keep their order
  // and a currency that gains its first balance is appended, so GEM comes last.
  EXPECT_EQ(Stored(),
            R"({"currencyDataList":[{"currency":{"currencyCode":""},"amount":40},{"currency":{"currencyCode":"GOLD"},"amount":60},)"
            R"({"currency":{"currencyCode":"GEM"},"amount":1}]})");
}

TEST_F(ManagerTest, AnUnreadableStoredWalletIsReportedKeptAndReplacedByTheDefaults) {
  auto paths = Standard();
  // Well-formed JSON with the right outer shape but text where the amount should be a number, so
  // the failure lies in reading a row and not in parsing.
  Store().SetString("PlayerWallet", "{\"currencyDataList\": [{\"amount\": \"lots\"}]}");
  CurrencyManager* m = LoadManager(paths);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAmount("GOLD"), 100);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 1);
  EXPECT_TRUE(log->Contains("PlayerWallet"));
  EXPECT_TRUE(log->Contains("amount"));
  // Column 24 is the opening quote of the "amount" key in the stored text, counted from 1. The
  // path after it names the same spot: row 0 of the list, field amount.
  EXPECT_TRUE(log->Contains(Store().path() + " (PlayerWallet):1:24 (at /currencyDataList/0/amount)"));
  // Writes a readable wallet, the starting 100 plus 1, over the broken one. The old text must then
  // be found on disk under the second key.
  m->AddCurrency("GOLD", 1);
  Restart();
  EXPECT_EQ(Store().GetString("PlayerWallet.unreadable"), "{\"currencyDataList\": [{\"amount\": \"lots\"}]}");
  EXPECT_NE(Store().GetString("PlayerWallet").find("\"amount\":101"), std::string::npos);
}

TEST_F(ManagerTest, AStoredValueThatIsNotAWalletIsReportedAndKeptAsItWasStored) {
  auto paths = Standard();
  // The stored value is held as the store's own variant type, so one table covers text, integers
  // and floats, and the final check can compare type as well as value.
  struct Case {
    const char* name;
    eng::KeyValueStore::Value stored;
    const char* reason;
  };
  const Case cases[] = {
      {"JSON of another form", std::string(R"({"GOLD": -500})"), "no \"currencyDataList\""},
      {"not JSON", std::string("gold=5"), "not JSON"},
      {"an integer", 5, "it holds an integer, not text"},
      {"a number", 2.5f, "it holds a number, not text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the value kept by the previous case. With it still there, the next one would be kept
    // under a numbered key and the last check would fail.
    Store().DeleteAll();
    // Picks the setter by the type the variant holds, so 5 goes in as an integer and not as text.
    std::visit([&](const auto& v) {
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) Store().SetInt("PlayerWallet", v);
      else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) Store().SetFloat("PlayerWallet", v);
      else Store().SetString("PlayerWallet", v);
    }, c.stored);
    // The test changes the store directly, so it saves before the restart to make the next engine
    // read the planted value from disk.
    Store().Save();
    Restart();
    log->Clear();
    CurrencyManager* m = LoadManager(paths);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetAmount("GOLD"), 100);  // the starting amounts
    EXPECT_EQ(m->GetAmount("GEM"), 5);
    ASSERT_EQ(log->Count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(log->Contains(c.reason)) << log->lines()[0].text;
    EXPECT_TRUE(log->Contains(Store().path()));
    m->AddCurrency("GOLD", 1);  // stores the wallet, and the kept value with it
    Restart();
    // Comparing variants means the integer 5 has to come back as an integer; the text "5" would
    // not match.
    EXPECT_EQ(Store().values().at("PlayerWallet.unreadable"), c.stored);
  }
}

TEST_F(ManagerTest, EveryUnreadableWalletIsKeptUnderAKeyOfItsOwn) {
  auto paths = Standard();
  // The first and third texts are equal on purpose. Round one keeps "gold=5" under the plain key,
  // round two finds that key taken and uses "-2", and round three recognises the text already kept
  // and adds nothing.
  const std::string texts[] = {"gold=5", "{\"currencyDataList\": 7}", "gold=5"};
  for (const std::string& text : texts) {
    Store().SetString("PlayerWallet", text);
    Store().Save();
    Restart();
    CurrencyManager* m = LoadManager(paths);
    ASSERT_TRUE(m);
    m->AddCurrency("GOLD", 1);  // stores a readable wallet over the unreadable one
    Restart();
  }
  // The second text did not replace the first; the first, seen again, is not kept twice.
  EXPECT_EQ(Store().GetString("PlayerWallet.unreadable"), "gold=5");
  EXPECT_EQ(Store().GetString("PlayerWallet.unreadable-2"), "{\"currencyDataList\": 7}");
  EXPECT_FALSE(Store().HasKey("PlayerWallet.unreadable-3"));
  // The message comes from the second round; the log is not cleared in the loop, so it is still
  // there after the third.
  EXPECT_TRUE(log->Contains("kept under \"PlayerWallet.unreadable-2\""));
}

TEST_F(ManagerTest, StoredAmountsBeyondTheirLimitsAreHeldToThemWithAWarning) {
  auto paths = Standard();  // GOLD and GEM up to 2147483647, ENERGY up to 100
  // GOLD lies below 0, ENERGY above its cap of 100, and GEM is within range as a control. OLD
  // matches no configured currency, so there is no limit to hold its -9 to.
  Store().SetString("PlayerWallet",
                    R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":-500},)"
                    R"({"currency":{"currencyCode":"GEM"},"amount":7},)"
                    R"({"currency":{"currencyCode":"ENERGY"},"amount":2147483647},)"
                    R"({"currency":{"currencyCode":"OLD"},"amount":-9}]})");
  CurrencyManager* m = LoadManager(paths);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAmount("GOLD"), 0);
  EXPECT_EQ(m->GetAmount("GEM"), 7);
  EXPECT_EQ(m->GetAmount("ENERGY"), 100);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);
  // Two warnings for four rows: GEM needs none, and OLD is passed over. Holding an amount to its
  // limit counts as a warning and not an error, because the rest of the wallet is still used.
  ASSERT_EQ(log->Count(eng::LogLevel::Warning), 2);
  EXPECT_TRUE(log->Contains("stored GOLD amount -500 is outside 0..2147483647; using 0"));
  EXPECT_TRUE(log->Contains("stored ENERGY amount 2147483647 is outside 0..100; using 100"));
  // Loading alone is not relied on to write the corrected amounts; this addition stores the whole
  // wallet, with GEM going from 7 to 8.
  m->AddCurrency("GEM", 1);
  // The row of a currency no longer configured keeps its amount; the others are stored held.
  EXPECT_EQ(Stored(),
            R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":0},)"
            R"({"currency":{"currencyCode":"GEM"},"amount":8},{"currency":{"currencyCode":"ENERGY"},"amount":100},)"
            R"({"currency":{"currencyCode":""},"amount":-9}]})");
}

TEST_F(ManagerTest, EventsReachSubscribersBeforeTheStoreAndRefusalsWarnWithoutStoring) {
  CurrencyManager* m = LoadManager(Standard());
  ASSERT_TRUE(m);
  EventLog events;
  events.Watch(*m);
  events.WatchConversions(*m);
  // Reads the store from inside the event. It is subscribed after Watch, so its line follows
  // "added GEM 3", and the empty text after "stored " shows that nothing had been written yet.
  m->OnCurrencyAdded.Subscribe([&](const CurrencyPtr&, int) { events.Add("stored " + Stored()); });
  m->AddCurrency("GEM", 3);
  EXPECT_EQ(events.lines, (Lines{"changed GEM 8", "added GEM 3", "stored "}));
  events.lines.clear();
  log->Clear();
  const std::string before = Stored();
  // With the key removed, a write during the refused spend would bring it back and be noticed. The
  // earlier text was copied first, to show at the end that the addition did store 8 gems.
  Store().DeleteKey("PlayerWallet");
  // One more than the 20 energy available, the smallest amount that must be refused.
  EXPECT_FALSE(m->TrySpend("ENERGY", 21));
  EXPECT_EQ(events.lines, (Lines{"insufficient ENERGY"}));
  EXPECT_TRUE(log->Contains("Insufficient Energy funds!"));
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1);
  EXPECT_FALSE(Store().HasKey("PlayerWallet"));
  EXPECT_NE(before.find("\"amount\":8"), std::string::npos);
}

TEST_F(ManagerTest, AConversionReportsTheFirstRuleToItsTargetAndThenStores) {
  StandardCurrencies();
  // Replaces the standard gold file before the manager loads it. Both rules lead to gems, but they
  // differ in rate and minimum, so the result tells which one was applied.
  WriteAsset("currency/gold.json", R"({"type": "Currency", "currencyName": "Gold", "currencyCode": "GOLD",
    "startingAmount": 5000, "canBeConverted": true, "conversions": [
      {"targetCurrency": "currency/gem.json", "conversionRate": 0.01, "minimumAmount": 5000},
      {"targetCurrency": "currency/gem.json", "conversionRate": 0.1, "minimumAmount": 100}]})");
  CurrencyManager* m = LoadManager({"currency/gold.json", "currency/gem.json"});
  ASSERT_TRUE(m);
  EventLog events;
  events.WatchConversions(*m);
  // 1000 is below the first rule's minimum of 5000, so the second rule pays 1000 * 0.1 = 100 gems
  // on top of the starting 5. The event's 10 is 1000 * 0.01, the rate of the first rule that
  // targets gems.
  EXPECT_TRUE(m->TryConvert("GOLD", "GEM", 1000));
  EXPECT_EQ(m->GetAmount("GEM"), 105);  // the wallet used the second rule
  EXPECT_EQ(events.lines, (Lines{"converted GOLD GEM 1000 10"}));
  EXPECT_NE(Stored().find("\"amount\":105"), std::string::npos);
  // 50 is under both minimums, so the conversion is refused and no further event is raised.
  EXPECT_FALSE(m->TryConvert("GOLD", "GEM", 50));
  EXPECT_EQ(events.lines.size(), 1u);
}

TEST_F(ManagerTest, ResettingRestoresStartingAmountsSilentlyAndStoresThem) {
  CurrencyManager* m = LoadManager(Standard());
  ASSERT_TRUE(m);
  m->AddCurrency("GOLD", 50);
  EventLog events;
  // Subscribed after the addition, so any line in the log would have to come from the reset.
  events.Watch(*m);
  m->ResetWallet();
  EXPECT_TRUE(events.lines.empty());
  EXPECT_EQ(m->GetAmount("GOLD"), 100);
  EXPECT_NE(Stored().find("\"amount\":100"), std::string::npos);
  // Deletes only the stored text; the balances in memory stay as they are.
  m->DeleteSaveData();
  EXPECT_FALSE(Store().HasKey("PlayerWallet"));
  EXPECT_EQ(m->GetAmount("GOLD"), 100);
  // The old engine goes away here, and the key staying absent shows that shutting down does not
  // write the wallet again.
  Restart();
  EXPECT_FALSE(Store().HasKey("PlayerWallet"));
}

TEST_F(ManagerTest, AComponentAskingEarlyGetsTheLoadedWalletWhichIsInitialisedOnce) {
  auto paths = Standard();
  Store().SetString("PlayerWallet", R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":77}]})");
  // The asker is passed as an object placed before the manager, so it is created first and its
  // request reaches a manager that has not had its own creation step.
  CurrencyManager* m = LoadManager(paths, "", "", R"({"name": "Asker", "components": [{"type": "CurrencyTestEarlyAsker"}]})");
  ASSERT_TRUE(m);
  auto* asker = engine->FindFirst<EarlyAsker>();
  ASSERT_TRUE(asker);
  // 77 is the stored amount; 100 would mean the asker saw starting amounts and 0 an empty wallet.
  EXPECT_EQ(asker->seenGold, 77);
  EXPECT_EQ(asker->asked.get(), m);
  // Initialising twice would subscribe the relays to the wallet twice, and a single addition would
  // then be counted as 2.
  int added = 0;
  m->OnCurrencyAdded.Subscribe([&](const CurrencyPtr&, int) { ++added; });
  m->AddCurrency("GOLD", 1);
  EXPECT_EQ(added, 1);  // one set of relays
  EXPECT_EQ(m->GetAmount("GOLD"), 78);
}

TEST_F(ManagerTest, ASecondManagerDestroysItsOwnObjectAndTheFirstKeepsTheBalances) {
  auto paths = Standard();
  // The extra manager comes after the first in the scene and lists only gems, so a takeover would
  // show up as lost gold.
  CurrencyManager* m = LoadManager(paths, "", ManagerObject({"currency/gem.json"}));
  ASSERT_TRUE(m);
  m->AddCurrency("GOLD", 1);
  // Destruction takes effect during the frame, so the managers are counted after it.
  Frames(1);
  EXPECT_EQ(engine->FindAll<CurrencyManager>().size(), 1u);
  EXPECT_EQ(CurrencyManager::Instance(), m);
  EXPECT_EQ(m->GetAmount("GOLD"), 101);
  // It survives a scene load.
  WriteAsset("scenes/empty.json", R"({"objects": []})");
  // LoadScene takes an index into the build scenes, so the empty scene is registered as number 0
  // first.
  engine->SetBuildScenes({"scenes/empty.json"});
  engine->LoadScene(0);
  Frames(1);
  EXPECT_EQ(CurrencyManager::Instance(), m);
  EXPECT_EQ(m->GetAmount("GOLD"), 101);
}

TEST_F(ManagerTest, InstanceMakesAnEmptyManagerWhenNoneExistsAndLooksAgainAfterItIsDestroyed) {
  // No scene has been loaded, so the call has to create the object itself. It goes into the
  // persistent scene and has no currencies configured.
  CurrencyManager* m = CurrencyManager::Instance();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->object().name(), "CurrencyManager");
  EXPECT_EQ(m->object().scene(), &engine->persistentScene());
  EXPECT_TRUE(m->AvailableCurrencies().empty());
  EXPECT_EQ(CurrencyManager::Instance(), m);
  engine->Destroy(&m->object());
  Frames(1);
  CurrencyManager* again = CurrencyManager::Instance();
  ASSERT_TRUE(again);
  // Checks for a live handle and does not compare pointers, since a new object may be given the
  // address of the destroyed one.
  EXPECT_NE(again->handleId(), eng::HandleId{});
  EXPECT_EQ(engine->FindAll<CurrencyManager>().size(), 1u);
}

TEST_F(ManagerTest, TheDesignerToolsAddToEveryCurrencyAndLogEachBalance) {
  CurrencyManager* m = LoadManager(Standard());
  ASSERT_TRUE(m);
  // Runs the tool by its registered name, so renaming the command breaks this test. Energy would
  // reach 20 + 100 = 120 and is held at its cap of 100.
  EXPECT_TRUE(eng::Registry::Get().RunCommand(*m, "Add 100 to All Currencies"));
  EXPECT_EQ(m->GetAmount("GOLD"), 200);
  EXPECT_EQ(m->GetAmount("ENERGY"), 100);  // capped
  log->Clear();
  EXPECT_TRUE(eng::Registry::Get().RunCommand(*m, "Log All Currencies"));
  // One line per currency in configured order, which is why gold is at index 0 and energy at index
  // 2.
  ASSERT_EQ(log->lines().size(), 3u);
  EXPECT_EQ(log->lines()[0].text, "Gold: 200");
  EXPECT_EQ(log->lines()[2].text, "Energy: 100");
}

}  // namespace
}  // namespace currency_test
