// The traproad program as a player and a designer run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/fixture.h"

using testing_support::RunTraproad;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const nlohmann::json* FindObject(const nlohmann::json& objects, const std::string& name) {
  for (auto& o : objects) {
    if (o["name"] == name) return &o;
    if (auto* f = FindObject(o["children"], name)) return f;
  }
  return nullptr;
}

const nlohmann::json* FindComponent(const nlohmann::json& scenes, const std::string& type) {
  std::function<const nlohmann::json*(const nlohmann::json&)> walk = [&](const nlohmann::json& objs) -> const nlohmann::json* {
    for (auto& o : objs) {
      for (auto& c : o["components"])
        if (c["type"] == type) return &c;
      if (auto* f = walk(o["children"])) return f;
    }
    return nullptr;
  };
  for (auto& s : scenes["scenes"])
    if (auto* c = walk(s["objects"])) return c;
  return nullptr;
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream f(path);
  return nlohmann::json::parse(f);
}

TEST(AppTest, LoadingSceneHandsOverToTheGameInItsMenu) {
  TempDir dir;
  std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --seconds 3 --data-dir " + dir.str() + "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = ReadJson(out);
  ASSERT_EQ(j["scenes"][0]["buildIndex"], 1);
  const nlohmann::json* gm = FindComponent(j, "GameManager");
  ASSERT_TRUE(gm);
  EXPECT_EQ((*gm)["fields"]["CurrentState"], "Menu");
  EXPECT_EQ((*gm)["fields"]["currentChapterIndex"], 0);
  EXPECT_TRUE(FindObject(j["scenes"][0]["objects"], "Chapter0_Level0"));
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
}

TEST(AppTest, StoredChapterBeyondTheListStartsAtChapterZero) {
  TempDir dir;
  dir.Write("data/prefs.json", R"({"version":1,"ints":{"CurrentChapter":7,"CurrentLevel":3},"floats":{},"strings":{}})");
  std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --seconds 2 --data-dir " + dir.str() + "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = ReadJson(out);
  const nlohmann::json* gm = FindComponent(j, "GameManager");
  ASSERT_TRUE(gm);
  EXPECT_EQ((*gm)["fields"]["currentChapterIndex"], 0);
  EXPECT_EQ((*gm)["fields"]["currentLevelIndex"], 0);
}

TEST(AppTest, BrokenPrefsFileIsKeptAsideAndTheGameStartsWithDefaults) {
  for (const char* bad : {"{\"version\":1,\"ints\":{\"CurrentCha", "not json at all"}) {
    SCOPED_TRACE(bad);
    TempDir dir;
    dir.Write("data/prefs.json", bad);
    std::string out = (dir.path() / "out.json").string();
    auto r = RunTraproad("--headless --seconds 2 --data-dir " + dir.str() + "/data --inspect " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t first = r.err.find("[Error]");
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[Error]", first + 1), std::string::npos) << "one error only: " << r.err;
    EXPECT_NE(r.err.find("prefs.json"), std::string::npos);
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir.path() / "data")) {
      std::ifstream f(e.path());
      std::string text((std::istreambuf_iterator<char>(f)), {});
      kept += text == bad;
    }
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(FindComponent(ReadJson(out), "GameManager"));
  }
}

TEST(AppTest, ValidateAcceptsTheShippedAssetsAndNamesEveryBadFile) {
  auto ok = RunTraproad("--validate");
  EXPECT_EQ(ok.status, 0) << ok.err;

  TempDir dir;
  fs::copy(testing_support::RepoAssets(), dir.path(), fs::copy_options::recursive);
  dir.Write("levels/broken.json", "{\"name\": \"L\",\n \"components\": [{\"type\": \"NoSuchThing\"}]}");
  dir.Write("scenes/broken.json", "{\"objects\": [{\"components\": [{\"type\": \"GameManager\",\n  \"player\": 99}]}]}");
  auto bad = RunTraproad("--validate --assets " + dir.str());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("levels/broken.json:2:"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("(at /components/0/type)"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("scenes/broken.json:2:"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("dangling reference 99"), std::string::npos) << bad.err;
}

TEST(AppTest, ListShowsRegisteredTypesWithMenuPaths) {
  TempDir dir;
  std::string cmd = std::string(TRAPROAD_BINARY) + " --list > " + dir.str() + "/list.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string list = dir.Read("list.txt");
  EXPECT_NE(list.find("ChapterData\trecord\tGame/Chapter Data"), std::string::npos) << list;
  EXPECT_NE(list.find("GameManager\tcomponent"), std::string::npos);
}

}  // namespace

namespace {

// A player's run of the first level from the main menu: play, run, stop before the sliding
// block's path, wait for it to pass, run to the gate.
TEST(AppTest, FirstLevelIsWonFromTheMainMenuWithTheArrowKeys) {
  TempDir dir;
  dir.Write("run.txt",
            "2.0 click UIManager/PanelContainer/MainPanel/PlayButton\n"
            "3.6 key-down Up\n"
            "5.2 key-up Up\n"
            "7.3 key-down Up\n");
  std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --seconds 25 --data-dir " + dir.str() + "/data --input " + dir.str() +
                       "/run.txt --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = ReadJson(out);
  const nlohmann::json* gm = FindComponent(j, "GameManager");
  ASSERT_TRUE(gm);
  EXPECT_EQ((*gm)["fields"]["CurrentState"], "Win");
  EXPECT_EQ((*gm)["fields"]["totalFailCount"], 0);
  const nlohmann::json* complete = nullptr;  // the screens live with the screen manager, which survives loads
  for (auto& s : j["scenes"])
    if (!complete) complete = FindObject(s["objects"], "LevelCompletePanel");
  ASSERT_TRUE(complete);
  EXPECT_TRUE((*complete)["active"]);
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
}

}  // namespace
