// Rendering the game scene offscreen at 540 x 960: frames per second and CPU time per frame, with
// 1,000 extra boxes on and around the road, against the plain game scene and against the same
// frame without any drawing (the engine step alone), all measured in this run.
//
// Runs under SDL's offscreen video driver (no display needed). Real time per frame includes the
// GPU's work (on a software rasteriser that is CPU work on its own threads); "CPU time" is this
// thread's time only.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "alloc_counter.h"
#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/Registration.h"

using namespace eng;

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Log::SetStderrEnabled(false);
  RegisterAllTypes();
}

// Boxes in a band along the road: on it, beside it and floating above it, in six colours.
void AddBoxes(Engine& engine, int count) {
  Random rng(7);
  std::vector<std::shared_ptr<Material>> palette;
  for (uint32_t rgb : {0xEF476Fu, 0xFFD166u, 0x06D6A0u, 0x118AB2u, 0x9B5DE5u, 0xF78C6Bu}) {
    auto m = std::make_shared<Material>();
    m->SetColor({static_cast<float>(rgb >> 16) / 255.f, static_cast<float>((rgb >> 8) & 255) / 255.f,
                 static_cast<float>(rgb & 255) / 255.f, 1});
    palette.push_back(m);
  }
  auto box = Mesh::Builtin(BuiltinMesh::Box);
  for (int i = 0; i < count; ++i) {
    Object& o = engine.CreateObject("BenchBox");
    o.transform().SetPosition({rng.Range(-12.f, 12.f), rng.Range(0.f, 6.f), rng.Range(0.f, 80.f)});
    o.transform().SetEulerAngles({0, rng.Range(0.f, 90.f), 0});
    float s = rng.Range(0.3f, 1.2f);
    o.transform().SetLocalScale({s, s, s});
    auto* r = o.AddComponent<MeshRenderer>();
    r->SetMesh(box);
    r->SetSharedMaterial(palette[static_cast<size_t>(i) % palette.size()]);
  }
}

void Run(benchmark::State& state, int boxes, bool draw, RendererSettings settings = {}) {
  Setup();
  Engine engine(bench::Config());
  engine.AddModule(std::make_unique<Input>(engine));
  Renderer* renderer = nullptr;
  if (draw) {
    auto r = Renderer::Create(engine, settings);
    if (!r) {
      state.SkipWithError("no OpenGL 3.3 context");
      return;
    }
    renderer = &engine.AddModule(std::move(r));
  }
  if (!engine.LoadSceneFileNow("scenes/game.json")) {
    state.SkipWithError("game scene does not load");
    return;
  }
  AddBoxes(engine, boxes);
  for (int i = 0; i < 30; ++i) engine.Step(1.f / 60);  // warm up: uploads, first frames
  long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.Step(1.f / 60);
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max(frames, 1LL));
  if (renderer) {
    state.counters["drawn"] = renderer->stats().renderersDrawn;
    state.counters["draw_calls"] = renderer->stats().drawCalls;
  }
}

void BM_GameScene1000Boxes(benchmark::State& state) {
  Run(state, 1000, true);
}
void BM_GameScene(benchmark::State& state) {
  Run(state, 0, true);
}
void BM_GameScene1000BoxesNoDrawing(benchmark::State& state) {
  Run(state, 1000, false);
}
// The setting graphics hardware gets by default (4x multisampling, 2048 pixel shadow map), to
// show what it costs a software rasteriser.
void BM_GameScene1000BoxesMsaa4(benchmark::State& state) {
  RendererSettings s;
  s.msaaSamples = 4;
  s.shadowMapSize = 2048;
  s.smoothEdges = 0;
  Run(state, 1000, true, s);
}
BENCHMARK(BM_GameScene1000BoxesMsaa4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

BENCHMARK(BM_GameScene1000Boxes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_GameScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_GameScene1000BoxesNoDrawing)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);

}  // namespace

BENCHMARK_MAIN();
