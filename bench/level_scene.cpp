// A level-shaped physics scene: the engine's whole frame against a bare Bullet world stepping the
// same bodies, in one run, frame by frame.
//
// The scene: 40 road boxes (static), 30 kinematic obstacles moved back and forth across the
// road by endless yoyo tweens, 200 dynamic crates in piles on the road, 100 static props
// beside it, every one with a mesh renderer, and a dynamic capsule whose forward velocity is set
// at every physics step. 3600 frames of 1/60 s with physics at 50 Hz (3000 steps).
// "listeners:1" puts a component with collision hooks on every crate; its counters give the
// reports and contact points delivered, from which the note works out the cost per contact.
//
// BM_LevelScene_Engine and BM_LevelScene_Bare run one side alone (for instruction counts under
// callgrind: --toggle-collect='*RunFrames*').
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "bench_config.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "side_by_side.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr float kStep = 0.02f;
constexpr int kFrames = 3600;
constexpr int kRoads = 40, kObstacles = 30, kCrates = 200, kProps = 100;
constexpr float kObstacleSwing = 2.5f;  // x from -swing to +swing
constexpr float kObstaclePass = 1.5f;   // seconds per pass
constexpr float kRunSpeed = 5.f;

// Where everything stands: a road along +z, 6 wide and 10 long per piece.
struct Layout {
  static glm::vec3 Road(int i) { return {0, -0.5f, i * 10.f}; }
  static constexpr glm::vec3 kRoadSize{6, 1, 10};
  static glm::vec3 Obstacle(int i) { return {-kObstacleSwing, 0.5f, 12.f + i * 12.5f}; }
  static glm::vec3 Crate(int i) {
    const int pile = i / 10, k = i % 10;  // 20 piles of 10: 4 + 3 + 2 + 1
    int row = 0, start = 0;
    for (int n = 4; k >= start + n; --n, ++row) start += n;
    const float x = -1.2f + 0.8f * float(k - start) + 0.4f * float(row);
    return {x, 0.4f + 0.81f * float(row), 18.f + pile * 18.f};
  }
  static constexpr glm::vec3 kCrateSize{0.8f, 0.8f, 0.8f};
  static glm::vec3 Prop(int i) { return {i % 2 ? 4.f : -4.f, 0.5f, float(i / 2) * 8.f}; }
  static constexpr glm::vec3 kPropSize{1, 1, 1};
  static constexpr glm::vec3 kStart{0, 1.1f, 0};
};

// Hears every collision of a crate.
class CrateListener : public Component {
 public:
  long long* reports = nullptr;
  long long* contacts = nullptr;
  void OnCollisionEnter(const Collision& c) override { Count(c); }
  void OnCollisionStay(const Collision& c) override { Count(c); }
  void OnCollisionExit(const Collision& c) override { Count(c); }

 private:
  void Count(const Collision& c) {
    ++*reports;
    *contacts += c.contactCount();
  }
};

// Sets the capsule's forward velocity at every physics step.
class Runner : public Component {
 public:
  Rigidbody* body = nullptr;
  void OnPhysicsStep() override {
    glm::vec3 v = body->velocity();
    body->SetVelocity({0, v.y, kRunSpeed});
  }
};

struct EngineScene {
  explicit EngineScene(bool listeners) : engine(bench::Config()) {
    world = &engine.AddModule(std::make_unique<PhysicsWorld>());
    TweenSystem& tweens = engine.AddModule(std::make_unique<TweenSystem>());
    engine.time().fixedDeltaTime = kStep;
    auto box = Mesh::Builtin(BuiltinMesh::Box);
    auto make = [&](const char* name, glm::vec3 at, glm::vec3 size) -> Object& {
      Object& o = engine.CreateObject(name);
      o.transform().SetPosition(at);
      o.AddComponent<MeshRenderer>()->SetMesh(box);
      o.AddComponent<BoxCollider>()->SetSize(size);
      return o;
    };
    for (int i = 0; i < kRoads; ++i) make("Road", Layout::Road(i), Layout::kRoadSize);
    for (int i = 0; i < kObstacles; ++i) {
      Object& o = make("Obstacle", Layout::Obstacle(i), {1, 1, 1});
      o.AddComponent<Rigidbody>()->SetKinematic(true);
      glm::vec3 to = Layout::Obstacle(i);
      to.x = kObstacleSwing;
      tweens.Move(o.transform(), to, kObstaclePass).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < kCrates; ++i) {
      Object& o = make("Crate", Layout::Crate(i), Layout::kCrateSize);
      o.AddComponent<Rigidbody>();
      if (listeners) {
        auto* l = o.AddComponent<CrateListener>();
        l->reports = &reports;
        l->contacts = &contacts;
      }
    }
    for (int i = 0; i < kProps; ++i) make("Prop", Layout::Prop(i), Layout::kPropSize);
    Object& player = engine.CreateObject("Player");
    player.transform().SetPosition(Layout::kStart);
    player.AddComponent<MeshRenderer>()->SetMesh(Mesh::Builtin(BuiltinMesh::Capsule));
    auto* rb = player.AddComponent<Rigidbody>();
    rb->SetFreezeRotation(true, true, true);
    player.AddComponent<CapsuleCollider>();
    player.AddComponent<Runner>()->body = rb;
    engine.Step(kFrame);  // creation, first frames
    // The world takes in the whole scene now, as a level build does, not in the first timed frame.
    world->SyncTransforms();
  }
  void Frame() { engine.Step(kFrame); }
  Engine engine;
  PhysicsWorld* world = nullptr;
  long long reports = 0, contacts = 0;
};

// The same bodies straight on Bullet, set up as the engine sets them up; stepped at 50 Hz on the
// same 1/60 s frames, the obstacles moved along the same back-and-forth line before each step.
struct BareScene {
  BareScene() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    world.setForceUpdateAllAabbs(false);
    auto addStatic = [&](glm::vec3 at, btCollisionShape* shape) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape);
      o->setWorldTransform(Pose(at));
      o->setFriction(0.6f);
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      o->setActivationState(ISLAND_SLEEPING);
      world.addCollisionObject(o.get());
      statics.push_back(std::move(o));
    };
    auto addBody = [&](glm::vec3 at, btCollisionShape* shape, float mass) -> btRigidBody* {
      btVector3 inertia(0, 0, 0);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      info.m_startWorldTransform = Pose(at);
      info.m_friction = 0.6f;
      info.m_linearSleepingThreshold = 0.1f;
      info.m_angularSleepingThreshold = 0.1f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      btRigidBody* b = bodies.back().get();
      if (mass == 0) {
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
      }
      world.addRigidBody(b);
      return b;
    };
    for (int i = 0; i < kRoads; ++i) addStatic(Layout::Road(i), &roadShape);
    for (int i = 0; i < kProps; ++i) addStatic(Layout::Prop(i), &propShape);
    for (int i = 0; i < kObstacles; ++i) obstacles.push_back(addBody(Layout::Obstacle(i), &obstacleShape, 0));
    for (int i = 0; i < kCrates; ++i) addBody(Layout::Crate(i), &crateShape, 1);
    player = addBody(Layout::kStart, &capsuleShape, 1);
    player->setAngularFactor(0);
  }
  ~BareScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }
  static btTransform Pose(glm::vec3 p) {
    return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
  }
  void Frame() {
    time += kFrame;
    for (pending += kFrame; pending >= kStep; pending -= kStep) Step();
  }
  void Step() {
    // A triangle wave from -swing to +swing and back, one pass per kObstaclePass seconds.
    const float phase = std::fmod(time / kObstaclePass, 2.f);
    const float x = -kObstacleSwing + 2 * kObstacleSwing * (phase < 1 ? phase : 2 - phase);
    for (btRigidBody* o : obstacles) {
      btTransform t = o->getWorldTransform();
      t.getOrigin().setX(x);
      // The engine takes a transform moved by code as a teleport: the body is placed, not
      // moved with a velocity, so nothing is pushed by it.
      o->setWorldTransform(t);
      o->setInterpolationWorldTransform(t);
      world.updateSingleAabb(o);
    }
    btVector3 v = player->getLinearVelocity();
    player->setLinearVelocity(btVector3(0, v.y(), kRunSpeed));
    player->activate(true);
    world.stepSimulation(kStep, 0, kStep);
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape roadShape{btVector3(3, 0.5f, 5)};
  btBoxShape propShape{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape obstacleShape{btVector3(0.5f, 0.5f, 0.5f)};
  btBoxShape crateShape{btVector3(0.4f, 0.4f, 0.4f)};
  btCapsuleShape capsuleShape{0.5f, 1.f};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btRigidBody*> obstacles;
  btRigidBody* player = nullptr;
  float time = 0, pending = 0;
};

// Both scenes frame by frame side by side.
void BM_LevelSceneOverBare(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  const bool listeners = state.range(0) != 0;
  bench::SideBySide run;
  long long reports = 0, contacts = 0;
  for (auto _ : state) {
    EngineScene a(listeners);
    BareScene b;
    for (int i = 0; i < kFrames; ++i) run.Step([&] { a.Frame(); }, [&] { b.Frame(); });
    reports += a.reports;
    contacts += a.contacts;
  }
  run.Report(state, "frame");
  state.counters["reports_per_frame"] = static_cast<double>(reports) / static_cast<double>(run.steps);
  state.counters["contacts_per_frame"] = static_cast<double>(contacts) / static_cast<double>(run.steps);
}
BENCHMARK(BM_LevelSceneOverBare)
    ->ArgName("listeners")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

template <class Scene>
[[gnu::noinline]] void RunFrames(Scene& s) {
  for (int i = 0; i < kFrames; ++i) s.Frame();
}

void BM_LevelScene_Engine(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<EngineScene>(state.range(0) != 0);
    state.ResumeTiming();
    RunFrames(*s);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
void BM_LevelScene_Bare(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<BareScene>();
    state.ResumeTiming();
    RunFrames(*s);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LevelScene_Engine)
    ->ArgName("listeners")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LevelScene_Bare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
