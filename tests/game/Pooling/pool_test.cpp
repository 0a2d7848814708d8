// One pool: warm-up and naming, hand-out order and growth, limits, refusals, placement after the
// spawn hooks, take-back, resizing, delayed returns and copies destroyed from outside.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Pooling/Pool.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/math/vecmath.h"
#include "support/fixture.h"

namespace {

using PoolSystem::Pool;

// Runs a pool of component copies inside a live engine and checks which copy a call hands out,
// what is logged and what is left in the scene. A test builds its pool through the fixture or by
// hand, takes and returns copies, then compares counts, names and parents. The probe component
// writes its spawn and despawn hooks into this shared list, and one test adds the pool's events to
// it, so the order of hooks, events and placement can be read from a single sequence. Tests that
// destroy copies run a frame before looking at the scene.
std::vector<std::string> hooks;

// Records its hooks, with the object's world position and activity at that moment.
class SpawnProbe : public eng::Component, public PoolSystem::IPoolable {
 public:
  static void Reflect(eng::TypeBuilder<SpawnProbe>&) {}
  void OnSpawn() override { Note("spawn"); }
  void OnDespawn() override { Note("despawn"); }
  // The x coordinate is cut to a whole number, so a probe spawned at (5, 1, 2) would give "spawn
  // active at 5". Activity is read through the hierarchy, which means that an inactive parent also
  // shows as inactive.
  void Note(const std::string& what) {
    const glm::vec3 p = transform().position();
    hooks.push_back(what + (object().activeInHierarchy() ? " active" : " inactive") + " at " +
                    std::to_string(static_cast<int>(p.x)));
  }
};

class PoolTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The template below names the component by this string, and the pool's messages show it as
    // well.
    eng::Registry::Get().Register<SpawnProbe>("TestSpawnProbe");
    // The list outlives the fixture, so entries of an earlier test would otherwise show up here.
    hooks.clear();
    WriteAsset("coin.json", R"({"name": "Coin", "components": [{"type": "TestSpawnProbe"}]})");
    WriteAsset("plain.json", R"({"name": "Plain"})");
    coin = engine->assets().Load<eng::Template>("coin.json");
    plain = engine->assets().Load<eng::Template>("plain.json");
    container = &engine->CreateObject("Container");
    runner = engine->CreateObject("Runner").AddComponent<SpawnProbe>();
  }
  // The pool sits on the heap so that a test can destroy it midway. The expansion mode goes to the
  // constructor, the rest to Initialize, which also does the first warm-up.
  std::unique_ptr<Pool<SpawnProbe>> CoinPool(int initial = 10, int max = 100, bool autoExpand = true) {
    auto pool = std::make_unique<Pool<SpawnProbe>>(autoExpand);
    pool->Initialize(coin, &container->transform(), initial, max, runner);
    return pool;
  }

  std::shared_ptr<eng::Template> coin, plain;
  eng::Object* container = nullptr;
  SpawnProbe* runner = nullptr;
};

TEST_F(PoolTest, DefaultWarmUpMakesTenInactiveNumberedCopiesUnderTheContainer) {
  auto pool = CoinPool();
  EXPECT_EQ(pool->TotalCount(), 10);
  EXPECT_EQ(pool->AvailableCount(), 10);
  EXPECT_EQ(pool->InUseCount(), 0);
  EXPECT_FLOAT_EQ(pool->UsageRatio(), 0.f);
  ASSERT_EQ(container->children().size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const eng::Object& copy = *container->children()[static_cast<size_t>(i)];
    EXPECT_EQ(copy.name(), "Coin_" + std::to_string(i));
    EXPECT_FALSE(copy.activeSelf());
  }
  pool->WarmUp();  // each call adds initialSize more
  EXPECT_EQ(pool->TotalCount(), 20);
  // Numbering goes on across warm-ups: the first ten copies end at Coin_9, the next ten at
  // Coin_19.
  EXPECT_EQ(container->children().back()->name(), "Coin_19");
  // Warming up runs neither hook; they belong to handing out and taking back.
  EXPECT_TRUE(hooks.empty());
}

TEST_F(PoolTest, HandsOutOldestFirstAndGrowsPastMaxSizeWhileAutoExpandIsSet) {
  auto pool = CoinPool(2, 2);
  std::vector<std::string> spawned;
  pool->OnObjectSpawned.Subscribe([&](SpawnProbe* p) { spawned.push_back(p->object().name()); });
  SpawnProbe* first = pool->Get();
  SpawnProbe* second = pool->Get();
  SpawnProbe* third = pool->Get();  // beyond maxSize: made and handed out
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(spawned, (std::vector<std::string>{"Coin_0", "Coin_1", "Coin_2"}));
  EXPECT_TRUE(third->object().activeSelf());
  EXPECT_EQ(pool->TotalCount(), 3);
  // Three in use out of three existing gives 1. The ratio is taken against the copies made, not
  // against maxSize, which would give 1.5.
  EXPECT_FLOAT_EQ(pool->UsageRatio(), 1.f);
  // A returned copy goes to the back of the queue.
  EXPECT_TRUE(pool->Return(second));
  EXPECT_TRUE(pool->Return(first));
  EXPECT_EQ(pool->Get(), second);
  EXPECT_EQ(pool->Get(), first);
  // Growing past the limit is silent in this mode.
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0);
}

TEST_F(PoolTest, WithoutAutoExpandTheLimitIsAWarningAndNothing) {
  auto pool = CoinPool(1, 2, /*autoExpand=*/false);
  EXPECT_TRUE(pool->Get());
  // One copy was warmed up and the limit is two, so this call still makes a new one. The mode
  // matters only once the limit is reached.
  EXPECT_TRUE(pool->Get());
  EXPECT_EQ(pool->Get(), nullptr);
  EXPECT_TRUE(log->Contains("Pool limit reached for TestSpawnProbe. Max size: 2"));
  EXPECT_EQ(pool->TotalCount(), 2);
}

TEST_F(PoolTest, TemplateProblemsAreErrorsAndLeaveNoCopies) {
  Pool<SpawnProbe> none;
  none.Initialize(nullptr, &container->transform());
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 2);  // the warm-up stops at its first failure; then Get
  EXPECT_TRUE(log->Contains("Kalip is null. Cannot create new object."));
  log->Clear();

  Pool<SpawnProbe> wrong;
  wrong.Initialize(plain, &container->transform(), 3);
  EXPECT_EQ(wrong.Get(), nullptr);
  EXPECT_TRUE(log->Contains("Kalip Plain doesn't have component TestSpawnProbe"));
  EXPECT_EQ(wrong.TotalCount(), 0);
  EXPECT_TRUE(container->children().empty());
}

TEST_F(PoolTest, ReturnRefusesAbsentObjectsStrangersAndSecondReturns) {
  auto pool = CoinPool(1);
  SpawnProbe* copy = pool->Get();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(pool->Return(copy));
  EXPECT_FALSE(pool->Return(copy));
  EXPECT_TRUE(log->Contains("Object Coin_0 is not from this pool or already returned"));
  EXPECT_FALSE(pool->Return(nullptr));
  EXPECT_TRUE(log->Contains("Trying to return null object to pool"));
  EXPECT_FALSE(pool->Return(runner));
  EXPECT_TRUE(log->Contains("Object Runner is not from this pool or already returned"));
  // A second return must not queue the copy again, or two callers would be handed the same object.
  // After the three refusals there is still one entry.
  EXPECT_EQ(pool->AvailableCount(), 1);
}

TEST_F(PoolTest, PlacingFormsPlaceAfterTheSpawnHookAndReturnPutsTheCopyBackUnderTheContainer) {
  auto pool = CoinPool(1);
  eng::Object& holder = engine->CreateObject("Holder");
  // The holder stands at x = 100, so a position mistaken for a local one would put the copy at 105
  // instead of 5.
  holder.transform().SetPosition({100, 0, 0});
  std::vector<std::string> events;
  pool->OnObjectSpawned.Subscribe([&](SpawnProbe*) { hooks.push_back("spawned event"); });
  pool->OnObjectDespawned.Subscribe([&](SpawnProbe* p) {
    hooks.push_back(std::string("despawned event ") + (p->object().activeSelf() ? "active" : "inactive"));
  });
  const glm::quat turn = eng::EulerToQuat({0, 90, 0});
  SpawnProbe* copy = pool->Get({5, 1, 2}, turn, &holder.transform());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->transform().parent(), &holder.transform());
  EXPECT_NEAR(glm::distance(copy->transform().position(), glm::vec3(5, 1, 2)), 0, 1e-4);
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::abs(glm::dot(copy->transform().rotation(), turn)), 1, 1e-5);
  ASSERT_TRUE(pool->Return(copy));
  // The spawn hook still sees x = 0 because placement follows it, the despawn hook sees the copy
  // active where it was placed, and the despawned event comes after deactivation. A component that
  // needs its final position cannot read it in the spawn hook.
  EXPECT_EQ(hooks, (std::vector<std::string>{"spawn active at 0", "spawned event", "despawn active at 5",
                                             "despawned event inactive"}));
  EXPECT_EQ(copy->transform().parent(), &container->transform());
  EXPECT_NEAR(glm::distance(copy->transform().position(), glm::vec3(5, 1, 2)), 0, 1e-4);  // world pose kept
  EXPECT_FALSE(copy->object().activeSelf());

  // The one-argument form sets the world position only.
  SpawnProbe* again = pool->Get({-3, 0, 0});
  ASSERT_EQ(again, copy);
  EXPECT_NEAR(glm::distance(again->transform().position(), glm::vec3(-3, 0, 0)), 0, 1e-4);
}

TEST_F(PoolTest, ResizeDestroysOnlyIdleCopies) {
  auto pool = CoinPool(10);
  std::vector<SpawnProbe*> out;
  for (int i = 0; i < 3; ++i) out.push_back(pool->Get());
  pool->Resize(-1);  // ignored
  EXPECT_EQ(pool->maxSize(), 100);
  // Three of the ten copies are out, so seven are destroyed. The three in use stay counted
  // although they exceed the new limit of 0, and they can still be returned.
  pool->Resize(0);
  EXPECT_EQ(pool->TotalCount(), 3);
  EXPECT_EQ(pool->AvailableCount(), 0);
  EXPECT_EQ(pool->InUseCount(), 3);
  Frames(1);
  EXPECT_EQ(container->children().size(), 3u);
  for (auto* p : out) EXPECT_TRUE(pool->Return(p));
}

TEST_F(PoolTest, ReturnAllAndClear) {
  auto pool = CoinPool(4);
  eng::Object& elsewhere = engine->CreateObject("Elsewhere");
  std::vector<eng::Ref<SpawnProbe>> out;
  for (int i = 0; i < 3; ++i) out.emplace_back(pool->Get({0, 0, 0}, glm::quat(1, 0, 0, 0), &elsewhere.transform()));
  pool->ReturnAll();
  EXPECT_EQ(pool->InUseCount(), 0);
  EXPECT_EQ(pool->AvailableCount(), 4);
  // The copies are back under the container at once, with no frame in between.
  EXPECT_TRUE(elsewhere.children().empty());
  // Clear destroys handed-out copies too, wherever they are.
  pool->Get({0, 0, 0}, glm::quat(1, 0, 0, 0), &elsewhere.transform());
  pool->Clear();
  EXPECT_EQ(pool->TotalCount(), 0);
  Frames(1);
  EXPECT_TRUE(container->children().empty());
  EXPECT_TRUE(elsewhere.children().empty());
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0);
}

TEST_F(PoolTest, CopiesDestroyedFromOutsideStayListedAndAreHandedOutAsAbsent) {
  auto pool = CoinPool(2);
  eng::Ref<SpawnProbe> inUse = pool->Get();
  engine->Destroy(container->children()[1].get());  // idle Coin_1
  engine->Destroy(&inUse->object());                       // handed-out Coin_0
  Frames(1);
  EXPECT_EQ(pool->TotalCount(), 2);
  // The pool does not notice outside destruction, so the stale entry uses up one call and yields
  // null even though auto-expansion is on. Callers have to check the result.
  EXPECT_EQ(pool->Get(), nullptr);  // Coin_1 was next in the queue
  SpawnProbe* fresh = pool->Get();
  ASSERT_TRUE(fresh);
  // With the queue now empty a new copy is made, and its number follows the earlier two instead of
  // reusing a freed one.
  EXPECT_EQ(fresh->object().name(), "Coin_2");
  pool->ReturnAll();  // passes over the destroyed Coin_0 quietly
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0);
  pool->Resize(0);  // drops the idle copy, and nothing breaks on the destroyed ones
  pool->Clear();
  EXPECT_EQ(pool->TotalCount(), 0);
}

TEST_F(PoolTest, DelayedReturnWaitsScaledTimeOnTheRunner) {
  auto pool = CoinPool(1);
  SpawnProbe* copy = pool->Get();
  pool->ReturnDelayed(copy, 0.5f);
  engine->time().SetTimeScale(0);
  // Sixty frames of 0.1 s add up to 6 s, far over the 0.5 s delay, but at scale 0 none of it
  // counts.
  Frames(60, 0.1f);
  EXPECT_EQ(pool->InUseCount(), 1);  // time stands still
  engine->time().SetTimeScale(1);
  Frames(3, 0.1f);
  EXPECT_EQ(pool->InUseCount(), 1);
  // The first three frames made 0.3 s and these four bring it to 0.7 s. Both checks keep away from
  // 0.5 s itself, so rounding does not decide the result.
  Frames(4, 0.1f);
  EXPECT_EQ(pool->InUseCount(), 0);

  Pool<SpawnProbe> noRunner;
  noRunner.Initialize(coin, nullptr, 1);
  SpawnProbe* other = noRunner.Get();
  // Without a runner nothing is scheduled: the call logs, and the copy is still out 0.5 s later.
  noRunner.ReturnDelayed(other, 0.1f);
  EXPECT_TRUE(log->Contains("[Pool] TaskletRunner not set. Use PoolManager.Instance.ReturnDelayed() instead."));
  Frames(5, 0.1f);
  EXPECT_EQ(noRunner.InUseCount(), 1);
}

TEST_F(PoolTest, APoolDestroyedWhileADelayedReturnWaitsStopsIt) {
  auto pool = CoinPool(1);
  pool->ReturnDelayed(pool->Get(), 0.2f);
  // The runner outlives the pool here, so the pool has to cancel the waiting return when it is
  // destroyed.
  pool.reset();
  Frames(10, 0.1f);  // nothing may run on the freed pool
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0);
}

TEST_F(PoolTest, WholeObjectPoolsHandOutTheObjectsThemselves) {
  // Pooling whole objects needs no component, so the plain template that a probe pool refuses
  // works here.
  Pool<eng::Object> pool;
  pool.Initialize(plain, &container->transform(), 2);
  eng::Object* o = pool.Get({1, 2, 3});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->name(), "Plain_0");
  EXPECT_TRUE(o->activeSelf());
  EXPECT_TRUE(pool.Return(o));
  EXPECT_EQ(pool.ElementTypeName(), "Object");
}

}  // namespace
