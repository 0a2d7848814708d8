// The skip offer played headless: after three fails the player opens it, the first rewarded
// advertisement is closed before its reward, and the next press shows the next advertisement,
// whose reward moves the game on by one level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "levels/level_play.h"
#include "support/fixture.h"

namespace {

using namespace level_play;

// The shipped game with a first level that ends at a wall, and a network whose first rewarded
// advertisement is closed early by the viewer.
class EarlyCloseGame {
 public:
  EarlyCloseGame() {
    const std::filesystem::path adsPath = std::filesystem::path(game.assets()) / "settings/ads.json";
    nlohmann::json ads = nlohmann::json::parse(std::ifstream(adsPath));
    ads["rewarded"]["showScript"] = {"CloseEarly"};
    std::ofstream(adsPath) << ads.dump(1);
  }
  std::string assets() const { return game.assets(); }

 private:
  WalledGame game{{0, 0}};
};

size_t Count(const std::string& log, const std::string& part) {
  size_t n = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
  return n;
}

TEST(SkipOffer, APressAfterAnAdClosedWithoutTheRewardShowsTheNextAd) {
  EarlyCloseGame game;
  level_play::Run run;
  run.assets = game.assets();
  // Three runs into the wall (a fail screen each time), the fourth attempt standing still; then
  // the skip offer: a press at 28 s (the advertisement is closed early at 30.5 s and the next one
  // has loaded by 32 s) and a press at 34 s, whose advertisement pays at 39 s.
  run.script = "3.0 click " + kPlay + R"(
5.5 key-down Up
9.5 click UIManager/PanelContainer/LevelFailPanel/RetryButton
16.0 click UIManager/PanelContainer/LevelFailPanel/RetryButton
22.0 key-up Up
22.5 click UIManager/PanelContainer/LevelFailPanel/RetryButton
26.5 click UIManager/PanelContainer/InGamePanel/SkipButton
28.0 click UIManager/PanelContainer/RewardedPanel/Box/WatchAdButton
34.0 click UIManager/PanelContainer/RewardedPanel/Box/WatchAdButton
)";
  run.seconds = 42;
  const Outcome o = Play({0, 0}, run);
  ASSERT_EQ(o.status, 0) << o.log;
  EXPECT_EQ(o.gm()["totalFailCount"], 3) << o.log;
  EXPECT_EQ(Count(o.log, "Reklam gösterilemez durumda!"), 0u) << o.log;
  EXPECT_EQ(Count(o.log, "[RewardedController] Showing rewarded ad"), 2u) << o.log;
  // One reward, one level.
  EXPECT_EQ(o.gm()["currentLevelIndex"], 1);
  EXPECT_EQ(o.prefs["ints"]["CurrentLevel"], 1);
}

}  // namespace
