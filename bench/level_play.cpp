// The game played headless: frames of the first level with the forward key held (simulated
// seconds per wall-clock second, heap allocations per frame, peak memory); a level start from
// the play button's call to the first frame of the assembly (destroy, build, scatter), for the
// first and for the largest level; and each chapter played through by its recorded scripts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// The stored progress the game manager starts from.
void WriteProgress(const fs::path& dataDir, int chapter, int level) {
  std::ofstream(dataDir / "prefs.json") << "{\"version\":1,\"ints\":{\"CurrentChapter\":" << chapter
                                        << ",\"CurrentLevel\":" << level << "}}";
}

// The game scene with the game manager at `chapter`, `level`; with `fromLoadingScene` the
// program's start instead: the loading scene, which hands over to the game scene.
std::unique_ptr<Game> StartGame(int chapter = 0, int level = 0, bool fromLoadingScene = false) {
  static bool registered = false;
  if (!registered) {
    RegisterAllTypes();
    registered = true;
  }
  Log::SetStderrEnabled(false);
  auto g = std::make_unique<Game>();
  g->dataDir = fs::temp_directory_path() / ("traproad_bench_" + std::to_string(::getpid()));
  fs::create_directories(g->dataDir);
  WriteProgress(g->dataDir, chapter, level);
  EngineConfig cfg;
  cfg.assetRoot = TRAPROAD_DEFAULT_ASSET_DIR;
  cfg.dataDir = g->dataDir.string();
  cfg.seed = 1;
  g->engine = std::make_unique<Engine>(cfg);
  AppOptions options;
  options.headless = true;
  options.network = "Online";
  AddGameModules(*g->engine, options);
  if (fromLoadingScene) {
    g->engine->SetBuildScenes({"scenes/loading.json", "scenes/game.json"});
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

int CountObjects(const Object& o) {
  int n = 1;
  for (const auto& child : o.children()) n += CountObjects(*child);
  return n;
}

// The time of a script's last line.
double LastScriptTime(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  double last = 0;
  while (std::getline(in, line)) {
    double t = 0;
    if (std::istringstream(line) >> t) last = std::max(last, t);
  }
  return last;
}

std::string ReadText(const fs::path& path) {
  std::ifstream f(path);
  return std::string((std::istreambuf_iterator<char>(f)), {});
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
// Reports simulated seconds per wall-clock second; a level that is not won fails the benchmark.
void BM_PlayChapterByItsScripts(benchmark::State& state) {
  const int chapter = static_cast<int>(state.range(0));
  const fs::path scripts = TRAPROAD_LEVEL_SCRIPT_DIR;
  double simulated = 0;
  for (auto _ : state) {
    for (int level = 0; level < 4; ++level) {
      state.PauseTiming();
      const std::string script =
          ReadText(scripts / ("chapter" + std::to_string(chapter) + "_level" + std::to_string(level) + ".txt"));
      auto g = StartGame(chapter, level, /*fromLoadingScene=*/true);
      g->engine->GetModule<Input>()->LoadScript(script, "level script");
      state.ResumeTiming();
      const int frames = static_cast<int>(LastScriptTime(script) / kFrame) + 7 * 60;
      for (int i = 0; i < frames; ++i) g->engine->Step(kFrame);
      simulated += frames * kFrame;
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
}
BENCHMARK(BM_PlayChapterByItsScripts)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
