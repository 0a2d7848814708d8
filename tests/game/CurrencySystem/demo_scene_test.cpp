// The currency demo scene, played headless by script as a player would.
#include <nlohmann/json.hpp>

#include "support/fixture.h"

namespace {

using testing_support::RunTraproad;
using testing_support::TempDir;

TEST(CurrencyDemoTest, TheDemoPlaysByScriptAndStoresTheWallet) {
  TempDir dir;
  dir.Write("in.txt",
            "0.2 click Canvas/Actions/LoginReward\n"
            "0.5 click Canvas/Shop/GemPack\n"
            "0.8 click Canvas/Shop/EnergyRefill\n"
            "1.0 click Canvas/Shop/EnergyRefill\n"
            "1.2 click Canvas/Actions/DailyBonus\n"
            "1.4 click Canvas/Actions/Battle\n");
  auto r = RunTraproad("--headless --scene currency_demo --seconds 3 --data-dir " + dir.str() + "/data --input " +
                       dir.str() + "/in.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Purchased Gem Pack!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Day 3 bonus: 65 gold, 6 gems!"), std::string::npos) << r.err;
  // The one-time refill was bought once: the second click found the button sold out.
  const std::string err = r.err;
  const size_t first = err.find("Purchased Energy Refill!");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("Purchased Energy Refill!", first + 1), std::string::npos) << err;
  auto prefs = nlohmann::json::parse(dir.Read("data/prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  auto wallet = nlohmann::json::parse(prefs["strings"]["PlayerWallet"].get<std::string>(), nullptr, false);
  ASSERT_TRUE(wallet.is_object());
  // 500 + 100 - 200 + 65 gold; 10 + 10 + 10 - 5 + 6 gems; energy capped at 100, then 10 spent.
  EXPECT_EQ(wallet["currencyDataList"][0]["amount"], 465);
  EXPECT_EQ(wallet["currencyDataList"][1]["amount"], 31);
  EXPECT_EQ(wallet["currencyDataList"][2]["amount"], 90);
}

}  // namespace
