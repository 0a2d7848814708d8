// The demo scene through the game program, headless: XP from its sources reaches the HUD and the
// save record, and the next run goes on from the stored progress.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixture.h"
#include "support/inspect.h"

namespace {

using testing_support::ReadJson;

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
  const nlohmann::json dump = ReadJson(out);
  for (auto& scene : dump["scenes"]) testing_support::AddObjectsByPath(scene["objects"], byPath);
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

// Files of the data folder whose names start with `prefix`.
std::vector<std::filesystem::path> FilesStarting(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// Progress the player's data folder can hold when the demo starts: each run saves its records
// over and over without calling one of them bad, and a record that is the only copy of the
// player's progress is kept.
TEST(LevelSystemDemoTest, StoredProgressIsSavedWithoutBadRecordsAndTheOnlyCopyIsKept) {
  const std::string level7 = "{\n    \"currentLevel\": 7,\n    \"currentXP\": 40,\n    \"totalXP\": 2118,\n"
                             "    \"lastSaveTime\": \"2026-01-02 03:04:05\",\n    \"saveVersion\": 1,\n"
                             "    \"playerName\": \"\",\n    \"playTime\": 0.0\n}";
  struct Case {
    const char* name;
    const char* prefs;          // null: none
    bool withRecord;            // a level-7 levelsave.json beside it
    int errors;                 // error lines expected
    bool keptRecord;            // the level-7 record set aside whole
  };
  const Case cases[] = {
      // What SetLevel(20) keeping progress leaves.
      {"level 20 without XP", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 20, "LevelSystem_CurrentXP": 0, "LevelSystem_TotalXP": 0}})",
       false, 0, false},
      {"damaged preferences beside a good record", R"({"version": 1, "ints": {"LevelSystem_CurrentLevel": 7, "Lev)", true, 1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    if (c.prefs) dir.Write("data/prefs.json", c.prefs);
    if (c.withRecord) dir.Write("data/levelsave.json", level7);
    auto r = testing_support::RunTraproad("--headless --scene level_system_demo --seconds 21 --data-dir " + dir.str() +
                                          "/data");
    ASSERT_EQ(r.status, 0) << r.err;
    size_t errors = 0;
    for (size_t at = r.err.find("[Error]"); at != std::string::npos; at = r.err.find("[Error]", at + 1)) ++errors;
    EXPECT_EQ(errors, static_cast<size_t>(c.errors)) << r.err;
    EXPECT_EQ(r.err.find("Failed to load save data"), std::string::npos) << r.err;
    EXPECT_TRUE(FilesStarting(dir.path() / "data", "levelsave.json.bad-").empty());
    const auto kept = FilesStarting(dir.path() / "data", "levelsave.json.kept-");
    ASSERT_EQ(kept.size(), c.keptRecord ? 1u : 0u) << r.err;
    if (c.keptRecord) {
      EXPECT_EQ(dir.Read("data/" + kept[0].filename().string()), level7);
    }
    const nlohmann::json saved = ReadJson(dir.str() + "/data/levelsave.json");
    EXPECT_GE(saved["currentLevel"].get<int>(), c.keptRecord ? 1 : 20);
  }
}

}  // namespace
