// 3D physics: building a level with many static colliders. A level is a long road, so its boxes
// often stand in one row, the arrangement a tree built one box at a time handles worst.
//
// Each run makes N objects with a unit box collider in a fresh engine and world, takes them in
// (SyncTransforms) and steps the world three times (the broadphase moves new colliders into its
// tree of still objects during the first steps). Argument 0 is the arrangement: 0 a row along x,
// boxes 1.1 apart; 1 scattered at random (fixed seed) through a cube holding the same number of
// boxes at about the same spacing. Argument 1 is N: 5,000, 20,000 or 50,000. The counter
// "per_collider" is the build time divided by N, flat when the build grows linearly.
// Tearing the engine down is not timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

using namespace eng;

namespace {

std::vector<glm::vec3> Positions(int arrangement, int n) {
  std::vector<glm::vec3> out;
  out.reserve(size_t(n));
  if (arrangement == 0) {
    for (int i = 0; i < n; ++i) out.push_back({float(i) * 1.1f, 0, 0});
    return out;
  }
  const float side = std::cbrt(float(n)) * 1.1f;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(0, side);
  for (int i = 0; i < n; ++i) out.push_back({at(rng), at(rng), at(rng)});
  return out;
}

void BM_BuildStaticColliders(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const int arrangement = int(state.range(0));
  const int n = int(state.range(1));
  const std::vector<glm::vec3> positions = Positions(arrangement, n);
  int colliders = 0;
  for (auto _ : state) {
    auto engine = std::make_unique<Engine>(bench::Config());
    auto* world = &engine->AddModule(std::make_unique<PhysicsWorld>());
    for (const glm::vec3& p : positions) {
      Object& o = engine->CreateObject("Box");
      o.transform().SetPosition(p);
      o.AddComponent<BoxCollider>();
    }
    world->SyncTransforms();
    for (int i = 0; i < 3; ++i) world->PhysicsStep(0.02f);
    colliders = world->colliderCount();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["colliders"] = colliders;
  state.counters["per_collider"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildStaticColliders)
    ->ArgNames({"scattered", "n"})
    ->ArgsProduct({{0, 1}, {5000, 20000, 50000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
