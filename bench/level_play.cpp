// The game played headless: frames of the first level with the forward key held (simulated
// seconds per wall-clock second, heap allocations per frame, peak memory), and a level start
// from the play button's call to the first frame of the assembly (destroy, build, scatter).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameManager/GameManager.h"
#include "alloc_counter.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/input/input.h"
#include "game/Registration.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.f / 60;

struct Game {
  std::unique_ptr<Engine> engine;
  GameManager* gm = nullptr;
  fs::path dataDir;
  ~Game() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
};

std::unique_ptr<Game> StartGame() {
  static bool registered = false;
  if (!registered) {
    RegisterAllTypes();
    registered = true;
  }
  Log::SetStderrEnabled(false);
  auto g = std::make_unique<Game>();
  g->dataDir = fs::temp_directory_path() / ("traproad_bench_" + std::to_string(::getpid()));
  fs::create_directories(g->dataDir);
  EngineConfig cfg;
  cfg.assetRoot = (fs::path(__FILE__).parent_path().parent_path() / "assets").string();
  cfg.dataDir = g->dataDir.string();
  cfg.seed = 1;
  g->engine = std::make_unique<Engine>(cfg);
  AppOptions options;
  options.headless = true;
  AddGameModules(*g->engine, options);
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

// One frame per iteration while the level is played with the forward key held; a level that
// ends (fail or win) is started again, as the fail screen's retry would.
void BM_PlayFirstLevel(benchmark::State& state) {
  auto g = StartGame();
  if (!g->gm) {
    state.SkipWithError("no game manager in the game scene");
    return;
  }
  Input* input = g->engine->GetModule<Input>();
  input->LoadScript("0 key-down Up", "bench");
  g->gm->StartGame();
  for (int i = 0; i < 120; ++i) g->engine->Step(kFrame);  // warm-up: assembly, pools, first contacts
  long long frames = 0, allocations = 0, playingFrames = 0, playingAllocations = 0, restarts = 0;
  bool restarting = false;  // a retry is assembling the pieces
  for (auto _ : state) {
    const GameState s = g->gm->CurrentState();
    if (s == GameState::Playing) restarting = false;
    if (!restarting && (s == GameState::GameOver || s == GameState::Win)) {
      state.PauseTiming();
      g->gm->RetryLevel();
      restarting = true;
      ++restarts;
      state.ResumeTiming();
    }
    const bool playing = g->gm->CurrentState() == GameState::Playing;
    const long long before = bench::g_allocations.load();
    g->engine->Step(kFrame);
    const long long made = bench::g_allocations.load() - before;
    allocations += made;
    ++frames;
    if (playing) {
      playingAllocations += made;
      ++playingFrames;
    }
  }
  state.counters["restarts"] = static_cast<double>(restarts);
  state.counters["allocs_per_playing_frame"] =
      playingFrames ? static_cast<double>(playingAllocations) / static_cast<double>(playingFrames) : 0;
  state.counters["sim_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_PlayFirstLevel)->Unit(benchmark::kMicrosecond);

// From the play button's call to the assembly's first frame.
void BM_LevelStart(benchmark::State& state) {
  auto g = StartGame();
  if (!g->gm) {
    state.SkipWithError("no game manager in the game scene");
    return;
  }
  for (auto _ : state) {
    g->gm->StartGame();
    g->engine->Step(kFrame);
  }
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
