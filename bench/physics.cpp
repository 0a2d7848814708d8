// 3D physics: the engine's physics step for 1,000 dynamic boxes on a floor against a bare Bullet
// world stepping the same scene in the same run, and one ground-check sphere cast per frame for
// 100 characters.
//
// The scene: a 40 x 1 x 40 floor and 1,000 unit boxes (mass 1, friction 0.6, no damping) in two
// layers of 25 x 20, dropped from just above the floor. "Settling" times the first 150 steps
// (3 s: the fall, the landing and the settling, most bodies awake); "Resting" times steps once
// every box sleeps. The engine's step is PhysicsWorld::PhysicsStep: taking over moved transforms,
// the Bullet step, writing poses back, gathering and delivering contact reports. The allocation
// counters count Bullet's own blocks too (the physics module's heap for Bullet takes new blocks
// through operator new).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "side_by_side.h"

using namespace eng;

namespace {

constexpr int kBoxes = 1000;
constexpr float kDt = 0.02f;
constexpr int kSettleSteps = 150;

glm::vec3 BoxPosition(int i) {
  int layer = i / 500, j = i % 500;
  return {(j % 25 - 12) * 1.5f, 0.55f + 1.05f * layer, (j / 25 - 10) * 1.5f};
}

struct EngineScene {
  EngineScene() : engine(bench::Config()) {
    world = &engine.AddModule(std::make_unique<PhysicsWorld>());
    Object& floor = engine.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    for (int i = 0; i < kBoxes; ++i) {
      Object& o = engine.CreateObject("Box");
      o.transform().SetPosition(BoxPosition(i));
      o.AddComponent<Rigidbody>()->SetAngularDrag(0);
      o.AddComponent<BoxCollider>();
    }
    world->SyncTransforms();
  }
  void Step() { world->PhysicsStep(kDt); }
  Engine engine;
  PhysicsWorld* world = nullptr;
};

// The same scene straight on Bullet, set up as the engine sets up its bodies (sleeping
// thresholds, static floor object, bounding boxes refreshed for moving objects only).
struct BareScene {
  BareScene() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    world.setForceUpdateAllAabbs(false);
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setFriction(0.6f);
    floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&floor);
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kBoxes; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
      glm::vec3 p = BoxPosition(i);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
      info.m_friction = 0.6f;
      info.m_linearSleepingThreshold = 0.1f;
      info.m_angularSleepingThreshold = 0.1f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
  }
  ~BareScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&floor);
  }
  void Step() { world.stepSimulation(kDt, 0, kDt); }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20, 0.5f, 20)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btCollisionObject floor;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

template <class Scene>
void Settling(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  long long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    for (int i = 0; i < kSettleSteps; ++i) scene->Step();
    steps += kSettleSteps;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["per_step"] = benchmark::Counter(static_cast<double>(steps),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Scene>
void Resting(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  Scene scene;
  for (int i = 0; i < 400; ++i) scene.Step();  // every box asleep
  long long before = g_allocations.load(), steps = 0;
  for (auto _ : state) {
    scene.Step();
    ++steps;
  }
  state.counters["allocs_per_step"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps);
}

void BM_EngineStep_Settling(benchmark::State& s) {
  Settling<EngineScene>(s);
}
void BM_BareBullet_Settling(benchmark::State& s) {
  Settling<BareScene>(s);
}
void BM_EngineStep_Resting(benchmark::State& s) {
  Resting<EngineScene>(s);
}
void BM_BareBullet_Resting(benchmark::State& s) {
  Resting<BareScene>(s);
}
BENCHMARK(BM_EngineStep_Settling)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareBullet_Settling)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_EngineStep_Resting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBullet_Resting)->Unit(benchmark::kMicrosecond);

// Both worlds step by step side by side, each step timed alone, so that the ratio holds even
// when the machine's speed drifts during the run.
void BM_EngineOverBare_Settling(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  bench::SideBySide run;
  for (auto _ : state) {
    EngineScene a;
    BareScene b;
    for (int i = 0; i < kSettleSteps; ++i) run.Step([&] { a.Step(); }, [&] { b.Step(); });
  }
  run.Report(state, "step");
}
BENCHMARK(BM_EngineOverBare_Settling)->Unit(benchmark::kMillisecond)->Iterations(8);

// 100 characters (kinematic capsules) among the resting boxes; each frame every one of them casts
// its ground-check sphere (radius 0.3 from 0.1 above its feet, 0.2 down, its own capsule
// excluded). Argument 0: standing on the floor (the sphere starts touching it); 1: one unit up in
// the air (the sphere sweeps and finds nothing).
void BM_SphereCast100Characters(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  EngineScene scene;
  std::vector<Object*> characters;
  for (int i = 0; i < 100; ++i) {
    Object& o = scene.engine.CreateObject("Character");
    o.transform().SetPosition(
        {(i % 10 - 5) * 3.f + 0.75f, float(state.range(0)), (i / 10 - 5) * 3.f + 0.75f});
    auto* rb = o.AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    o.AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});
    characters.push_back(&o);
  }
  for (int i = 0; i < 300; ++i) scene.Step();
  long long before = g_allocations.load(), frames = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    for (Object* c : characters) {
      QueryFilter f;
      f.ignore = c;
      hits += scene.world->SphereCast(c->transform().position() + glm::vec3(0, 0.1f, 0), 0.3f, {0, -1, 0},
                                      0.2f, &hit, f);
    }
    ++frames;
  }
  const long long made = g_allocations.load() - before;  // before the counters' own
  state.counters["grounded"] = static_cast<double>(hits) / static_cast<double>(frames * 100);
  state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
  state.counters["per_cast"] = benchmark::Counter(static_cast<double>(frames) * 100,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SphereCast100Characters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
