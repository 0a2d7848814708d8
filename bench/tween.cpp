// Cost of the tween system: one frame of many float tweens, creating and starting tweens (with
// the heap allocations that takes once the pools are warm), and position tweens on transforms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"

using namespace eng;

namespace {

// The cheapest possible tween target: a handle slot and a float.
struct Box : Handleable {
  float value = 0;
};

float GetValue(Box& b) { return b.value; }
void SetValue(Box& b, float v) { b.value = v; }

Tween FloatTween(TweenSystem& sys, Box& b, float duration) {
  return sys.To(b, [](Box& x) { return GetValue(x); }, [](Box& x, float v) { SetValue(x, v); },
                1.f, duration);
}

constexpr int kFloatTweens = 64000;
constexpr float kFrame = 1.f / 60;

// One update of 64,000 playing float tweens (default ease; long enough that none ends while
// measured).
void BM_UpdateFloatTweens64k(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  TweenSystem sys;
  std::unique_ptr<Box[]> boxes(new Box[kFloatTweens]);
  for (int i = 0; i < kFloatTweens; ++i)
    FloatTween(sys, boxes[i], 1000.f + 0.001f * static_cast<float>(i % 997));
  for (int i = 0; i < 3; ++i) sys.Advance(kFrame, kFrame);  // start them all
  const long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    sys.Advance(kFrame, kFrame);
    benchmark::DoNotOptimize(boxes[kFloatTweens - 1].value);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(frames) * kFloatTweens,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateFloatTweens64k)->Unit(benchmark::kMicrosecond);

// Creating 64,000 tweens (ease, id, an owner-bound completion handler) and their first update,
// which records their start values. The pools were warmed by an earlier round of the same size;
// the counter is heap allocations per tween made.
void BM_CreateAndStartTweens64k(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  TweenSystem sys;
  std::unique_ptr<Box[]> boxes(new Box[kFloatTweens]);
  int completions = 0;
  auto round = [&] {
    for (int i = 0; i < kFloatTweens; ++i)
      FloatTween(sys, boxes[i], 1.f)
          .SetEase(Ease::OutBack)
          .SetId("bench_tween")
          .OnComplete(&boxes[i], [&completions] { ++completions; });
    sys.Advance(kFrame, kFrame);
  };
  round();  // warm-up: the pools grow to 64,000
  sys.KillAll();
  sys.Advance(0, 0);
  long long allocations = 0, made = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    round();
    allocations += g_allocations.load() - before;
    made += kFloatTweens;
    state.PauseTiming();
    sys.KillAll();
    sys.Advance(0, 0);
    state.ResumeTiming();
  }
  state.counters["allocs_per_tween"] =
      static_cast<double>(allocations) / static_cast<double>(made);
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(made), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateAndStartTweens64k)->Unit(benchmark::kMillisecond);

// The same for sequences of three joined tweens with delays (the shape of a shatter), 16,000
// sequences and 48,000 tweens per round.
void BM_CreateAndStartSequences16k(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  TweenSystem sys;
  constexpr int kSequences = 16000;
  std::unique_ptr<Box[]> boxes(new Box[kSequences * 3]);
  auto round = [&] {
    for (int i = 0; i < kSequences; ++i) {
      Sequence seq = sys.MakeSequence();
      for (int k = 0; k < 3; ++k)
        seq.Join(FloatTween(sys, boxes[3 * i + k], 0.5f).SetDelay(0.01f * static_cast<float>(k)));
      seq.OnComplete([] {});
    }
    sys.Advance(kFrame, kFrame);
  };
  round();
  sys.KillAll();
  sys.Advance(0, 0);
  long long allocations = 0, made = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    round();
    allocations += g_allocations.load() - before;
    made += kSequences;
    state.PauseTiming();
    sys.KillAll();
    sys.Advance(0, 0);
    state.ResumeTiming();
  }
  state.counters["allocs_per_sequence"] =
      static_cast<double>(allocations) / static_cast<double>(made);
}
BENCHMARK(BM_CreateAndStartSequences16k)->Unit(benchmark::kMillisecond);

// One update of 50,000 world-position tweens on root objects of an engine.
void BM_UpdatePositionTweens50k(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  EngineConfig cfg;
  cfg.assetRoot = TRAPROAD_DEFAULT_ASSET_DIR;
  cfg.dataDir = (std::filesystem::temp_directory_path() / "traproad-bench").string();
  cfg.seed = 1;
  Engine engine(cfg);
  TweenSystem& sys = engine.AddModule(std::make_unique<TweenSystem>());
  constexpr int kMovers = 50000;
  for (int i = 0; i < kMovers; ++i) {
    Transform& t = engine.CreateObject("Mover").transform();
    t.SetPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
    sys.Move(t, t.position() + glm::vec3(0, 5, 1), 1000.f + 0.001f * static_cast<float>(i % 500));
  }
  for (int i = 0; i < 3; ++i) sys.Advance(kFrame, kFrame);
  const long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    sys.Advance(kFrame, kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(frames) * kMovers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdatePositionTweens50k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
