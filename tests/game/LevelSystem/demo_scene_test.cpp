// The demo scene through the game program, headless: XP from its sources reaches the HUD and the
// save record, and the next run goes on from the stored progress.
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "support/fixture.h"

namespace {

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream f(path);
  return nlohmann::json::parse(f);
}

TEST(LevelSystemDemoTest, HeadlessRunsEarnLevelsSaveThemAndGoOnFromThem) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "inspect.json").string();
  const std::string args = "--headless --scene level_system_demo --seconds 3 --data-dir " + dir.str() + "/data";
  auto r = testing_support::RunTraproad(args + " --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[Warning]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[Info] [Bindable] Level Up! Now level 2"), std::string::npos);
  EXPECT_NE(r.err.find("[Info] Progress saved at "), std::string::npos);

  std::map<std::string, nlohmann::json> byPath;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
    for (auto& o : objects) {
      byPath[o["path"].get<std::string>()] = o;
      walk(o["children"]);
    }
  };
  const nlohmann::json dump = ReadJson(out);
  for (auto& scene : dump["scenes"]) walk(scene["objects"]);
  EXPECT_EQ(byPath.count("Coin"), 0u);          // collected by the falling player
  EXPECT_EQ(byPath.count("WelcomeBonus"), 0u);  // granted on its first frame, then gone
  ASSERT_EQ(byPath.count("Canvas/TopBar/LevelText"), 1u);
  const std::string shown = byPath["Canvas/TopBar/LevelText"]["components"][1]["fields"]["text"];
  EXPECT_EQ(shown.rfind("Level ", 0), 0u);

  const nlohmann::json first = ReadJson(dir.str() + "/data/levelsave.json");
  EXPECT_GE(first["currentLevel"].get<int>(), 3);
  EXPECT_EQ(shown, "Level " + std::to_string(first["currentLevel"].get<int>()));
  // 25 on the first frame, 60 from the coin, 40 every half second from the crystal.
  EXPECT_GE(first["totalXP"].get<int>(), 25 + 60 + 5 * 40);

  auto again = testing_support::RunTraproad(args);
  ASSERT_EQ(again.status, 0) << again.err;
  const nlohmann::json second = ReadJson(dir.str() + "/data/levelsave.json");
  EXPECT_GT(second["totalXP"].get<int>(), first["totalXP"].get<int>() + 5 * 40);
  EXPECT_GE(second["currentLevel"].get<int>(), first["currentLevel"].get<int>());
}

}  // namespace
