// Every level of the game, played from the main menu's play button by a recorded input script
// (tests/levels/scripts/chapterC_levelL.txt), as a player on a phone would: each script must win
// with its jumps as recorded, a few frames early and a few frames late; holding nothing but
// forward must fail; the first level of each chapter plays the chapter intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_play.h"
#include "support/fixture.h"
#include "support/inspect.h"

using testing_support::ComponentOf;
using testing_support::FindObjectInDump;

namespace {

using namespace level_play;

std::string LevelName(const testing::TestParamInfo<LevelId>& info) {
  return "Chapter" + std::to_string(info.param.chapter + 1) + "Level" + std::to_string(info.param.level + 1);
}

class LevelTest : public testing::TestWithParam<LevelId> {};

// The level after `id` in play order (after the last chapter the game starts over).
LevelId NextLevel(LevelId id) {
  auto chapters = GameChapters();
  LevelId next{id.chapter, id.level + 1};
  if (next.level >= static_cast<int>(chapters[id.chapter].levels.size()))
    next = {id.chapter + 1 < static_cast<int>(chapters.size()) ? id.chapter + 1 : 0, 0};
  return next;
}

// A level at one frame rate: phones run at any of 30, 60, 90 and 120 frames per second.
struct LevelAtRate {
  LevelId level;
  int fps = 60;
};
const int kRates[] = {30, 60, 90, 120};

void PrintTo(const LevelAtRate& p, std::ostream* os) {
  *os << "chapter " << p.level.chapter << " level " << p.level.level << " at " << p.fps << " fps";
}

std::vector<LevelAtRate> AllLevelsAtAllRates() {
  std::vector<LevelAtRate> out;
  for (LevelId id : AllLevels())
    for (int fps : kRates) out.push_back({id, fps});
  return out;
}

class LevelRateTest : public testing::TestWithParam<LevelAtRate> {};

// Every seed from 1 to 10 at this frame rate; the jumps as recorded, 50 ms early or 50 ms late,
// turn by turn, so that over the four rates every seed meets every shift and every rate meets
// every shift (seeds 1, 2 and 3 at 60 fps: as recorded, early, late).
TEST_P(LevelRateTest, RecordedRunWinsForEverySeedWithItsJumpsEarlyOrLate) {
  const LevelId id = GetParam().level;
  const int fps = GetParam().fps;
  const std::string script = ReadScript(id);
  ASSERT_FALSE(script.empty()) << "no recorded script for this level";
  const LevelId next = NextLevel(id);
  const int rateIndex = static_cast<int>(std::find(std::begin(kRates), std::end(kRates), fps) - std::begin(kRates));
  const double shifts[] = {0, -0.05, 0.05};
  const char* shiftNames[] = {"as recorded", "jumps 50 ms early", "jumps 50 ms late"};
  for (unsigned seed = 1; seed <= 10; ++seed) {
    const int turn = (static_cast<int>(seed) - 1 + rateIndex + 2) % 3;
    SCOPED_TRACE(std::string(shiftNames[turn]) + ", seed " + std::to_string(seed));
    double last = 0;
    const std::string shifted = ShiftJumps(script, shifts[turn], &last);
    // Long enough after the script's last input for the win walk, the advertisement and the
    // next level's assembly.
    Outcome o = Play(id, {shifted, last + 7, seed, 1.0 / fps});
    ASSERT_EQ(o.status, 0) << o.log;
    EXPECT_EQ(o.gm()["totalFailCount"], 0);
    EXPECT_EQ(o.prefs["ints"]["CurrentChapter"], next.chapter);
    EXPECT_EQ(o.prefs["ints"]["CurrentLevel"], next.level);
    EXPECT_EQ(o.gm()["currentChapterIndex"], next.chapter);
    EXPECT_EQ(o.gm()["currentLevelIndex"], next.level);
    EXPECT_TRUE(Clean(o.log)) << o.log;
  }
}

INSTANTIATE_TEST_SUITE_P(Game, LevelRateTest, testing::ValuesIn(AllLevelsAtAllRates()),
                         [](const testing::TestParamInfo<LevelAtRate>& info) {
                           return "Chapter" + std::to_string(info.param.level.chapter + 1) + "Level" +
                                  std::to_string(info.param.level.level + 1) + "At" +
                                  std::to_string(info.param.fps) + "fps";
                         });

TEST_P(LevelTest, HoldingOnlyForwardFails) {
  const LevelId id = GetParam();
  Outcome o = Play(id, {"3.0 click " + kPlay + "\n5.5 key-down Up\n", 30, 1});
  ASSERT_EQ(o.status, 0) << o.log;
  EXPECT_GE(o.gm()["totalFailCount"], 1);
  EXPECT_EQ(o.gm()["currentChapterIndex"], id.chapter);
  EXPECT_EQ(o.gm()["currentLevelIndex"], id.level);
  const nlohmann::json* fail = FindObjectInDump(o.dump, "LevelFailPanel");
  ASSERT_TRUE(fail);
  EXPECT_TRUE((*fail)["active"]);
  EXPECT_TRUE(Clean(o.log)) << o.log;
}

// A runner who holds forward and jumps the gaps of the road and nothing else
// (chapterC_levelL_gaps.txt) is stopped by a trap: the run fails on the road, not in a fall.
TEST_P(LevelTest, HoldingForwardAndJumpingOnlyTheGapsFailsOnATrap) {
  const LevelId id = GetParam();
  const std::string script = ReadScript(id, "_gaps");
  ASSERT_FALSE(script.empty()) << "no gaps-only script for this level";
  ASSERT_EQ(script.find("Left"), std::string::npos);
  ASSERT_EQ(script.find("Right"), std::string::npos);
  ASSERT_EQ(script.find("key-up Up"), std::string::npos);
  Outcome o = Play(id, {script, 25, 1});
  ASSERT_EQ(o.status, 0) << o.log;
  EXPECT_EQ(o.gm()["CurrentState"], "GameOver");
  EXPECT_EQ(o.gm()["totalFailCount"], 1);
  EXPECT_EQ(o.gm()["currentChapterIndex"], id.chapter);
  EXPECT_EQ(o.gm()["currentLevelIndex"], id.level);
  const nlohmann::json* player = FindObjectInDump(o.dump, "Player");
  ASSERT_TRUE(player);
  EXPECT_GT((*player)["position"][1].get<double>(), -1) << "fell instead of meeting a trap";
  EXPECT_TRUE(Clean(o.log)) << o.log;
}

INSTANTIATE_TEST_SUITE_P(Game, LevelTest, testing::ValuesIn(AllLevels()), LevelName);

// What the traps of the later chapters do while their recorded runs go by: each mechanic is seen
// to have acted in the scene dumped at one of the given moments of the run.
struct Probe {
  const char* what;
  LevelId level;
  std::vector<double> times;  // seconds into the run; the check must hold at one of them
  std::string object;
  std::function<bool(const nlohmann::json& object)> holds;
};

double Y(const nlohmann::json& o) { return o["position"][1].get<double>(); }
bool Active(const nlohmann::json& o) { return o["active"].get<bool>(); }
double Z(const nlohmann::json& o) { return o["position"][2].get<double>(); }
// The red part of the light the object's first material gives off, as drawn.
double Glow(const nlohmann::json& o) {
  const nlohmann::json& slot = (*ComponentOf(o, "MeshRenderer"))["fields"]["materialColors"][0];
  return slot.contains("_EmissionColor") ? slot["_EmissionColor"][0].get<double>() : 0;
}

const Probe kProbes[] = {
    {"the bridge fell under the runner", {3, 0}, {10.9}, "Tile_0", [](const nlohmann::json& o) { return Y(o) < -1; }},
    {"one plate leaves the gate shut", {3, 0}, {10.9}, "Bars", [](const nlohmann::json& o) { return Active(o) && Y(o) < 1.6; }},
    {"both plates open the gate", {3, 0}, {14.0}, "Bars", [](const nlohmann::json& o) { return !Active(o); }},
    {"the patrol left its start on its curve", {3, 1}, {9.3}, "Patroller",
     [](const nlohmann::json& o) { return std::hypot(o["position"][0].get<double>() - 1.8, o["position"][2].get<double>() - 14) > 0.5; }},
    {"the collapse drops its near tile first", {3, 1}, {11.0}, "TileA", [](const nlohmann::json& o) { return Y(o) < -1; }},
    {"the far tile still stands then", {3, 1}, {11.0}, "TileC", [](const nlohmann::json& o) { return Y(o) > -0.6; }},
    {"the far tile falls last", {3, 1}, {13.0}, "TileC", [](const nlohmann::json& o) { return Y(o) < -1; }},
    {"the camera holds still before the quake", {3, 2}, {8.2}, "Main Camera",
     [](const nlohmann::json& o) { return std::abs(Y(o) - 5.5) < 1e-3; }},
    {"the quake shakes the camera", {3, 2}, {8.6}, "Main Camera", [](const nlohmann::json& o) { return std::abs(Y(o) - 5.5) > 0.01; }},
    {"the quake floor is dark before the quake", {3, 2}, {8.2}, "Tile", [](const nlohmann::json& o) { return Glow(o) < 1e-6; }},
    {"the quake floor glows", {3, 2}, {8.6}, "Tile", [](const nlohmann::json& o) { return Glow(o) > 0.5; }},
    {"the quake floor drops away", {3, 2}, {10.0}, "Tile", [](const nlohmann::json& o) { return Y(o) < -1; }},
    {"the countdown slams the crusher", {3, 2}, {6.0, 6.4, 6.8, 7.2}, "Crusher", [](const nlohmann::json& o) { return Y(o) < 2; }},
    {"the floor vanished behind the runner", {3, 3}, {11.2}, "TileNear", [](const nlohmann::json& o) { return !Active(o); }},
    {"one plate leaves the gate shut", {3, 3}, {11.5}, "Bars", [](const nlohmann::json& o) { return Active(o) && Y(o) < 1.6; }},
    {"both plates open the gate", {3, 3}, {14.0}, "Bars", [](const nlohmann::json& o) { return !Active(o); }},
    // The runner lets go of forward at z of about 16 and stops on the platform at about 23: only the
    // platform brings the idle runner, still on top, to the far side of the gap (z 25 to 30).
    {"the platform carried the player over the gap", {3, 4}, {12.0}, "Player",
     [](const nlohmann::json& o) { return o["position"][2].get<double>() > 26.5 && Y(o) > -0.1; }},
    {"the sweeper waits while the platform crosses", {3, 4}, {10.0}, "Sweeper",
     [](const nlohmann::json& o) { return std::abs(o["position"][0].get<double>() + 5) < 1e-3; }},
    {"the platform's arrival sends the sweeper", {3, 4}, {13.0}, "Sweeper",
     [](const nlohmann::json& o) { return o["position"][0].get<double>() > 4.9; }},
    // The crates stand in the middle of the road at z 11.2 to 12.8; the runner passes at the left edge.
    {"the crates wait for the runner", {4, 1}, {6.8}, "Crate_0",
     [](const nlohmann::json& o) { return std::abs(Z(o) - 11.2) < 0.05 && std::abs(Y(o) - 0.4) < 0.05; }},
    {"the blast sounds as it fires", {4, 1}, {7.2}, "Blast",
     [](const nlohmann::json& o) { return (*ComponentOf(o, "AudioSource"))["fields"]["isPlaying"].get<bool>(); }},
    {"the blast throws the crates up", {4, 1}, {7.5}, "Crate_2", [](const nlohmann::json& o) { return Y(o) > 2; }},
    {"the blast throws the crates back at the runner", {4, 1}, {7.8}, "Crate_0",
     [](const nlohmann::json& o) { return Z(o) < 10 && std::abs(o["position"][0].get<double>()) < 0.5; }},
};

class MechanicTest : public testing::TestWithParam<Probe> {};

TEST_P(MechanicTest, ActsDuringTheRecordedRun) {
  const Probe& p = GetParam();
  const std::string script = ReadScript(p.level);
  ASSERT_FALSE(script.empty());
  bool held = false;
  for (double t : p.times) {
    Outcome o = Play(p.level, {script, t, 1});
    ASSERT_EQ(o.status, 0) << o.log;
    ASSERT_EQ(o.gm()["currentChapterIndex"], p.level.chapter);
    ASSERT_EQ(o.gm()["currentLevelIndex"], p.level.level);
    const nlohmann::json* obj = FindObjectInDump(o.dump, p.object);
    ASSERT_TRUE(obj) << p.object;
    held = held || p.holds(*obj);
  }
  EXPECT_TRUE(held) << p.what;
}

void PrintTo(const Probe& p, std::ostream* os) { *os << p.what; }

INSTANTIATE_TEST_SUITE_P(Game, MechanicTest, testing::ValuesIn(kProbes),
                         [](const testing::TestParamInfo<Probe>& info) {
                           return "Chapter" + std::to_string(info.param.level.chapter + 1) + "Level" +
                                  std::to_string(info.param.level.level + 1) + "Check" +
                                  std::to_string(info.index);
                         });

// The blasted crates are the threat of their level: a runner who holds forward in the middle of
// the road is stopped by them (the crates start at z 11.2; the next trap is the bridge at z 18),
// while the recorded run, at the left edge, passes beside them.
TEST(BlastCratesTest, StopARunnerWhoHoldsForwardInTheMiddle) {
  const LevelId id{4, 1};
  Outcome o = Play(id, {ReadScript(id, "_gaps"), 9, 1});
  ASSERT_EQ(o.status, 0) << o.log;
  EXPECT_EQ(o.gm()["CurrentState"], "GameOver");
  const nlohmann::json* player = FindObjectInDump(o.dump, "Player");
  ASSERT_TRUE(player);
  EXPECT_GT(Z(*player), 6);
  EXPECT_LT(Z(*player), 11.2);
  EXPECT_GT(Y(*player), -0.5);
}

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
      Outcome o = Play({c, l}, {"3.0 click " + kPlay + "\n", 4.0, 1});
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
