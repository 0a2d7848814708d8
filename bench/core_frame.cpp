// Engine overhead of the frame loop and of building and destroying a level.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "alloc_counter.h"
#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/data/json.h"
#include "engine/data/loader.h"

using namespace eng;

namespace {

class Ticker : public Component {
 public:
  static void Reflect(TypeBuilder<Ticker>& t) { t.Field("value", &Ticker::value); }
  void OnFrame() override { value += 1; }
  float value = 0;
};

// 10,000 components with a per-frame hook; reports heap allocations per steady frame.
void BM_FrameLoop10k(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  Registry::Get().Register<Ticker>("Ticker");
  Engine engine(bench::Config());
  for (int i = 0; i < 10000; ++i) engine.CreateObject("T").AddComponent<Ticker>();
  for (int i = 0; i < 10; ++i) engine.Step(1.f / 60);  // warm up: first frames, list growth
  long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.Step(1.f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(frames) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop10k)->Unit(benchmark::kMicrosecond);

// The same number of plain virtual calls, as the baseline the frame loop is measured against.
void BM_BareVirtualCalls10k(benchmark::State& state) {
  std::vector<std::unique_ptr<Ticker>> v;
  for (int i = 0; i < 10000; ++i) v.push_back(std::make_unique<Ticker>());
  for (auto _ : state)
    for (auto& t : v) {
      t->OnFrame();
      benchmark::DoNotOptimize(t.get());
    }
}
BENCHMARK(BM_BareVirtualCalls10k)->Unit(benchmark::kMicrosecond);

std::shared_ptr<Template> BigTemplate(int objects) {
  nlohmann::json root = {{"name", "Level"}, {"children", nlohmann::json::array()}};
  int id = 1;
  for (int i = 0; i < objects - 1; ++i) {
    root["children"].push_back({{"id", id++},
                                {"name", "Piece_" + std::to_string(i)},
                                {"position", {i % 7, 0, i}},
                                {"components", {{{"type", "Ticker"}, {"value", i}}}}});
  }
  std::string err;
  auto doc = ParseJson(root.dump(), "big.json", &err);
  return Template::FromDoc(std::move(*doc));
}

// Instantiating a 500-object template and destroying it again.
void BM_LevelBuild500(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  Registry::Get().Register<Ticker>("Ticker");
  Engine engine(bench::Config());
  auto tmpl = BigTemplate(500);
  for (auto _ : state) {
    Object* level = Instantiate(engine, *tmpl);
    engine.Destroy(level);
    engine.Step(1.f / 60);
  }
}
BENCHMARK(BM_LevelBuild500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
