// Every level of the game, played from the main menu's play button by a recorded input script
// (tests/levels/scripts/chapterC_levelL.txt), as a player on a phone would: each script must win
// with its jumps as recorded, a few frames early and a few frames late; holding nothing but
// forward must fail; the first level of each chapter plays the chapter intro.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixture.h"
#include "support/inspect.h"

using testing_support::ComponentOf;
using testing_support::FindComponent;
using testing_support::FindObjectInDump;
using testing_support::ReadJson;
using testing_support::RunTraproad;
using testing_support::TempDir;

namespace {

const std::string kPlay = "UIManager/PanelContainer/MainPanel/PlayButton";

struct Chapter {
  std::string name;
  std::vector<std::string> levels;  // level template paths, in play order
};

// The chapters the game scene's game manager plays, read from the shipped assets.
std::vector<Chapter> GameChapters() {
  const std::string assets = testing_support::RepoAssets();
  nlohmann::json scene = ReadJson(assets + "/scenes/game.json");
  std::vector<Chapter> out;
  for (auto& o : scene["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "GameManager")
        for (auto& path : c["chapters"]) {
          nlohmann::json rec = ReadJson(assets + "/" + path.get<std::string>());
          out.push_back({rec["chapterName"], rec["levelTemplates"].get<std::vector<std::string>>()});
        }
  return out;
}

struct LevelId {
  int chapter = 0, level = 0;
};

std::vector<LevelId> AllLevels() {
  std::vector<LevelId> out;
  auto chapters = GameChapters();
  for (int c = 0; c < static_cast<int>(chapters.size()); ++c)
    for (int l = 0; l < static_cast<int>(chapters[c].levels.size()); ++l) out.push_back({c, l});
  return out;
}

std::string LevelName(const testing::TestParamInfo<LevelId>& info) {
  return "Chapter" + std::to_string(info.param.chapter + 1) + "Level" + std::to_string(info.param.level + 1);
}

struct Outcome {
  int status = -1;
  std::string log;
  nlohmann::json dump;
  nlohmann::json prefs;
  const nlohmann::json& gm() const { return (*FindComponent(dump, "GameManager"))["fields"]; }
};

// Runs the game headless from the main menu with the stored progress at `id`, feeding `script`.
Outcome Play(LevelId id, const std::string& script, double seconds, unsigned seed) {
  TempDir dir;
  dir.Write("data/prefs.json", "{\"version\":1,\"ints\":{\"CurrentChapter\":" + std::to_string(id.chapter) +
                                   ",\"CurrentLevel\":" + std::to_string(id.level) + "}}");
  dir.Write("input.txt", script);
  const std::string out = (dir.path() / "out.json").string();
  auto r = RunTraproad("--headless --network Online --seed " + std::to_string(seed) + " --seconds " +
                       std::to_string(seconds) + " --data-dir " + dir.str() + "/data --input " + dir.str() +
                       "/input.txt --inspect " + out);
  Outcome o;
  o.status = r.status;
  o.log = r.err;
  if (r.status == 0) {
    o.dump = ReadJson(out);
    o.prefs = ReadJson(dir.str() + "/data/prefs.json");
  }
  return o;
}

std::string ReadScript(LevelId id) {
  std::ifstream f(std::string(TRAPROAD_TEST_DIR) + "/levels/scripts/chapter" + std::to_string(id.chapter) +
                  "_level" + std::to_string(id.level) + ".txt");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The script with every jump moved by `shift` seconds, and the time of its last line.
std::string ShiftJumps(const std::string& script, double shift, double* lastTime) {
  std::istringstream in(script);
  std::ostringstream out;
  std::string line;
  *lastTime = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double t = 0;
    std::string verb, arg;
    if (!(words >> t >> verb)) {
      out << line << "\n";
      continue;
    }
    std::getline(words >> std::ws, arg);
    if (verb == "key-press" && arg == "Space") t += shift;
    *lastTime = std::max(*lastTime, t);
    out << t << " " << verb << " " << arg << "\n";
  }
  return out.str();
}

bool Clean(const std::string& log) {
  return log.find("[Warning]") == std::string::npos && log.find("[Error]") == std::string::npos;
}

class LevelTest : public testing::TestWithParam<LevelId> {};

TEST_P(LevelTest, RecordedRunWinsWithItsJumpsEarlyOrLate) {
  const LevelId id = GetParam();
  const std::string script = ReadScript(id);
  ASSERT_FALSE(script.empty()) << "no recorded script for this level";
  auto chapters = GameChapters();
  LevelId next{id.chapter, id.level + 1};
  if (next.level >= static_cast<int>(chapters[id.chapter].levels.size()))
    next = {id.chapter + 1 < static_cast<int>(chapters.size()) ? id.chapter + 1 : 0, 0};

  const double frame = 1.0 / 60;
  struct Variant {
    const char* name;
    double shift;
    unsigned seed;
  };
  for (Variant v : {Variant{"as recorded", 0, 1}, Variant{"jumps 3 frames early", -3 * frame, 2},
                    Variant{"jumps 3 frames late", 3 * frame, 3}}) {
    SCOPED_TRACE(v.name);
    double last = 0;
    const std::string shifted = ShiftJumps(script, v.shift, &last);
    // Long enough after the script's last input for the win walk, the advertisement and the
    // next level's assembly.
    Outcome o = Play(id, shifted, last + 7, v.seed);
    ASSERT_EQ(o.status, 0) << o.log;
    EXPECT_EQ(o.gm()["totalFailCount"], 0);
    EXPECT_EQ(o.prefs["ints"]["CurrentChapter"], next.chapter);
    EXPECT_EQ(o.prefs["ints"]["CurrentLevel"], next.level);
    EXPECT_EQ(o.gm()["currentChapterIndex"], next.chapter);
    EXPECT_EQ(o.gm()["currentLevelIndex"], next.level);
    EXPECT_TRUE(Clean(o.log)) << o.log;
  }
}

TEST_P(LevelTest, HoldingOnlyForwardFails) {
  const LevelId id = GetParam();
  Outcome o = Play(id, "3.0 click " + kPlay + "\n5.5 key-down Up\n", 30, 1);
  ASSERT_EQ(o.status, 0) << o.log;
  EXPECT_GE(o.gm()["totalFailCount"], 1);
  EXPECT_EQ(o.gm()["currentChapterIndex"], id.chapter);
  EXPECT_EQ(o.gm()["currentLevelIndex"], id.level);
  const nlohmann::json* fail = FindObjectInDump(o.dump, "LevelFailPanel");
  ASSERT_TRUE(fail);
  EXPECT_TRUE((*fail)["active"]);
  EXPECT_TRUE(Clean(o.log)) << o.log;
}

INSTANTIATE_TEST_SUITE_P(Game, LevelTest, testing::ValuesIn(AllLevels()), LevelName);

TEST(ChaptersTest, ThreeChaptersOfFourDistinctLevelsListedInOrder) {
  auto chapters = GameChapters();
  ASSERT_GE(chapters.size(), 3u);
  std::vector<std::string> texts;
  for (size_t c = 0; c < chapters.size(); ++c) {
    SCOPED_TRACE(chapters[c].name);
    EXPECT_FALSE(chapters[c].name.empty());
    ASSERT_GE(chapters[c].levels.size(), 4u);
    for (size_t l = 0; l < chapters[c].levels.size(); ++l) {
      EXPECT_EQ(chapters[c].levels[l], "levels/chapter" + std::to_string(c) + "_level" + std::to_string(l) + ".json");
      std::ifstream f(testing_support::RepoAssets() + "/" + chapters[c].levels[l]);
      std::stringstream s;
      s << f.rdbuf();
      texts.push_back(s.str());
      EXPECT_NE(texts.back().find("templates/win_gate.json"), std::string::npos) << "a level ends at a gate";
    }
  }
  for (size_t a = 0; a < texts.size(); ++a)
    for (size_t b = a + 1; b < texts.size(); ++b) EXPECT_NE(texts[a], texts[b]) << a << " and " << b;
}

TEST(ChaptersTest, FirstLevelOfEveryChapterPlaysTheChapterIntro) {
  auto chapters = GameChapters();
  for (int c = 0; c < static_cast<int>(chapters.size()); ++c)
    for (int l : {0, 1}) {
      SCOPED_TRACE("chapter " + std::to_string(c) + " level " + std::to_string(l));
      Outcome o = Play({c, l}, "3.0 click " + kPlay + "\n", 4.0, 1);
      ASSERT_EQ(o.status, 0) << o.log;
      const nlohmann::json* intro = FindObjectInDump(o.dump, "ChapterIntro");
      ASSERT_TRUE(intro);
      EXPECT_EQ((*ComponentOf(*intro, "Animator"))["fields"]["state"], l == 0 ? "Show" : "Hidden");
      const nlohmann::json* name = FindObjectInDump(o.dump, "ChapterName");
      ASSERT_TRUE(name);
      EXPECT_EQ((*ComponentOf(*name, "UiText"))["fields"]["text"], chapters[c].name);
    }
}

}  // namespace
