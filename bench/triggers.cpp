// The trigger system's frame cost: 1,000 trigger sources polling (countdowns and distance
// watches), the same sources firing every frame, and 1,000 transform actions tweening at once.
// Each reports heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "TriggerSystem/Actions/TransformAction.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "alloc_counter.h"
#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"

using namespace eng;
using namespace TriggerSystem;

namespace {

// A target that only counts.
class Counter : public TriggerableBase {
 public:
  long long count = 0;

 protected:
  void PerformTriggerAction(TriggerEventData&) override { ++count; }
};

struct Level {
  std::unique_ptr<Engine> engine;
  Object* walker = nullptr;
};

// 500 countdown sources and 500 distance sources, each with one counting target. `firing`
// makes every source fire on every frame (repeat interval 0; the walker inside and outside the
// spheres by turns); otherwise they only poll.
Level MakeSources(bool firing) {
  Level l;
  l.engine = std::make_unique<Engine>(bench::Config());
  l.engine->AddModule(std::make_unique<TweenSystem>());
  l.walker = &l.engine->CreateObject("Walker");
  for (int i = 0; i < 1000; ++i) {
    Object& o = l.engine->CreateObject("Source");
    o.transform().SetPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40) * 3});
    auto* s = o.AddComponent<TriggerSource>();
    s->AddTarget(o.AddComponent<Counter>());
    if (i % 2 == 0) {
      s->triggerType = TriggerType::Time;
      s->triggerAfterSeconds = firing ? 0 : 1e9f;
      s->repeat = true;
      s->repeatInterval = 0;
    } else {
      s->triggerType = TriggerType::Distance;
      s->distanceTarget = l.walker;
      s->triggerDistance = 2;
      s->triggerWhenInside = true;
    }
  }
  return l;
}

void RunFrames(benchmark::State& state, Level& l, bool toggleWalker) {
  Log::SetStderrEnabled(false);
  auto step = [&](long long frame) {
    if (l.walker)
      l.walker->transform().SetPosition(toggleWalker && frame % 2 ? glm::vec3(0) : glm::vec3(1e6f, 0, 0));
    l.engine->Step(1.f / 60);
  };
  long long frame = 0;
  for (int i = 0; i < 20; ++i) step(frame++);  // warm-up: first frames, list and pool growth
  const long long before = g_allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    step(frame++);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}

void BM_Sources1000Polling(benchmark::State& state) {
  Level l = MakeSources(false);
  RunFrames(state, l, false);
}
BENCHMARK(BM_Sources1000Polling)->Unit(benchmark::kMicrosecond);

// Every source fires into its target on every frame (half of the distance watches fire on
// entering, every other frame).
void BM_Sources1000Firing(benchmark::State& state) {
  Level l = MakeSources(true);
  RunFrames(state, l, true);
}
BENCHMARK(BM_Sources1000Firing)->Unit(benchmark::kMicrosecond);

// The frame loop with 1,000 objects and no components: the baseline of the two above.
void BM_EmptyFrame1000Objects(benchmark::State& state) {
  Level l;
  l.engine = std::make_unique<Engine>(bench::Config());
  l.engine->AddModule(std::make_unique<TweenSystem>());
  l.walker = &l.engine->CreateObject("Walker");
  for (int i = 0; i < 1000; ++i) l.engine->CreateObject("Source");
  RunFrames(state, l, false);
}
BENCHMARK(BM_EmptyFrame1000Objects)->Unit(benchmark::kMicrosecond);

Level MakeMovers(TransformActionType kind) {
  Level l;
  l.engine = std::make_unique<Engine>(bench::Config());
  l.engine->AddModule(std::make_unique<TweenSystem>());
  for (int i = 0; i < 1000; ++i) {
    Object& o = l.engine->CreateObject("Mover");
    auto* a = o.AddComponent<TransformAction>();
    a->actionType = kind;
    a->targetValue = kind == TransformActionType::RotateTo ? glm::vec3(0, 90, 0) : glm::vec3(0, 2, 0);
    // Punches and shakes do not loop: give them a long run instead.
    const bool loops = kind != TransformActionType::Punch && kind != TransformActionType::Shake;
    a->duration = loops ? 0.5f : 3600.f;
    a->loops = -1;
    a->loopType = TweenLoopType::Yoyo;
    a->startTriggered = true;
  }
  return l;
}

// 1,000 actions tweening at once, endlessly (yoyo loops), one kind per run.
void BM_TransformActions1000Tweening(benchmark::State& state) {
  const auto kind = static_cast<TransformActionType>(state.range(0));
  state.SetLabel(TransformAction::KindName(kind));
  Level l = MakeMovers(kind);
  RunFrames(state, l, false);
}
BENCHMARK(BM_TransformActions1000Tweening)
    ->Arg(static_cast<int>(TransformActionType::MoveTo))
    ->Arg(static_cast<int>(TransformActionType::MoveBy))
    ->Arg(static_cast<int>(TransformActionType::RotateTo))
    ->Arg(static_cast<int>(TransformActionType::Punch))
    ->Arg(static_cast<int>(TransformActionType::Shake))
    ->Unit(benchmark::kMicrosecond);

// Firing all 1,000 again in one frame: each firing stops its own running tween by id and
// starts a new one.
void BM_TransformActions1000Refire(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  Level l = MakeMovers(TransformActionType::MoveTo);
  std::vector<TransformAction*> actions = l.engine->FindAll<TransformAction>();
  TriggerEventData data;
  for (int i = 0; i < 20; ++i) l.engine->Step(1.f / 60);
  for (TransformAction* a : actions) a->OnTriggered(data);
  const long long before = g_allocations.load();
  long long rounds = 0;
  for (auto _ : state) {
    for (TransformAction* a : actions) a->OnTriggered(data);
    l.engine->Step(1.f / 60);
    ++rounds;
  }
  state.counters["allocs_per_round"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(rounds);
}
BENCHMARK(BM_TransformActions1000Refire)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
