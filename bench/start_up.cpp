// What the program's start-up warm-ups cost natively: each one's scratch engine, its steps and
// its teardown (the browser pays these once, before the first frame, to compile the code early).
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween.h"

namespace {

void BM_PhysicsWarmUp(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  for (auto _ : state) eng::PhysicsWorld::WarmUp();
}
BENCHMARK(BM_PhysicsWarmUp)->Unit(benchmark::kMillisecond);

void BM_TweenWarmUp(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  for (auto _ : state) eng::TweenSystem::WarmUp();
}
BENCHMARK(BM_TweenWarmUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
