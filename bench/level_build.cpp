// The level's build as the game scene's first frame and PLAY make it: the level template
// instantiated at its own position, then its prop areas scattered (SpawnProps), for the first
// level and the largest one (chapter 3 level 4, 0-based); and one prop template instantiated
// alone, as the scatter does it for each copy. The engine is the game's (every type registered,
// the game's assets) without its modules; each build is freed at the end of the frame after it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Tools/AreaPropSpawner.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

using namespace eng;

namespace {

std::unique_ptr<Engine> BareGameEngine(const std::string& dataDir) {
  game_run::RegisterTypesOnce();
  EngineConfig cfg;
  cfg.assetRoot = game_run::RepoAssets();
  cfg.dataDir = dataDir;
  cfg.seed = 1;
  auto engine = std::make_unique<Engine>(cfg);
  engine->CreateScene("Game", 1, "scenes/game.json");
  return engine;
}

void BM_LevelBuild(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  testing_support::TempDir data;
  std::unique_ptr<Engine> engine = BareGameEngine(data.str());
  const std::string path =
      "levels/chapter" + std::to_string(state.range(0)) + "_level" + std::to_string(state.range(1)) + ".json";
  std::shared_ptr<Template> level = engine->assets().Load<Template>(path);
  if (!level) {
    state.SkipWithError("no such level");
    return;
  }
  size_t objects = 0;
  for (auto _ : state) {
    Object* built = Instantiate(*engine, *level, level->position(), glm::quat(1, 0, 0, 0), nullptr);
    for (AreaPropSpawner* spawner : built->GetComponentsInChildren<AreaPropSpawner>()) spawner->SpawnProps();
    state.PauseTiming();
    objects = 0;
    std::vector<const Object*> open{built};
    while (!open.empty()) {
      const Object* o = open.back();
      open.pop_back();
      ++objects;
      for (auto& c : o->children()) open.push_back(c.get());
    }
    engine->Destroy(built);
    engine->Step(1.f / 60);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LevelBuild)
    ->ArgNames({"chapter", "level"})
    ->Args({0, 0})
    ->Args({3, 4})
    ->Unit(benchmark::kMicrosecond);

void BM_PropCopy(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  testing_support::TempDir data;
  std::unique_ptr<Engine> engine = BareGameEngine(data.str());
  std::shared_ptr<Template> rock = engine->assets().Load<Template>("templates/props/rock.json");
  Object& parent = engine->CreateObject("Props");
  std::vector<Object*> copies;
  for (auto _ : state) {
    copies.push_back(
        Instantiate(*engine, *rock, glm::vec3(1, 0, 2), glm::quat(1, 0, 0, 0), &parent.transform()));
    if (copies.size() == 100) {
      state.PauseTiming();
      for (Object* o : copies) engine->Destroy(o);
      copies.clear();
      engine->Step(1.f / 60);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PropCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
