// The traproad program as a player and a designer run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "support/fixture.h"
#include "support/inspect.h"

using testing_support::RunTraproad;
using testing_support::TempDir;
using testing_support::FindComponent;
using testing_support::FindObject;
using testing_support::ReadJson;
namespace fs = std::filesystem;

namespace {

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

TEST(AppTest, StoredProgressBeyondTheListIsClampedToTheLastLevel) {
  TempDir dir;
  dir.Write("data/prefs.json", R"({"version":1,"ints":{"CurrentChapter":7,"CurrentLevel":9},"floats":{},"strings":{}})");
  std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --seconds 2 --data-dir " + dir.str() + "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = ReadJson(out);
  const nlohmann::json* gm = FindComponent(j, "GameManager");
  ASSERT_TRUE(gm);
  EXPECT_EQ((*gm)["fields"]["currentChapterIndex"], 4);  // five chapters of four levels
  EXPECT_EQ((*gm)["fields"]["currentLevelIndex"], 3);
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

TEST(AppTest, ValidateFailsForAFolderTheGameCannotStartFrom) {
  TempDir dir;
  fs::create_directories(dir.path() / "empty");
  dir.Write("other/readme.txt", "not game data");
  dir.Write("plain_file", "x");
  fs::copy(testing_support::RepoAssets(), dir.path() / "no_scenes", fs::copy_options::recursive);
  dir.Write("no_scenes/build.json", R"({"scenes": []})");
  struct Case {
    std::string assets, message;
  };
  const Case cases[] = {
      {dir.str() + "/missing", dir.str() + "/missing: no such assets folder"},
      {dir.str() + "/empty", dir.str() + "/empty: no build.json here"},
      {dir.str() + "/other", dir.str() + "/other: no build.json here"},
      {dir.str() + "/plain_file", dir.str() + "/plain_file: not a folder"},
      {dir.str() + "/no_scenes", "build.json: the list \"scenes\" is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assets);
    auto r = RunTraproad("--validate --assets " + c.assets);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("[Error] " + c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("assets valid"), std::string::npos) << r.err;
  }
}

TEST(AppTest, ValidateReportsATemplateMistakeOnceWithTheFilesThatUseIt) {
  TempDir dir;
  fs::copy(testing_support::RepoAssets(), dir.path(), fs::copy_options::recursive);
  std::string gate = dir.Read("templates/win_gate.json");
  gate.insert(gate.find("\"components\""), "\"bogus\": 1,\n  ");
  dir.Write("templates/win_gate.json", gate);
  auto r = RunTraproad("--validate --assets " + dir.str());
  EXPECT_EQ(r.status, 1);
  const std::string line = "[Error] templates/win_gate.json:4:3: unknown object key \"bogus\" (at /bogus) (used by ";
  const size_t at = r.err.find(line);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("unknown object key", at + line.size()), std::string::npos) << r.err;  // once
  const std::string users = r.err.substr(at + line.size(), r.err.find('\n', at) - at - line.size());
  EXPECT_NE(users.find("levels/chapter0_level1.json, levels/chapter0_level2.json"), std::string::npos) << users;
  EXPECT_NE(users.find("scenes/trap_demo.json"), std::string::npos) << users;
  EXPECT_NE(r.err.find("\n1 asset error(s)"), std::string::npos) << r.err;
}

TEST(AppTest, ALevelTemplateThatFailsToLoadIsNamedWithItsPositionBeforeTheWarning) {
  TempDir dir;
  fs::copy(testing_support::RepoAssets(), dir.path() / "assets", fs::copy_options::recursive);
  std::string level = dir.Read("assets/levels/chapter0_level0.json");
  level.insert(level.find('\n', level.find('\n') + 1), " ,,");  // the end of line 2
  dir.Write("assets/levels/chapter0_level0.json", level);
  auto r = RunTraproad("--headless --seconds 2 --assets " + dir.str() + "/assets --data-dir " + dir.str() + "/data");
  EXPECT_EQ(r.status, 0) << r.err;
  const size_t error = r.err.find("levels/chapter0_level0.json:2:");
  const size_t warning = r.err.find("Level kalip bulunamadı! Chapter: 0, Level: 0");
  ASSERT_NE(error, std::string::npos) << r.err;
  ASSERT_NE(warning, std::string::npos) << r.err;
  EXPECT_LT(error, warning);
  EXPECT_NE(r.err.find("cannot load asset \"levels/chapter0_level0.json\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(at /levelTemplates/0)"), std::string::npos) << r.err;
}

TEST(AppTest, AnInputScriptThatCannotBeReadStopsTheRun) {
  TempDir dir;
  fs::create_directories(dir.path() / "folder.txt");
  struct Case {
    std::string file, message;
  };
  for (const Case& c : {Case{dir.str() + "/folder.txt", "is a directory"}, Case{dir.str() + "/none.txt", "no such file"}}) {
    SCOPED_TRACE(c.file);
    auto r = RunTraproad("--headless --frames 2 --data-dir " + dir.str() + "/data --input " + c.file);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("traproad: --input " + c.file + ": " + c.message), std::string::npos) << r.err;
  }
}

TEST(AppTest, ListShowsRegisteredTypesWithMenuPaths) {
  TempDir dir;
  std::string cmd = std::string(TRAPROAD_BINARY) + " --list > " + dir.str() + "/list.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string list = dir.Read("list.txt");
  EXPECT_NE(list.find("ChapterData\trecord\tGame/Chapter Data"), std::string::npos) << list;
  EXPECT_NE(list.find("GameManager\tcomponent"), std::string::npos);
}

TEST(AppTest, ListOfATypeShowsItsFieldsAndBindableMethods) {
  TempDir dir;
  std::string cmd = std::string(TRAPROAD_BINARY) + " --list TriggerSource > " + dir.str() + "/list.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string list = dir.Read("list.txt");
  for (const char* line : {"triggerType\tenum\t\"Collision\"\n", "stayInterval\tfloat\t0.5\n",
                           "hasTriggered\tbool\t(run-time state)\n", "FireTrigger\tan object\n",
                           "AddTarget\ta component TriggerableBase\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  cmd = std::string(TRAPROAD_BINARY) + " --list RouteAction > " + dir.str() + "/route.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  list = dir.Read("route.txt");
  for (const char* line : {"AddPoint\ta vector3 [x, y, z]\n",
                           "OnTriggered\tthe record TriggerEventData the list is raised with\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
  auto unknown = RunTraproad("--list NoSuchType");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no registered type \"NoSuchType\""), std::string::npos) << unknown.err;
}

TEST(AppTest, WindowFlagTakesAWidthAndAHeightInPixels) {
  struct Case {
    const char* value;
    bool ok;
    int w, h;
  };
  const Case cases[] = {{"600x800", true, 600, 800},  {"1600x900", true, 1600, 900}, {"1x16384", true, 1, 16384},
                        {"0x800", false, 0, 0},        {"600x", false, 0, 0},         {"x800", false, 0, 0},
                        {"600*800", false, 0, 0},      {"-600x800", false, 0, 0},     {"600x800x2", false, 0, 0},
                        {"99999999999x1", false, 0, 0}, {"16385x100", false, 0, 0},   {"600 x800", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    eng::AppOptions o;
    std::string error;
    EXPECT_EQ(eng::ParseAppOptions({"--window", c.value}, o, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(o.windowWidth, c.w);
      EXPECT_EQ(o.windowHeight, c.h);
    } else {
      EXPECT_NE(error.find("--window"), std::string::npos);
    }
  }
}

}  // namespace
