// The game played headless: the first level played by its recorded script from the program's
// start (simulated seconds per wall-clock second, heap allocations per frame by phase, peak
// memory); a level start from the play button's call to the first frame of the assembly (destroy,
// build, scatter), for the first and for the largest level; the game scene's load; and each
// chapter played through by its recorded scripts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "GameManager/GameManager.h"
#include "alloc_counter.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;

struct Game {
  testing_support::TempDir data;  // declared first: the engine goes before its folder
  std::unique_ptr<Engine> engine;
  GameManager* gm = nullptr;
};

// The game as the program starts it (`--headless --network Online --seed 1`) with the stored
// progress at `chapter`, `level`: in the game scene, one frame in; with `fromLoadingScene` from
// the program's first scene of the build instead, which hands over to the game scene.
std::unique_ptr<Game> StartGame(int chapter = 0, int level = 0, bool fromLoadingScene = false) {
  Log::SetStderrEnabled(false);
  auto g = std::make_unique<Game>();
  game_run::StoreProgress(g->data.str(), {chapter, level});
  AppOptions options;
  options.headless = true;
  options.network = "Online";
  options.seed = 1;
  g->engine = game_run::MakeGameEngine(options, g->data.str());
  if (fromLoadingScene) {
    g->engine->LoadSceneNow(0);
    return g;
  }
  g->engine->LoadSceneFileNow("scenes/game.json");
  g->engine->Step(kFrame);
  g->gm = GameManager::Instance();
  return g;
}

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::string LevelScript(int chapter, int level) { return game_run::ReadScript({chapter, level}); }
using game_run::LastScriptTime;

// What a frame of a played level was doing, told from the game manager's state around it.
enum class Phase { Menu, Build, Assembly, Playing, Win, Fail, Count };
constexpr const char* kPhaseNames[] = {"menu", "build", "assembly", "playing", "win", "fail"};

struct PhaseTally {
  long long frames = 0, allocations = 0;
};

// The first level played as a player does, from the program's start (the loading scene) through
// the main menu by its recorded script, the win walk and into the next level, which then stands
// for two seconds. One whole run per iteration; heap allocations per frame are reported for each
// phase, and for the frames that build a level (spawning its objects, then their first-frame
// set-up in the frame after) per build. The frames up
// to the game scene's first level build are start-up and not counted.
void BM_PlayFirstLevel(benchmark::State& state) {
  const std::string script = LevelScript(0, 0);
  const int scriptFrames = static_cast<int>(LastScriptTime(script) / kFrame);
  PhaseTally tally[static_cast<int>(Phase::Count)];
  long long counted = 0, builds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = StartGame(0, 0, /*fromLoadingScene=*/true);
    g->engine->GetModule<Input>()->LoadScript(script, "level script");
    state.ResumeTiming();
    GameManager* gm = nullptr;
    Phase sinceBuild = Phase::Menu;  // Assembly between a build and the next Playing frame
    int standing = -1;               // frames left once the next level plays
    bool setUpFrame = false;         // the frame after a build belongs to it
    for (int frame = 0; standing != 0 && frame < scriptFrames + 30 * 60; ++frame) {
      if (!gm || !gm->currentLevel()) {  // start-up: the loading scene until the first level is built
        g->engine->Step(kFrame);
        gm = GameManager::Instance();
        continue;
      }
      const GameState s = gm->CurrentState();
      const Object* levelBefore = gm->currentLevel();
      const int levelIndexBefore = gm->GetCurrentLevelInChapter();
      const long long before = g_allocations.load(std::memory_order_relaxed);
      g->engine->Step(kFrame);
      const long long made = g_allocations.load(std::memory_order_relaxed) - before;
      Phase phase = s == GameState::Menu ? Phase::Menu
                    : s == GameState::Win ? Phase::Win
                    : s == GameState::GameOver ? Phase::Fail
                                                 : Phase::Playing;
      if (gm->currentLevel() != levelBefore) {
        phase = Phase::Build;
        sinceBuild = Phase::Assembly;
        setUpFrame = true;
        ++builds;
      } else if (setUpFrame) {  // the new objects' first-frame set-up
        phase = Phase::Build;
        setUpFrame = false;
      } else if (s == GameState::Playing) {
        sinceBuild = Phase::Menu;
      } else if (sinceBuild == Phase::Assembly) {
        phase = Phase::Assembly;
      }
      PhaseTally& t = tally[static_cast<int>(phase)];
      ++t.frames;
      t.allocations += made;
      ++counted;
      if (standing < 0 && gm->GetCurrentLevelInChapter() != levelIndexBefore) standing = -2;  // advanced
      if (standing == -2 && gm->CurrentState() == GameState::Playing) standing = 2 * 60;
      if (standing > 0) --standing;
    }
    state.PauseTiming();
    const bool advanced = gm && gm->GetTotalFailCount() == 0 && gm->GetCurrentLevelInChapter() == 1;
    g.reset();
    state.ResumeTiming();
    if (!advanced) {
      state.SkipWithError("the first level was not won by its script");
      return;
    }
  }
  long long steadyFrames = 0, steadyAllocations = 0;
  for (int p = 0; p < static_cast<int>(Phase::Count); ++p) {
    const PhaseTally& t = tally[p];
    if (p != static_cast<int>(Phase::Build)) {
      steadyFrames += t.frames;
      steadyAllocations += t.allocations;
    }
    if (p == static_cast<int>(Phase::Build) || !t.frames) continue;
    state.counters[std::string("allocs_per_frame_") + kPhaseNames[p]] =
        static_cast<double>(t.allocations) / static_cast<double>(t.frames);
  }
  const PhaseTally& build = tally[static_cast<int>(Phase::Build)];
  state.counters["allocs_per_build"] = builds ? static_cast<double>(build.allocations) / static_cast<double>(builds) : 0;
  state.counters["allocs_per_frame"] =
      steadyFrames ? static_cast<double>(steadyAllocations) / static_cast<double>(steadyFrames) : 0;
  state.counters["allocs_per_run"] =  // every frame of a run but its builds
      static_cast<double>(steadyAllocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["sim_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(counted) * kFrame, benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_PlayFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

int CountObjects(const Object& o) {
  int n = 1;
  for (const auto& child : o.children()) n += CountObjects(*child);
  return n;
}

// From the play button's call to the assembly's first frame (destroy the old level, build it from
// its template, scatter its props), for the first level and for the largest one (the longest
// road with the most traps: chapter 3 level 4).
void BM_LevelStart(benchmark::State& state) {
  auto g = StartGame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!g->gm) {
    state.SkipWithError("no game manager in the game scene");
    return;
  }
  for (auto _ : state) {
    g->gm->StartGame();
    g->engine->Step(kFrame);
  }
  state.counters["objects"] = g->gm->currentLevel() ? static_cast<double>(CountObjects(*g->gm->currentLevel())) : 0;
}
BENCHMARK(BM_LevelStart)->ArgNames({"chapter", "level"})->Args({0, 0})->Args({2, 3})->Unit(benchmark::kMicrosecond);

// The game scene's load as the loading scene hands over: from the load call to the end of the
// first game frame (its sounds, templates and screens read and built).
void BM_GameSceneLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = StartGame(0, 0, /*fromLoadingScene=*/true);
    state.ResumeTiming();
    g->engine->LoadSceneFileNow("scenes/game.json");
    g->engine->Step(kFrame);
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GameSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// A whole chapter played as a player does, one level after another from the main menu, each by
// its recorded script (tests/levels/scripts), with the loading scene in front as in the program.
// Reports simulated seconds per wall-clock second, and the heap allocations of the frames that
// build no level (from the first level build on); a level that is not won fails the benchmark.
void BM_PlayChapterByItsScripts(benchmark::State& state) {
  const int chapter = static_cast<int>(state.range(0));
  double simulated = 0;
  long long frames = 0, allocations = 0;  // frames that build no level, and what they allocated
  for (auto _ : state) {
    const int levels = static_cast<int>(game_run::GameChapters()[static_cast<size_t>(chapter)].levels.size());
    for (int level = 0; level < levels; ++level) {
      state.PauseTiming();
      const std::string script = LevelScript(chapter, level);
      auto g = StartGame(chapter, level, /*fromLoadingScene=*/true);
      g->engine->GetModule<Input>()->LoadScript(script, "level script");
      state.ResumeTiming();
      const int total = static_cast<int>(LastScriptTime(script) / kFrame) + 7 * 60;
      const Object* built = nullptr;
      bool setUp = true;  // the frame after a build sets up its objects
      for (int i = 0; i < total; ++i) {
        GameManager* gm = GameManager::Instance();
        const long long before = g_allocations.load(std::memory_order_relaxed);
        g->engine->Step(kFrame);
        const long long made = g_allocations.load(std::memory_order_relaxed) - before;
        gm = GameManager::Instance();
        const Object* now = gm ? gm->currentLevel() : nullptr;
        const bool build = now != built;
        if (now && !build && !setUp) {
          ++frames;
          allocations += made;
        }
        built = now;
        setUp = build;
      }
      simulated += total * kFrame;
      state.PauseTiming();
      GameManager* gm = GameManager::Instance();
      const bool advanced = gm && gm->GetTotalFailCount() == 0 &&
                            (gm->GetCurrentLevelInChapter() != level || gm->GetCurrentChapter() != chapter);
      g.reset();
      state.ResumeTiming();
      if (!advanced) {
        state.SkipWithError(("level " + std::to_string(level) + " was not won").c_str());
        return;
      }
    }
  }
  state.counters["sim_seconds_per_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["allocs"] = static_cast<double>(allocations);
}
// One entry per chapter of the shipped game scene.
BENCHMARK(BM_PlayChapterByItsScripts)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (size_t c = 0; c < game_run::GameChapters().size(); ++c) b->Arg(static_cast<int64_t>(c));
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
