// A level in play allocates nothing from the heap: the first level played headless by its
// recorded script from the main menu, every frame that begins and ends in play. The first half
// second of play is left out (the character's body joins the physics world again when the
// assembly ends), and so is the frame of the win, which takes it out again; building a level
// allocates and is not counted.
//
// And nothing else a player goes through allocates either: the main menu, the assembly, the win
// walk and its interstitial, the fail screen and a retry, the next level. Only the frames that
// build a level (its objects made, then their first-frame set-up in the frame after) are left out.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "GameManager/GameManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/input/input.h"
#include "level_play.h"

#include "support/counting_new.h"

using namespace eng;

namespace {

// The game scene as the program runs it headless, with its ads online, from the stored progress.
class AllocationTest : public level_play::GameSceneTest {
 protected:
  GameManager* Start(level_play::LevelId id) {
    StoreProgress(id);
    AppOptions options;
    options.headless = true;
    options.network = "Online";
    GameManager* gm = LoadGameScene(options);
    input = engine->GetModule<Input>();
    return input ? gm : nullptr;
  }
  Input* input = nullptr;
};

class SteadyPlayTest : public AllocationTest {};

TEST_F(SteadyPlayTest, TheFirstLevelInPlayAllocatesNothingPerFrame) {
  GameManager* gm = Start({0, 0});
  ASSERT_TRUE(gm);
  input->LoadScript(level_play::ReadScript({0, 0}), "chapter0_level0");

  constexpr int kSettle = 30;  // frames of play left out
  int playing = 0, counted = 0;
  long long allocations = 0;
  for (int frame = 0; frame < 40 * 60 && gm->CurrentState() != GameState::Win; ++frame) {
    playing = gm->CurrentState() == GameState::Playing ? playing + 1 : 0;
    const bool count = playing > kSettle;
    g_allocations = 0;
    g_counting = count;
    engine->Step(1.f / 60);
    g_counting = false;
    if (!count || gm->CurrentState() != GameState::Playing) continue;
    ++counted;
    allocations += g_allocations.load();
  }
  ASSERT_EQ(gm->CurrentState(), GameState::Win) << "the script did not win the level";
  EXPECT_GT(counted, 5 * 60);
  EXPECT_EQ(allocations, 0) << "over " << counted << " frames of play";
}

// The script's lines from `from` seconds on, moved to start at `at`.
std::string Moved(const std::string& script, double from, double at) {
  std::istringstream in(script);
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double t = 0;
    std::string rest;
    if (!(words >> t) || t < from) continue;
    std::getline(words, rest);
    out += Format("{0}{1}\n", t - from + at, rest);
  }
  return out;
}

struct WholeRun {
  level_play::LevelId id;
  int losses;  // attempts lost on a trap by the level's gaps script, each retried from the fail screen
};

void PrintTo(const WholeRun& run, std::ostream* os) {
  level_play::PrintTo(run.id, os);
  *os << ", " << run.losses << " losses";
}

// Every level won by its script, and every level lost once on a trap and won after a retry.
std::vector<WholeRun> WholeRuns() {
  std::vector<WholeRun> out;
  for (const int losses : {0, 1})
    for (const level_play::LevelId& id : level_play::AllLevels()) out.push_back({id, losses});
  return out;
}

class WholeRunTest : public AllocationTest, public testing::WithParamInterface<WholeRun> {};

// Every frame is counted from the game scene's first, the first opening of each screen and the
// first act of each kind of trap included: what they keep has its room from the start.
TEST_P(WholeRunTest, NothingButALevelBuildAllocates) {
  const int losses = GetParam().losses;
  const level_play::LevelId id = GetParam().id;
  GameManager* gm = Start(id);
  ASSERT_TRUE(gm);
  const std::string winning = level_play::ReadScript(id);
  const std::string losing = level_play::ReadScript(id, "_gaps");
  ASSERT_FALSE(winning.empty());
  input->LoadScript(losses ? losing : winning, "level script");

  struct Allocating {
    int frame;
    GameState state;
    long long count;
  };
  std::vector<Allocating> allocating;
  allocating.reserve(64);
  // The fixture's log capture keeps a copy of every line; the program keeps none.
  const bool toStderr = Log::StderrEnabled();
  Log::SetStderrEnabled(false);
  log.reset();
  int counted = 0, builds = 0, standing = -1, failedAt = -1;
  double firstPlay = -1;  // when the first attempt began to play
  bool setUp = true;      // the frame after a build sets up its objects
  const Object* level = gm->currentLevel();
  for (int frame = 0; frame < 90 * 60 && standing != 0; ++frame) {
    const GameState before = gm->CurrentState();
    g_allocations = 0;
    g_counting = true;
    engine->Step(1.f / 60);
    g_counting = false;
    const long long made = g_allocations.load();
    const bool built = gm->currentLevel() != level;
    level = gm->currentLevel();
    builds += built;
    if (!built && !setUp && level) {
      ++counted;
      if (made && allocating.size() < allocating.capacity()) allocating.push_back({frame, before, made});
    }
    setUp = built;

    const double now = engine->time().unscaledTime;
    const bool startsPlay = before != GameState::Playing && gm->CurrentState() == GameState::Playing;
    if (startsPlay && firstPlay < 0) firstPlay = now;
    if (before != GameState::GameOver && gm->CurrentState() == GameState::GameOver) failedAt = frame;
    if (failedAt >= 0 && frame == failedAt + 90)  // the fail screen has been up a second and a half
      input->LoadScript(Format("{0} key-up Up\n{0} click UIManager/PanelContainer/LevelFailPanel/RetryButton", now),
                        "retry");
    if (startsPlay && failedAt >= 0) {  // a retried attempt plays: lose it again, or win it
      const bool lose = gm->GetTotalFailCount() < losses;
      input->LoadScript(Moved(lose ? losing : winning, firstPlay, now), lose ? "lose again" : "win");
    }
    const bool advanced = gm->GetCurrentChapter() != id.chapter || gm->GetCurrentLevelInChapter() != id.level;
    if (standing < 0 && advanced && gm->CurrentState() == GameState::Playing)
      standing = 2 * 60;  // the next level plays: it stands two seconds
    if (standing > 0) --standing;
  }
  log = std::make_unique<LogCapture>();
  Log::SetStderrEnabled(toStderr);
  ASSERT_EQ(standing, 0) << "the script did not reach the next level: state " << static_cast<int>(gm->CurrentState())
                         << ", level " << gm->GetCurrentLevelInChapter() << ", fails " << gm->GetTotalFailCount();
  EXPECT_EQ(gm->GetTotalFailCount(), losses);
  EXPECT_GE(builds, 2 + losses);
  std::string where;
  long long total = 0;
  for (const Allocating& a : allocating) {
    total += a.count;
    where += Format(" frame {0} (state {1}): {2};", a.frame, static_cast<int>(a.state), a.count);
  }
  EXPECT_EQ(total, 0) << "over " << counted << " frames:" << where;
}

INSTANTIATE_TEST_SUITE_P(Game, WholeRunTest, testing::ValuesIn(WholeRuns()),
                         [](const testing::TestParamInfo<WholeRun>& info) {
                           return Format("Chapter{0}Level{1}{2}", info.param.id.chapter, info.param.id.level,
                                         info.param.losses ? "LostOnceThenWon" : "FromTheStart");
                         });

}  // namespace
