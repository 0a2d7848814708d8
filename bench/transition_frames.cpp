// The longest frames of a run from the program's start: the loading scene, its hand-over to the
// game scene, the main menu, PLAY and the level won by its recorded script, for the first level and
// for the largest (chapter 3 level 4, 0-based). Each frame's own work is timed (wall clock around
// one Step) and told by what it did: the loading scene, the game scene's load at its end, the
// game scene's first frame (the level built behind the menu), the menu, the frame PLAY rebuilt
// the level in, the assembly, play, the win walk. The five longest frames after the first are
// printed with their phase, then the hand-overs' frames; the counters give the longest and the
// median. Headless: the game's own work, without drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GameManager/GameManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;

struct FrameTime {
  int frame;
  double ms;
  const char* phase;
  bool handOver = false;  // the game scene's load, its first frame, or a level (re)built
};

// What a frame did, from the game's state before and after it.
const char* PhaseOf(const Engine& engine, bool gameSceneBefore, const GameManager* gm, GameState before,
                    bool levelChanged, bool firstGameFrame) {
  if (!gameSceneBefore) return engine.scenes().empty() || !GameManager::Instance() ? "loading" : "loading + game scene load";
  if (firstGameFrame) return "game scene's first frame (level built behind the menu)";
  if (levelChanged) return before == GameState::Menu ? "PLAY (level rebuilt)" : "level built (next level)";
  switch (gm ? gm->CurrentState() : before) {
    case GameState::Menu: return "menu";
    case GameState::Playing: return before == GameState::Playing ? "playing" : "assembly ends";
    case GameState::Win: return "win walk";
    case GameState::GameOver: return "fail";
  }
  return "?";
}

void BM_TransitionFrames(benchmark::State& state) {
  const game_run::LevelId id{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const std::string script = game_run::ReadScript(id);
  if (script.empty()) {
    state.SkipWithError("no script for the level");
    return;
  }
  std::vector<FrameTime> frames;
  bool won = false;
  for (auto _ : state) {
    state.PauseTiming();
    Log::SetStderrEnabled(false);
    testing_support::TempDir data;
    game_run::StoreProgress(data.str(), id);
    AppOptions options;
    options.headless = true;
    options.network = "Online";
    options.seed = 1;
    std::unique_ptr<Engine> engine = game_run::MakeGameEngine(options, data.str());
    engine->GetModule<Input>()->LoadScript(script, "level script");
    state.ResumeTiming();
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    engine->LoadSceneNow(0);
    frames.clear();
    frames.push_back({0, std::chrono::duration<double, std::milli>(clock::now() - t0).count(), "first scene loaded"});
    const int total = static_cast<int>(game_run::LastScriptTime(script) / kFrame) + 3 * 60;
    bool gameScene = false, firstGameFrame = false;
    for (int f = 1; f <= total && !won; ++f) {
      GameManager* gm = GameManager::Instance();
      const GameState before = gm ? gm->CurrentState() : GameState::Menu;
      const Object* level = gm ? gm->currentLevel() : nullptr;
      const auto start = clock::now();
      engine->Step(kFrame);
      const double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
      gm = GameManager::Instance();
      const bool levelChanged = gm && gm->currentLevel() != level;
      frames.push_back({f, ms, PhaseOf(*engine, gameScene, gm, before, levelChanged, firstGameFrame),
                        (!gameScene && gm) || firstGameFrame || levelChanged});
      firstGameFrame = !gameScene && gm;
      gameScene = gameScene || gm;
      won = gm && gm->CurrentState() == GameState::Win;
    }
    // The walk through the gate and the frames after it.
    for (int f = 0; f < 90 && won; ++f) {
      const auto start = clock::now();
      engine->Step(kFrame);
      frames.push_back({static_cast<int>(frames.size()),
                        std::chrono::duration<double, std::milli>(clock::now() - start).count(), "win walk"});
    }
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  if (!won) {
    state.SkipWithError("the level was not won by its script");
    return;
  }
  std::vector<FrameTime> after(frames.begin() + 2, frames.end());  // the first frame of the program aside
  std::vector<FrameTime> byCost = after;
  std::sort(byCost.begin(), byCost.end(), [](const FrameTime& a, const FrameTime& b) { return a.ms > b.ms; });
  std::printf("chapter %d level %d (0-based): first scene %.1f ms, first frame %.1f ms; longest after them:\n",
              id.chapter, id.level, frames[0].ms, frames[1].ms);
  for (size_t i = 0; i < std::min<size_t>(5, byCost.size()); ++i)
    std::printf("  frame %4d  %7.2f ms  %s\n", byCost[i].frame, byCost[i].ms, byCost[i].phase);
  std::printf("  the hand-overs:");
  for (const FrameTime& f : after)
    if (f.handOver) std::printf("  frame %d %.2f ms (%s);", f.frame, f.ms, f.phase);
  std::printf("\n");
  std::vector<double> ms;
  for (const FrameTime& f : after) ms.push_back(f.ms);
  std::sort(ms.begin(), ms.end());
  state.counters["longest_ms"] = byCost.empty() ? 0 : byCost.front().ms;
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
  state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_TransitionFrames)
    ->ArgNames({"chapter", "level"})
    ->Args({0, 0})
    ->Args({3, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
