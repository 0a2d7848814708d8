// The traproad program as a player and a designer run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// Three simulated seconds leave room for the loading scene, which hands over after 1.5. The new
// data folder holds no stored progress, so the game must come up at chapter 0, level 0.
TEST(AppTest, LoadingSceneHandsOverToTheGameInItsMenu) {
  TempDir dir;
  std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --seconds 3 --data-dir " + dir.str() + "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = ReadJson(out);
  // The first scene in the dump must already be the one with build index 1, which shows that the
  // handover has happened.
  ASSERT_EQ(j["scenes"][0]["buildIndex"], 1);
  const nlohmann::json* gm = FindComponent(j, "GameManager");
  ASSERT_TRUE(gm);
  EXPECT_EQ((*gm)["fields"]["CurrentState"], "Menu");
  EXPECT_EQ((*gm)["fields"]["currentChapterIndex"], 0);
  EXPECT_TRUE(FindObject(j["scenes"][0]["objects"], "Chapter0_Level0"));
  // A clean start logs no error at all, so a problem that leaves the state above intact still
  // fails the test.
  EXPECT_EQ(r.err.find("[Error]"), std::string::npos) << r.err;
}

TEST(AppTest, StoredProgressBeyondTheListIsClampedToTheLastLevel) {
  TempDir dir;
  // Both indexes count from 0 and both lie past the end, so each limit is exercised: chapter 7
  // becomes 4, and level 9 becomes 3 within that chapter.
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
  // The first text is JSON cut off in the middle of a key, the second was never JSON. Both must
  // take the same path: one error, the file kept, a normal start.
  for (const char* bad : {"{\"version\":1,\"ints\":{\"CurrentCha", "not json at all"}) {
    SCOPED_TRACE(bad);
    TempDir dir;
    dir.Write("data/prefs.json", bad);
    std::string out = (dir.path() / "out.json").string();
    auto r = RunTraproad("--headless --seconds 2 --data-dir " + dir.str() + "/data --inspect " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t first = r.err.find("[Error]");
    ASSERT_NE(first, std::string::npos) << r.err;
    // The search resumes one character past the first match, so a second error anywhere later in
    // the log is found.
    EXPECT_EQ(r.err.find("[Error]", first + 1), std::string::npos) << "one error only: " << r.err;
    EXPECT_NE(r.err.find("prefs.json"), std::string::npos);
    int kept = 0;
    // The name of the kept copy is not fixed here. Each entry of the data folder is read whole and
    // compared with the broken text, and a match adds 1. Exactly one match means the text was
    // neither lost nor stored twice.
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

  // The broken files are added to a full copy of the shipped assets, which the run above has just
  // accepted, so the failure comes from these two files.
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

// Content that loads but cannot be played fails the validation at its place in the files.
TEST(AppTest, ValidateRefusesLevelsThatCannotBePlayed) {
  TempDir dir;
  fs::copy(testing_support::RepoAssets(), dir.path(), fs::copy_options::recursive);
  // Replaces the first occurrence of a text in a file. The assertion comes first because a text
  // that is no longer in the assets would make replace throw; it also tells the maintainer which
  // file has changed.
  auto spoil = [&](const std::string& file, const std::string& from, const std::string& to) {
    std::string text = dir.Read(file);
    ASSERT_NE(text.find(from), std::string::npos) << file;
    text.replace(text.find(from), from.size(), to);
    dir.Write(file, text);
  };
  // Both edits leave well-formed JSON: the level still loads but has a road where its gate was,
  // and the chapter keeps its entry with null in it. A check of syntax and types alone would pass
  // them.
  spoil("levels/chapter0_level0.json", "\"templates/win_gate.json\"", "\"templates/road.json\"");
  spoil("chapters/chapter1.json", "\"levels/chapter1_level1.json\"", "null");
  auto r = RunTraproad("--validate --assets " + dir.str());
  EXPECT_EQ(r.status, 1) << r.err;
  // A missing gate has no place of its own in the file, so it is reported at 1:1, while the null
  // entry is reported where it stands. Reformatting chapter1.json would move the expected 6:5.
  EXPECT_NE(r.err.find("[Error] levels/chapter0_level0.json:1:1: the level has no win gate"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[Error] chapters/chapter1.json:6:5: level 1 of the chapter is null"), std::string::npos)
      << r.err;
  // The leading line break pins the whole number: a count of 12 would contain "2 asset error(s)"
  // but not directly after a line break.
  EXPECT_NE(r.err.find("\n2 asset error(s)"), std::string::npos) << r.err;
}

// Each case is a different reason why a folder cannot be used, with its own message. The path
// "missing" is deliberately never created.
TEST(AppTest, ValidateFailsForAFolderTheGameCannotStartFrom) {
  TempDir dir;
  fs::create_directories(dir.path() / "empty");
  dir.Write("other/readme.txt", "not game data");
  dir.Write("plain_file", "x");
  // This folder is a complete copy whose scene list is then emptied, so the empty list is what
  // must be refused and not some absent file.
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
    // The success message must not appear beside the error, as it could if a folder with nothing
    // to check counted as valid.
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
  // The expected text stops right after "used by ", so what follows it on the same log line is the
  // list of files.
  const std::string line = "[Error] templates/win_gate.json:4:3: unknown object key \"bogus\" (at /bogus) (used by ";
  const size_t at = r.err.find(line);
  ASSERT_NE(at, std::string::npos) << r.err;
  // Many files use this template, and the mistake must not be repeated for each of them. The
  // search starts behind the first report.
  EXPECT_EQ(r.err.find("unknown object key", at + line.size()), std::string::npos) << r.err;  // once
  // Cuts out the rest of the line: the length is the position of the line break minus the start of
  // the report and the length of its fixed part.
  const std::string users = r.err.substr(at + line.size(), r.err.find('\n', at) - at - line.size());
  // Levels and scenes must both be listed. The two level names are matched as one string, so their
  // order and the separator are checked too.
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
  // A level that cannot be loaded does not end the run, unlike a game scene that cannot be loaded:
  // the status stays 0 and the log carries the cause.
  EXPECT_EQ(r.status, 0) << r.err;
  const size_t error = r.err.find("levels/chapter0_level0.json:2:");
  const size_t warning = r.err.find("Level kalip bulunamadı! Chapter: 0, Level: 0");
  ASSERT_NE(error, std::string::npos) << r.err;
  ASSERT_NE(warning, std::string::npos) << r.err;
  // The cause must come before its consequence, so that someone reading the log from the top meets
  // the file and line first.
  EXPECT_LT(error, warning);
  EXPECT_NE(r.err.find("cannot load asset \"levels/chapter0_level0.json\""), std::string::npos) << r.err;
  // The error also gives the place of the reference that asked for the level, here the first entry
  // of a levelTemplates list.
  EXPECT_NE(r.err.find("(at /levelTemplates/0)"), std::string::npos) << r.err;
}

TEST(AppTest, AnInputScriptThatCannotBeReadStopsTheRun) {
  TempDir dir;
  // A folder with a file's name checks that a path which exists but cannot be read as a script
  // gets its own message, apart from the path that does not exist.
  fs::create_directories(dir.path() / "folder.txt");
  struct Case {
    std::string file, message;
  };
  for (const Case& c : {Case{dir.str() + "/folder.txt", "is a directory"}, Case{dir.str() + "/none.txt", "no such file"}}) {
    SCOPED_TRACE(c.file);
    auto r = RunTraproad("--headless --frames 2 --data-dir " + dir.str() + "/data --input " + c.file);
    // Status 2 stands for a mistake on the command line; a failed validation or a game that cannot
    // go on gives 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("traproad: --input " + c.file + ": " + c.message), std::string::npos) << r.err;
  }
}

// The loading scene hands over to a game scene that does not load: the run ends at once with
// status 1 and says why, instead of going on with nothing on the screen.
TEST(AppTest, AGameSceneThatDoesNotLoadEndsTheRunWithAFailure) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short",
       [](const fs::path& game) {
         // The text is read completely and the stream closed before the same path is opened with
         // trunc, which empties the file. Half of the text leaves the JSON objects unclosed, so
         // parsing must fail.
         std::ifstream in(game);
         std::string text((std::istreambuf_iterator<char>(in)), {});
         in.close();
         std::ofstream(game, std::ios::trunc) << text.substr(0, text.size() / 2);
       },
       "scenes/game.json:"},
      {"a folder in its place",
       [](const fs::path& game) {
         // The path still exists afterwards, so this reaches the failure to read a file and not
         // the one for a missing file.
         fs::remove(game);
         fs::create_directories(game);
       },
       "cannot read file"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    fs::copy(testing_support::RepoAssets(), dir.path() / "assets", fs::copy_options::recursive);
    k.spoil(dir.path() / "assets/scenes/game.json");
    auto r = RunTraproad("--headless --seconds 5 --data-dir " + dir.str() + "/data --assets " + dir.str() +
                         "/assets --inspect " + dir.str() + "/out.json");
    // The inspect file is read further down, so a run that fails must still write its dump.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(k.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[Error] The game cannot go on: the scene scenes/game.json did not load\n"), std::string::npos)
        << r.err;
    // It ended when the scene was due (1.5 s into the loading scene), not at --seconds.
    nlohmann::json j = ReadJson(dir.str() + "/out.json");
    // The limit of 2.0 leaves half a second after the handover at 1.5, and is far from the 5
    // seconds the run was given.
    EXPECT_LT(j["time"]["unscaledTime"].get<double>(), 2.0) << j["time"].dump();
  }
}

// What --help prints is the README's table of flags, row for row.
TEST(AppTest, HelpPrintsTheFlagsOfTheReadme) {
  std::ifstream readme(std::string(TRAPROAD_TEST_DIR) + "/../README.md");
  ASSERT_TRUE(readme);
  std::vector<std::pair<std::string, std::string>> rows;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    // Each second-level heading switches the reading on or off, so tables in other sections of the
    // README are passed over.
    if (line.rfind("## ", 0) == 0) inTable = line.find("Flags of") != std::string::npos;
    // Rows of flags begin with a bar, a space and a backtick; the table's title row and its dashes
    // do not, and are skipped.
    if (!inTable || line.rfind("| `", 0) != 0) continue;
    std::erase(line, '`');
    const size_t split = line.find(" | ");
    ASSERT_NE(split, std::string::npos) << line;
    // Example: "| -h | Help |" has 13 characters and its split at 4. The flags are 2 characters
    // from position 2, "-h"; the meaning starts at 7 and is 13 - 4 - 5 = 4 long, "Help", without
    // the closing " |".
    rows.emplace_back(line.substr(2, split - 2), line.substr(split + 3, line.size() - split - 5));
  }
  // Without this lower bound a renamed heading or a changed table format would leave no rows, and
  // the loop below would pass without comparing anything.
  ASSERT_GE(rows.size(), 10u);
  TempDir dir;
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const std::string cmd = std::string(TRAPROAD_BINARY) + " " + flag + " > " + dir.str() + "/help.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream help(dir.Read("help.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(help, line);) lines.push_back(line);
    for (auto& [flags, meaning] : rows) {
      // A help line matches when it starts with the indented flags and ends with the meaning,
      // whatever the padding between them. The size is compared first because the unsigned
      // subtraction would wrap for a line shorter than the meaning.
      const bool shown = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("  " + flags + "  ", 0) == 0 && l.size() >= meaning.size() &&
               l.compare(l.size() - meaning.size(), meaning.size(), meaning) == 0;
      });
      EXPECT_TRUE(shown) << flags << " | " << meaning << "\n" << dir.Read("help.txt");
    }
  }
}

// Flag values are checked as the program uses them; a bad one stops the run before it starts.
TEST(AppTest, BadFlagValuesStopTheRunWithTheRule) {
  struct Case {
    const char* args;
    const char* message;
  };
  // 1e-46 is above 0 as a double but below half the smallest float, so it rounds to 0 as a frame
  // time; 1e-400 is too small even for a double. The values 0 and 11 lie just outside the two ends
  // of the range for --dt.
  for (const Case& c : {Case{"--dt 1e-46", "--dt needs seconds in (0, 10], and 1e-46 is 0 as a frame time"},
                        Case{"--dt 0", "--dt needs seconds in (0, 10]"}, Case{"--dt 11", "--dt needs seconds in (0, 10]"},
                        Case{"--dt nan", "--dt needs seconds in (0, 10]"},
                        Case{"--seconds 1e-400", "--seconds needs a number >= 0"},
                        Case{"--frames 1.5", "--frames needs a count"},
                        Case{"--screenshot x.png@-1", "--screenshot needs FILE@SECONDS"},
                        Case{"--bogus", "unknown flag --bogus (--help lists the flags)"}}) {
    SCOPED_TRACE(c.args);
    // --frames ends the run even where a value slipped through.
    auto r = RunTraproad(std::string("--headless --frames 3 ") + c.args);
    EXPECT_EQ(r.status, 2);
    // The prefix and the line break enclose the message, so extra text after the rule would fail
    // the test.
    EXPECT_NE(r.err.find(std::string("traproad: ") + c.message + "\n"), std::string::npos) << r.err;
  }
  // The counterpart to 1e-46: 1e-40 is still representable as a subnormal float, so it must be
  // accepted and must not be flushed to 0.
  eng::AppOptions o;
  std::string error;
  ASSERT_TRUE(eng::ParseAppOptions({"--dt", "1e-40"}, o, error)) << error;  // tiny, but a float above 0
  EXPECT_GT(o.dt, 0.f);
}

TEST(AppTest, ListShowsRegisteredTypesWithMenuPaths) {
  TempDir dir;
  std::string cmd = std::string(TRAPROAD_BINARY) + " --list > " + dir.str() + "/list.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string list = dir.Read("list.txt");
  // The columns are separated by tabs: name, kind and, for a type with a create-menu entry, its
  // path.
  EXPECT_NE(list.find("ChapterData\trecord\tGame/Chapter Data"), std::string::npos) << list;
  EXPECT_NE(list.find("GameManager\tcomponent"), std::string::npos);
}

TEST(AppTest, ListOfATypeShowsItsFieldsAndBindableMethods) {
  TempDir dir;
  std::string cmd = std::string(TRAPROAD_BINARY) + " --list TriggerSource > " + dir.str() + "/list.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string list = dir.Read("list.txt");
  // Each field row gives name, type and default, with a note in place of the default for run-time
  // state. A method row gives the name and the argument it takes. The line breaks at the end pin
  // the last column.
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
  // An unknown type is treated like a bad flag value, with status 2 and the name repeated in the
  // message.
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
  // The refused values cover a zero, a missing side, a wrong separator, a sign, trailing text and
  // a space. 16384 is accepted and 16385 is not, and 99999999999 does not fit in 32 bits, so it
  // must be refused rather than wrap into the range.
  const Case cases[] = {{"600x800", true, 600, 800},  {"1600x900", true, 1600, 900}, {"1x16384", true, 1, 16384},
                        {"0x800", false, 0, 0},        {"600x", false, 0, 0},         {"x800", false, 0, 0},
                        {"600*800", false, 0, 0},      {"-600x800", false, 0, 0},     {"600x800x2", false, 0, 0},
                        {"99999999999x1", false, 0, 0}, {"16385x100", false, 0, 0},   {"600 x800", false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    eng::AppOptions o;
    std::string error;
    EXPECT_EQ(eng::ParseAppOptions({"--window", c.value}, o, error), c.ok) << error;
    // The sizes are compared for accepted values; for a refused one the test asks just that the
    // error names the flag.
    if (c.ok) {
      EXPECT_EQ(o.windowWidth, c.w);
      EXPECT_EQ(o.windowHeight, c.h);
    } else {
      EXPECT_NE(error.find("--window"), std::string::npos);
    }
  }
}

}  // namespace
