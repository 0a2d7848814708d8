// Currencies and the wallet: formatting, clamping, spending, conversions, defaults and the stored
// text.
#include <climits>

#include "currency_fixture.h"
#include "engine/data/format.h"
#include "engine/data/loader.h"

namespace currency_test {
namespace {

using Lines = std::vector<std::string>;

// Works on a bare wallet without a manager or a scene. The test framework builds a new fixture for
// each test, so balances and recorded events start empty.
class WalletTest : public CurrencyTest {
 protected:
  void SetUp() override {
    CurrencyTest::SetUp();
    StandardCurrencies();
    gold = Load("currency/gold.json");
    gem = Load("currency/gem.json");
    energy = Load("currency/energy.json");
    // Stops the test when a currency did not load, because a null one is valid input for the
    // wallet and would turn later checks into misleading results.
    ASSERT_TRUE(gold && gem && energy);
    events.Watch(wallet);
  }
  CurrencyPtr gold, gem, energy;
  CurrencyWallet wallet;
  EventLog events;
};

// Grouping is applied to the digits, with the sign kept in front, and the result then goes into
// the display format. INT_MIN is included because its positive counterpart does not fit an int, so
// simply negating it would overflow. An empty separator gives the same digits as switching
// grouping off.
TEST_F(WalletTest, AmountsAreFormattedWithTheCurrencysSeparatorAndFormat) {
  auto plain = Currency("plain", R"("currencyCode": "P")");
  auto dotted = Currency("dotted", R"("thousandSeparator": ".", "displayFormat": "{0} G")");
  auto ungrouped = Currency("ungrouped", R"("thousandSeparator": "")");
  auto off = Currency("off", R"("useThousandSeparator": false, "displayFormat": "x{0}")");
  struct Case {
    CurrencyPtr c;
    int amount;
    const char* text;
  } cases[] = {
      {plain, 0, "0"},           {plain, 999, "999"},           {plain, 1000, "1,000"},
      {plain, 1234567, "1,234,567"}, {plain, -1234, "-1,234"},  {plain, INT_MIN, "-2,147,483,648"},
      {dotted, 1234567, "1.234.567 G"}, {ungrouped, 1234567, "1234567"}, {off, -1234567, "x-1234567"},
  };
  for (auto& k : cases) EXPECT_EQ(k.c->FormatAmount(k.amount), k.text) << k.amount;
}

// The unit is chosen from the amount before rounding: 999,999 is below a million, so it is divided
// by 1,000 and 999.999 is printed as "1000.0K". Negative amounts fall below the first threshold
// and stay as plain digits, without grouping.
TEST_F(WalletTest, TheShortFormDividesInFloatAndLeavesSmallAndNegativeAmountsPlain) {
  struct Case {
    int amount;
    const char* text;
  } cases[] = {{999, "999"},           {1000, "1.0K"},         {1500, "1.5K"},    {999999, "1000.0K"},
               {1000000, "1.0M"},      {2345678, "2.3M"},      {999999999, "1000.0M"},
               {INT_MAX, "2.1B"},      {-5000, "-5000"},       {0, "0"}};
  for (auto& k : cases) EXPECT_EQ(gold->GetShortFormat(k.amount), k.text) << k.amount;
}

// Energy has a cap of 100, so -5 becomes 0 and 101 becomes 100, and listeners see those values
// instead of the requested ones.
TEST_F(WalletTest, SetsAreClampedToTheCapAndReportTheClampedValue) {
  wallet.SetCurrency(energy, -5);
  wallet.SetCurrency(energy, 101);
  wallet.SetCurrency(energy, 40);
  EXPECT_EQ(wallet.GetAmount(energy), 40);
  EXPECT_EQ(events.lines, (Lines{"changed ENERGY 0", "changed ENERGY 100", "changed ENERGY 40"}));
  // Three sets of the same currency update one row rather than adding a new one each time.
  ASSERT_EQ(wallet.CurrencyDataList().size(), 1u);
  EXPECT_EQ(wallet.CurrencyDataList()[0].amount, 40);
}

TEST_F(WalletTest, AddsNeverWrapPastTheCapAndReportTheAmountAskedFor) {
  // The balance is 47 below the largest int, so adding 100 in plain int arithmetic would overflow.
  // The cap has to be applied without that sum ever being formed in an int.
  wallet.SetCurrency(gold, INT_MAX - 47);
  events.lines.clear();
  wallet.AddCurrency(gold, 100);
  EXPECT_EQ(wallet.GetAmount(gold), INT_MAX);
  wallet.AddCurrency(gold, INT_MAX);
  EXPECT_EQ(wallet.GetAmount(gold), INT_MAX);
  // The two events carry different numbers: "changed" has the new balance, "added" the amount
  // asked for, even when little or none of it fitted. A listener that sums up "added" can
  // therefore exceed the balance.
  EXPECT_EQ(events.lines, (Lines{"changed GOLD 2147483647", "added GOLD 100", "changed GOLD 2147483647",
                                 "added GOLD 2147483647"}));
  events.lines.clear();
  // Zero, negative and missing-currency adds are ignored without an event; an add cannot be used
  // to lower a balance.
  wallet.AddCurrency(gold, 0);
  wallet.AddCurrency(gold, -5);
  wallet.AddCurrency(nullptr, 5);
  EXPECT_TRUE(events.lines.empty());
  EXPECT_EQ(wallet.GetAmount(gold), INT_MAX);
}

TEST_F(WalletTest, SpendsSucceedWhenCoveredAndLeaveTheBalanceWhenRefused) {
  wallet.SetCurrency(gold, 50);
  events.lines.clear();
  EXPECT_FALSE(wallet.TrySpend(gold, 51));
  EXPECT_EQ(wallet.GetAmount(gold), 50);
  EXPECT_TRUE(wallet.TrySpend(gold, 0));
  EXPECT_TRUE(wallet.TrySpend(gold, 50));
  EXPECT_EQ(wallet.GetAmount(gold), 0);
  // A refusal raises "insufficient" alone. A spend of 0 is a success and raises both of its events
  // although the balance stays at 50. On success "changed" comes before "spent", so a listener to
  // the latter already finds the new balance.
  EXPECT_EQ(events.lines, (Lines{"insufficient GOLD", "changed GOLD 50", "spent GOLD 0", "changed GOLD 0",
                                 "spent GOLD 50"}));
}

// Spending subtracts, so -5 turns 90 into 95. For INT_MIN the difference no longer fits an int and
// must be limited to the cap: 100 for energy, INT_MAX for gold.
TEST_F(WalletTest, NegativeSpendsRaiseTheBalanceUpToTheCapWithoutOverflow) {
  wallet.SetCurrency(energy, 90);
  EXPECT_TRUE(wallet.TrySpend(energy, -5));
  EXPECT_EQ(wallet.GetAmount(energy), 95);
  EXPECT_TRUE(wallet.TrySpend(energy, INT_MIN));
  EXPECT_EQ(wallet.GetAmount(energy), 100);
  wallet.SetCurrency(gold, INT_MAX);
  EXPECT_TRUE(wallet.TrySpend(gold, INT_MIN));
  EXPECT_EQ(wallet.GetAmount(gold), INT_MAX);
}

TEST_F(WalletTest, AMissingCurrencyCountsAsZero) {
  wallet.SetCurrency(nullptr, 5);
  EXPECT_EQ(wallet.GetAmount(nullptr), 0);
  EXPECT_TRUE(wallet.HasAmount(nullptr, 0));
  EXPECT_FALSE(wallet.HasAmount(nullptr, 1));
  EXPECT_FALSE(wallet.TrySpend(nullptr, 1));
  EXPECT_TRUE(wallet.TrySpend(nullptr, 0));
  EXPECT_FALSE(wallet.TryConvert(nullptr, gem, 100));
  EXPECT_FALSE(wallet.TryConvert(gold, nullptr, 100));
  // The null currency is logged as "-". Only the two direct spends leave a line: conversions with
  // a missing side return before they try to spend, and a spend of 0 without a currency has no
  // balance to report as changed.
  EXPECT_EQ(events.lines, (Lines{"insufficient -", "spent - 0"}));
  EXPECT_TRUE(wallet.CurrencyDataList().empty());
}

// Gold with the given rules into gems (a JSON list body) and 5000 gold.
class ConversionTest : public WalletTest {
 protected:
  // Each call loads a new currency (g1, g2 and so on) with the same code GOLD, so a test can set
  // up several rule lists and still compare event lines in one form. The events are cleared
  // because setting the 5000 raises one itself.
  CurrencyPtr GoldWith(const std::string& rules, bool canConvert = true) {
    auto c = Currency(eng::Format("g{0}", ++n),
                      std::string("\"currencyCode\": \"GOLD\", \"canBeConverted\": ") +
                          (canConvert ? "true" : "false") + ", \"conversions\": [" + rules + "]");
    wallet.SetCurrency(c, 5000);
    events.lines.clear();
    return c;
  }
  // std::to_string writes a float with six decimals and no exponent: 0.0005f becomes "0.000500". A
  // rate below 0.0000005 would be written as zero.
  static std::string Rule(const std::string& target, float rate, int minimum) {
    return "{\"targetCurrency\": \"" + target + "\", \"conversionRate\": " + std::to_string(rate) +
           ", \"minimumAmount\": " + std::to_string(minimum) + "}";
  }
  int n = 0;
};

TEST_F(ConversionTest, TheCreditIsTheFlooredProductAndAZeroCreditStillConverts) {
  // 1000 × 0.01 gives 10 gems. The spend raises its events before the credit raises its own.
  auto g = GoldWith(Rule("currency/gem.json", 0.01f, 1));
  EXPECT_TRUE(wallet.TryConvert(g, gem, 1000));
  EXPECT_EQ(wallet.GetAmount(g), 4000);
  EXPECT_EQ(wallet.GetAmount(gem), 10);
  EXPECT_EQ(events.lines, (Lines{"changed GOLD 4000", "spent GOLD 1000", "changed GEM 10", "added GEM 10"}));

  // 1000 × 0.0005 = 0.5 is floored to 0. The conversion still succeeds and the 1000 gold are gone,
  // but a credit of 0 raises no gem events, and the 10 gems are those from the first half.
  auto tiny = GoldWith(Rule("currency/gem.json", 0.0005f, 1));
  EXPECT_TRUE(wallet.TryConvert(tiny, gem, 1000));
  EXPECT_EQ(wallet.GetAmount(tiny), 4000);
  EXPECT_EQ(wallet.GetAmount(gem), 10);
  EXPECT_EQ(events.lines, (Lines{"changed GOLD 4000", "spent GOLD 1000"}));
}

TEST_F(ConversionTest, RulesAreTriedInOrderByTargetMinimumAndFunds) {
  // The first rule's minimum is not met: the second converts.
  auto g = GoldWith(Rule("currency/energy.json", 1, 1) + ", " + Rule("currency/gem.json", 1, 5000) + ", " +
                    Rule("currency/gem.json", 0.1f, 100));
  // The energy rule is passed over for its target and the first gem rule because 1000 is below its
  // minimum of 5000. The last rule gives 1000 × 0.1 = 100; had the one before it been used, there
  // would be 1000 gems.
  EXPECT_TRUE(wallet.TryConvert(g, gem, 1000));
  EXPECT_EQ(wallet.GetAmount(gem), 100);

  // Both rules pass their minimum but the balance does not cover the amount: two refusals.
  auto poor = GoldWith(Rule("currency/gem.json", 1, 1) + ", " + Rule("currency/gem.json", 2, 1));
  // Lowers the balance that GoldWith set to 5000, which raises another event, so the log is
  // cleared a second time.
  wallet.SetCurrency(poor, 10);
  events.lines.clear();
  EXPECT_FALSE(wallet.TryConvert(poor, gem, 1000));
  // A failed spend does not end the search: the next matching rule is tried and refused as well,
  // so listeners hear of one failed conversion twice.
  EXPECT_EQ(events.lines, (Lines{"insufficient GOLD", "insufficient GOLD"}));
  EXPECT_EQ(wallet.GetAmount(poor), 10);

  // No rule to that target, or conversion switched off: nothing happens.
  auto none = GoldWith(Rule("currency/energy.json", 1, 1));
  EXPECT_FALSE(wallet.TryConvert(none, gem, 1000));
  auto off = GoldWith(Rule("currency/gem.json", 1, 1), false);
  EXPECT_FALSE(wallet.TryConvert(off, gem, 1000));
  EXPECT_EQ(wallet.GetAmount(off), 5000);
  EXPECT_TRUE(events.lines.empty());
}

TEST_F(ConversionTest, HugeRatesSaturateTheCreditAtTheCap) {
  // 3e38 × 5000 is beyond even the range of a float, and converting such a value to int is
  // undefined in C++. The product must be limited first; the direct call below checks the negative
  // side.
  auto g = GoldWith(Rule("currency/gem.json", 3e38f, 1));
  EXPECT_TRUE(wallet.TryConvert(g, gem, 5000));
  EXPECT_EQ(wallet.GetAmount(gem), INT_MAX);
  EXPECT_EQ(CurrencySystem::ConvertedAmount(-3e38f, 5000), INT_MIN);
}

TEST_F(WalletTest, CurrenciesMayConvertIntoEachOther) {
  // The two files refer to each other, so loading one needs the other. Loading has to come to an
  // end, and both references must lead to the same objects that Load returns, because the checks
  // below compare addresses.
  WriteAsset("currency/a.json", R"({"type": "Currency", "currencyCode": "A", "canBeConverted": true,
    "conversions": [{"targetCurrency": "currency/b.json", "conversionRate": 2}]})");
  WriteAsset("currency/b.json", R"({"type": "Currency", "currencyCode": "B", "canBeConverted": true,
    "conversions": [{"targetCurrency": "currency/a.json", "conversionRate": 0.5}]})");
  auto a = Load("currency/a.json");
  auto b = Load("currency/b.json");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Conversions()[0].targetCurrency.get(), b);
  EXPECT_EQ(b->Conversions()[0].targetCurrency.get(), a);
  wallet.SetCurrency(a, 10);
  // 10 A at rate 2 give 20 B, and 20 B at rate 0.5 give the 10 A back.
  EXPECT_TRUE(wallet.TryConvert(a, b, 10));
  EXPECT_TRUE(wallet.TryConvert(b, a, 20));
  EXPECT_EQ(wallet.GetAmount(a), 10);
  EXPECT_EQ(wallet.GetAmount(b), 0);
}

TEST_F(WalletTest, ConversionTargetsThatAreMissingOrNotCurrenciesAreErrorsNamingTheField) {
  // The first target does not exist; the second is a valid asset of another type. Each must be
  // reported with the path of its own list entry, so that an author can find it in the file.
  WriteAsset("currency/bad.json", R"({"type": "Currency", "conversions": [
    {"targetCurrency": "currency/nowhere.json"}, {"targetCurrency": "settings/other.json"}]})");
  WriteAsset("settings/other.json", R"({"type": "UISettings"})");
  auto errors = eng::ValidateAssets(assets.str());
  std::string all;
  for (auto& e : errors) all += e + "\n";
  EXPECT_NE(all.find("currency/bad.json"), std::string::npos) << all;
  EXPECT_NE(all.find("/conversions/0/targetCurrency"), std::string::npos) << all;
  EXPECT_NE(all.find("/conversions/1/targetCurrency"), std::string::npos) << all;
  // The exact count also shows that the standard currencies written by SetUp pass, and that
  // neither bad target is reported twice.
  EXPECT_EQ(errors.size(), 2u) << all;
}

TEST_F(WalletTest, DefaultsTakeStartingAmountsUnclampedUntilTheFirstChange) {
  auto over = Currency("over", R"("currencyCode": "OVER", "startingAmount": 500, "maxAmount": 100)");
  // The null entry is skipped, while the repeated gold gets a row of its own, so the rows are
  // gold, over, gold. No events are raised, so listeners do not learn about starting amounts this
  // way.
  wallet.InitializeWithDefaults({gold, nullptr, over, gold});
  EXPECT_TRUE(events.lines.empty());
  EXPECT_EQ(wallet.GetAmount(over), 500);
  EXPECT_EQ(wallet.CurrencyDataList().size(), 3u);  // gold twice
  // The first change applies the cap to the whole balance: 500 + 1 = 501 becomes 100. An add can
  // thus lower a balance that started above its cap.
  wallet.AddCurrency(over, 1);
  EXPECT_EQ(wallet.GetAmount(over), 100);
  // The copy does not touch the wallet and keeps the order of first balances.
  auto all = wallet.GetAllCurrencies();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, gold);
  EXPECT_EQ(all[1].first, over);
  all[0].second = 7;
  EXPECT_EQ(wallet.GetAmount(gold), 100);
  // A change of a currency configured twice updates its first row only.
  wallet.SetCurrency(gold, 30);
  // Row 0 follows the change while row 2 keeps its starting 100, so code that reads the rows
  // directly may see two amounts for one currency.
  EXPECT_EQ(wallet.CurrencyDataList()[0].amount, 30);
  EXPECT_EQ(wallet.CurrencyDataList()[2].amount, 100);
  wallet.Clear();
  EXPECT_TRUE(wallet.GetAllCurrencies().empty());
  EXPECT_TRUE(wallet.CurrencyDataList().empty());
}

TEST_F(WalletTest, TheStoredTextKeepsEveryRowAndUnresolvedCodesStayWithoutBalance) {
  wallet.SetCurrency(gold, 120);
  wallet.SetCurrency(gem, 3);
  EXPECT_EQ(wallet.ToJson(),
            R"({"currencyDataList":[{"currency":{"currencyCode":"GOLD"},"amount":120},{"currency":{"currencyCode":"GEM"},"amount":3}]})");
  CurrencyWallet empty;
  EXPECT_EQ(empty.ToJson(), R"({"currencyDataList":[]})");

  CurrencyWallet back;
  // The rows cover an unknown code, a missing amount (read as 0), members in another order, a
  // currency without a code and a row without a currency. The unknown member "x" is ignored, and
  // -4 is taken as stored, without clamping.
  ASSERT_TRUE(back.FromJson(
      R"({"x": 1, "currencyDataList":[{"currency":{"currencyCode":"OLD"},"amount":9},{"currency":{"currencyCode":"GEM"}},)"
      R"({"amount":-4,"currency":{"currencyCode":"GOLD"}},{"currency":{},"amount":1},{"amount":2}]})",
      {gold, gem}));
  EXPECT_EQ(back.GetAmount(gold), -4);
  EXPECT_EQ(back.GetAmount(gem), 0);
  EXPECT_EQ(back.GetAllCurrencies().size(), 2u);
  // Five rows go in and five come out in the same order. The ones that matched no currency are
  // written with an empty code but keep their amount, although only gold and gems have a balance.
  EXPECT_EQ(back.ToJson(),
            R"({"currencyDataList":[{"currency":{"currencyCode":""},"amount":9},{"currency":{"currencyCode":"GEM"},"amount":0},)"
            R"({"currency":{"currencyCode":"GOLD"},"amount":-4},{"currency":{"currencyCode":""},"amount":1},)"
            R"({"currency":{"currencyCode":""},"amount":2}]})");
  // A JSON object without the list is a valid, empty wallet, so it replaces the earlier rows
  // instead of being refused.
  ASSERT_TRUE(back.FromJson("{}", {gold}));
  EXPECT_TRUE(back.CurrencyDataList().empty());
}

TEST_F(WalletTest, TextsThatAreNotAStoredWalletLeaveItUntouched) {
  wallet.SetCurrency(gold, 7);
  // Besides broken JSON and wrong types, the list has a fraction and two whole numbers outside the
  // range of int; these are refused rather than rounded or cut to size.
  const char* bad[] = {"", "not json", "[]", R"({"currencyDataList": 3})", R"({"currencyDataList": [5]})",
                       R"({"currencyDataList": [{"amount": 1.5}]})", R"({"currencyDataList": [{"amount": 3000000000}]})",
                       R"({"currencyDataList": [{"amount": -3000000000}]})",
                       R"({"currencyDataList": [{"currency": "GOLD"}]})",
                       R"({"currencyDataList": [{"currency": {"currencyCode": 1}}]})"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(wallet.FromJson(text, {gold}, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    // The old balance and its row survive each failure, so the text must be checked completely
    // before anything in the wallet is replaced.
    EXPECT_EQ(wallet.GetAmount(gold), 7) << text;
    EXPECT_EQ(wallet.CurrencyDataList().size(), 1u) << text;
  }
}

TEST_F(WalletTest, EachErrorNamesTheSourceLineAndColumnItPointsAt) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"gold=5", "store (W):1:1: not JSON ("},
      {"[]", "store (W):1:1 (at root): expected a JSON object"},
      {"{\n \"currencyDataList\": 3}", "store (W):2:2 (at /currencyDataList): \"currencyDataList\" is not a list"},
      {"{\"currencyDataList\": [{},\n  {\"amount\": 1.5}]}",
       "store (W):2:4 (at /currencyDataList/1/amount): \"currencyDataList\" row 1: \"amount\" is not an integer"},
      {"{\"currencyDataList\": [{\"currency\": {\"currencyCode\": 1}}]}",
       "store (W):1:37 (at /currencyDataList/0/currency/currencyCode): \"currencyDataList\" row 0: "
       "\"currencyCode\" is not a string"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(wallet.FromJson(c.text, {gold}, &error, "store (W)")) << c.text;
    // Only the beginning is compared, because the first case goes on after the bracket with the
    // JSON reader's own message.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
  // The strict reader also refuses what a lenient one would take: a member given twice.
  std::string error;
  EXPECT_FALSE(wallet.FromJson(R"({"currencyDataList": [], "currencyDataList": []})", {gold}, &error));
  // No source name was passed this time, so the message begins with the default "wallet". rfind
  // with position 0 can match only at the very start of the text.
  EXPECT_EQ(error.rfind("wallet:1:", 0), 0u) << error;
}

}  // namespace
}  // namespace currency_test
