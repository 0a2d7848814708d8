// The pool manager, the pooled component, the configuration record and the initializer: the
// three registries, returns across them, statistics, automatic returns, the single instance,
// and pools built from data files and scenes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Pooling/PoolConfiguration.h"
#include "Pooling/PoolInitializer.h"
#include "Pooling/PoolManager.h"
#include "Pooling/PoolableObject.h"
#include "engine/core/engine.h"
#include "engine/data/loader.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "support/fixture.h"

namespace {

using PoolSystem::PoolableObject;
using PoolSystem::PoolConfiguration;
using PoolSystem::PoolManager;

// Drives pool creation, hand-out, return and teardown through one manager, then reads the outcome
// from pool counts, the object tree and the captured log. Setup writes small JSON templates, loads
// two of them, fetches the manager and clears the log, so a test begins with no pools and no
// messages. Templates differ in what they carry: a PoolableObject, a ParticleSystem or no
// component, which decides the element types that can be pooled. The auto-return fixture builds on
// the same setup and adds physics. Many checks compare exact log wording, so rewording a message
// breaks them.
class PoolManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteAsset("coin.json", R"({"name": "Coin", "components": [{"type": "PoolableObject"}]})");
    WriteAsset("spark.json", R"({"name": "Spark", "components": [{"type": "ParticleSystem"}]})");
    WriteAsset("plain.json", R"({"name": "Plain"})");
    // Gives a second, distinct template whose copies are still named after "Coin", so a type pool
    // can be built from something other than the coin template itself.
    WriteAsset("gem.json", R"({"template": "coin.json"})");  // a template made of another: named "Coin"
    coin = Load("coin.json");
    plain = Load("plain.json");
    manager = PoolManager::Instance();
    ASSERT_TRUE(manager);
    // Drops whatever start-up logged. One test reads the log's first two lines by index, so
    // leftovers here would shift them.
    log->Clear();
  }
  std::shared_ptr<eng::Template> Load(const std::string& path) { return engine->assets().Load<eng::Template>(path); }
  // Rewrites pools.json on each call, so the last configuration written is the one a later scene
  // load reads. A record of another type comes back as null through the cast, which is why callers
  // that use the result assert it first.
  std::shared_ptr<PoolConfiguration> Config(const std::string& json) {
    WriteAsset("pools.json", json);
    std::vector<std::string> errors;
    auto rec = std::dynamic_pointer_cast<PoolConfiguration>(
        eng::LoadRecordFile(engine->assets(), "pools.json", errors));
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    return rec;
  }
  // Looks only below the manager's own object, and gives null when there is no such container. The
  // name to pass depends on how the pool was made: the pool name for a named pool, the element
  // type for a type pool, the template's name for a template pool.
  eng::Object* Container(const std::string& name) { return engine->FindObjectByPath("PoolManager/Pool_" + name); }

  std::shared_ptr<eng::Template> coin, plain;
  // A plain pointer that does not notice destruction: once a test destroys the manager's object,
  // it must not be used again.
  PoolManager* manager = nullptr;
};

TEST_F(PoolManagerTest, InstanceIsMadeOnceOnAPersistentObject) {
  EXPECT_EQ(PoolManager::Instance(), manager);
  EXPECT_EQ(manager->object().name(), "PoolManager");
  EXPECT_TRUE(manager->object().scene() == &engine->persistentScene());
  EXPECT_EQ(manager->poolContainer.get(), &manager->object());
  // A second manager destroys its own object.
  eng::Object& second = engine->CreateObject("Second");
  second.AddComponent<PoolManager>();
  Frames(1);
  EXPECT_EQ(engine->FindObjectByName("Second"), nullptr);
  EXPECT_EQ(PoolManager::Instance(), manager);
}

// The five entries cover one pool per element type, a null template that is reported and skipped
// without stopping the entries after it, and a repeated name.
TEST_F(PoolManagerTest, ConfigurationBuildsNamedPoolsOfTheTypeTheTemplateCarries) {
  auto config = Config(R"({"type": "PoolConfiguration", "pools": [
      {"poolName": "Coins", "template": "coin.json", "initialSize": 4, "maxSize": 8},
      {"poolName": "NoTemplate", "template": null},
      {"poolName": "Sparks", "template": "spark.json", "initialSize": 2},
      {"poolName": "Plains", "template": "plain.json", "initialSize": 1},
      {"poolName": "Coins", "template": "plain.json", "initialSize": 7}]})");
  ASSERT_TRUE(config);
  config->InitializeAllPools();

  struct Case {
    const char* name;
    const char* type;
    int count;
  };
  for (const Case& k : {Case{"Coins", "PoolableObject", 4}, Case{"Sparks", "ParticleSystem", 2},
                        Case{"Plains", "Object", 1}}) {
    SCOPED_TRACE(k.name);
    PoolSystem::PoolBase* pool = manager->FindNamedPool(k.name);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->ElementTypeName(), k.type);
    EXPECT_EQ(pool->TotalCount(), k.count);
    eng::Object* container = Container(k.name);
    ASSERT_TRUE(container);
    EXPECT_EQ(static_cast<int>(container->children().size()), k.count);
    // Copies waiting in a pool sit inactive under its container; none has been handed out yet, so
    // the child count equals the total.
    for (auto& copy : container->children()) EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(log->Contains(std::string("Pool '") + k.name + "' initialized with " + std::to_string(k.count) +
                              " objects"));
  }
  EXPECT_TRUE(log->Contains("Kalip is null for pool NoTemplate"));
  // The second "Coins" keeps the first pool and still reports its own size.
  EXPECT_TRUE(log->Contains("Pool with name Coins already exists"));
  EXPECT_TRUE(log->Contains("Pool 'Coins' initialized with 7 objects"));
  EXPECT_EQ(manager->FindNamedPool("Coins")->TotalCount(), 4);
  // The repeated entry named the plain template, so a first child called "Coin_0" shows that the
  // original template was kept as well as the original size of 4.
  EXPECT_EQ(Container("Coins")->children().front()->name(), "Coin_0");
}

// With no type pool, a return reaches the named pool. Once a type pool for PoolableObject exists,
// the same call stops there: that pool refuses the foreign copy, the call gives false, and the
// copy stays counted as in use in "Coins".
TEST_F(PoolManagerTest, ReturnFindsTheNamedPoolUnlessATypePoolOfTheTypeExists) {
  manager->CreateNamedPool<PoolableObject>("Coins", coin, 2);
  PoolableObject* named = manager->GetFromPool<PoolableObject>("Coins");
  ASSERT_TRUE(named);
  EXPECT_TRUE(manager->Return<PoolableObject>(named));

  named = manager->GetFromPool<PoolableObject>("Coins", glm::vec3(1, 0, 0));
  manager->CreatePool<PoolableObject>(Load("gem.json"), 1);
  log->Clear();
  EXPECT_FALSE(manager->Return<PoolableObject>(named));
  EXPECT_TRUE(log->Contains("Object Coin_1 is not from this pool or already returned"));
  EXPECT_EQ(manager->FindNamedPool("Coins")->InUseCount(), 1);

  // A stranger is refused by every pool tried, then by the manager.
  manager->ClearPool<PoolableObject>();
  PoolableObject* stranger = engine->CreateObject("Stranger").AddComponent<PoolableObject>();
  log->Clear();
  EXPECT_FALSE(manager->Return<PoolableObject>(stranger));
  EXPECT_TRUE(log->Contains("No pool found for object Stranger"));
  EXPECT_FALSE(manager->Return<PoolableObject>(nullptr));
  EXPECT_TRUE(log->Contains("Trying to return null object to pool"));
}

TEST_F(PoolManagerTest, AnAbsentObjectIsRefusedByEveryPoolTriedAndThenByTheManager) {
  manager->CreatePoolFromTemplate<PoolableObject>(coin, 1);
  manager->CreateNamedPool<PoolableObject>("Coins", coin, 1);
  manager->CreateNamedPool<eng::Object>("Plains", plain, 1);  // another element type: not tried
  struct Case {
    const char* name;
    // Run inside the loop rather than when the table is built, because each case draws from the
    // pool as the previous case left it. The cases therefore depend on their order.
    std::function<eng::Ref<PoolableObject>()> make;
    const char* shown;
  };
  // Each handle is absent in a different way, yet the pools treat all three as null. Only the
  // manager's last message tells them apart: an object merely marked for destruction still has its
  // name, while a freed one does not.
  const Case cases[] = {
      {"an empty handle", [] { return eng::Ref<PoolableObject>(); }, "null"},
      {"a freed copy",
       [&] {
         eng::Ref<PoolableObject> out = manager->GetFromPool<PoolableObject>("Coins");
         engine->DestroyImmediate(&out->object());
         return out;
       },
       "(destroyed)"},
      {"a copy marked for destruction",
       [&] {
         eng::Ref<PoolableObject> out = manager->GetFromPool<PoolableObject>("Coins");
         engine->Destroy(&out->object());
         return out;
       },
       "Coin_1"},  // the pool made a second copy, the first being freed
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    eng::Ref<PoolableObject> obj = k.make();
    // Cleared after the handle is made, so that messages from drawing a copy do not enter the
    // exact comparison below.
    log->Clear();
    EXPECT_FALSE(manager->Return<PoolableObject>(obj));
    std::vector<std::string> texts;
    for (const eng::LogLine& l : log->lines()) texts.push_back(l.text);
    // One refusal from the template pool, one from "Coins", then the manager's own line. A third
    // refusal would mean that the pool of plain objects had been tried too.
    EXPECT_EQ(texts, (std::vector<std::string>{"Trying to return null object to pool",
                                               "Trying to return null object to pool",
                                               std::string("No pool found for object ") + k.shown}));
    // Lets the pending destruction finish before the test goes on.
    Frames(1);
  }
}

// A type pool is also registered under its template, so both lookups lead to one pool. Asking
// again by type returns that pool even with another template and size: the plain template and the
// 9 are ignored.
TEST_F(PoolManagerTest, TypeAndTemplateRegistries) {
  auto* byType = manager->CreatePool<PoolableObject>(coin, 3);
  ASSERT_TRUE(byType);
  EXPECT_TRUE(Container("PoolableObject"));
  EXPECT_EQ(manager->FindTemplatePool(coin), byType);  // also known by its template
  EXPECT_EQ(manager->CreatePool<PoolableObject>(plain, 9), byType);
  EXPECT_TRUE(log->Contains("Pool for type PoolableObject already exists"));
  EXPECT_EQ(manager->GetOrCreatePool<PoolableObject>(plain), byType);
  EXPECT_EQ(manager->CreatePoolFromTemplate<PoolableObject>(coin), byType);
  EXPECT_TRUE(log->Contains("Pool for kalip Coin already exists"));

  PoolableObject* got = manager->Get<PoolableObject>(glm::vec3(0, 2, 0), glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(got);
  EXPECT_FLOAT_EQ(got->transform().position().y, 2);
  // Drawn through the template, yet from the same three copies that the type lookup just used.
  EXPECT_EQ(manager->GetFromTemplate<PoolableObject>(coin)->object().name(), "Coin_1");

  log->Clear();
  // Unlike a draw by template, a draw by type or by name does not create a missing pool; it logs
  // the miss and gives null.
  EXPECT_EQ(manager->Get<eng::ParticleSystem>(), nullptr);
  EXPECT_TRUE(log->Contains("Pool for type ParticleSystem not found"));
  EXPECT_EQ(manager->GetFromPool<PoolableObject>("Missing"), nullptr);
  EXPECT_TRUE(log->Contains("Pool with name Missing not found"));
}

// The announcement is logged before the component check, so a failed attempt leaves two lines in
// this order and no pool registered for the template.
TEST_F(PoolManagerTest, GetFromTemplateMakesThePoolOrExplainsWhyItCannot) {
  PoolableObject* none = manager->GetFromTemplate<PoolableObject>(plain);
  EXPECT_EQ(none, nullptr);
  ASSERT_GE(log->lines().size(), 2u);
  EXPECT_EQ(log->lines()[0].text, "Creating new pool for kalip Plain");
  EXPECT_EQ(log->lines()[0].level, eng::LogLevel::Info);
  EXPECT_EQ(log->lines()[1].text, "Kalip Plain doesn't have component PoolableObject");
  EXPECT_EQ(manager->FindTemplatePool(plain), nullptr);

  PoolableObject* made = manager->GetFromTemplate<PoolableObject>(coin, glm::vec3(3, 0, 0));
  ASSERT_TRUE(made);
  // No size was given, so the pool is built with 10 copies; the one just handed out still counts
  // in the total.
  EXPECT_EQ(manager->FindTemplatePool(coin)->TotalCount(), 10);
  EXPECT_TRUE(Container("Coin"));
  // Asking for the pool with another element type is refused.
  log->Clear();
  EXPECT_EQ(manager->GetFromTemplate<eng::Object>(coin), nullptr);
  EXPECT_TRUE(log->Contains("Pool for kalip Coin holds PoolableObject, not Object"));
}

TEST_F(PoolManagerTest, StatisticsCoverEveryPoolAndClearAllPoolsDestroysEveryCopy) {
  EXPECT_EQ(manager->GetPoolStats(), "=== Pool Statistics ===\n");
  manager->CreatePool<PoolableObject>(coin, 4);
  manager->CreateNamedPool<eng::Object>("Plains", plain, 2);
  manager->Get<PoolableObject>();
  manager->GetFromPool<eng::Object>("Plains");
  // The coin pool is registered by type and by template but is listed once. Lines show the element
  // type, not the pool name, so "Plains" appears as Object. Usage is in use over total: 1 of 4
  // gives 25.00 %.
  EXPECT_EQ(manager->GetPoolStats(),
            "=== Pool Statistics ===\n"
            "PoolableObject: Total=4, InUse=1, Available=3, Usage=25.00 %\n"
            "Object: Total=2, InUse=1, Available=1, Usage=50.00 %\n");
  manager->ReturnAllToPool();
  EXPECT_EQ(manager->FindNamedPool("Plains")->InUseCount(), 0);

  eng::Object* handedOut = manager->GetFromPool<eng::Object>("Plains");
  // Moved out of its container, this copy can no longer be reached by walking the container's
  // children, so clearing has to find it through the pool's own record.
  handedOut->transform().SetParent(nullptr);
  manager->ClearAllPools();
  Frames(1);
  EXPECT_EQ(engine->FindObjectByName("Plain_0"), nullptr);
  EXPECT_EQ(engine->FindObjectByName("Plain_1"), nullptr);
  // The container itself outlives the clearing; only its copies are gone.
  EXPECT_TRUE(Container("PoolableObject")->children().empty());
  EXPECT_EQ(manager->GetPoolStats(), "=== Pool Statistics ===\n");
}

TEST_F(PoolManagerTest, ADestroyedManagerClearsItsPoolsAndTheNextInstanceStartsEmpty) {
  manager->CreateNamedPool<eng::Object>("Plains", plain, 2);
  eng::Object* out = manager->GetFromPool<eng::Object>("Plains");
  out->transform().SetParent(nullptr);  // now a root of the active scene
  // Leaves a return pending when the manager goes. The ten frames further down cover 1 s, well
  // past its 0.1 s.
  manager->ReturnDelayed<eng::Object>(out, 0.1f);
  // Taken before the destruction because this handle turns empty when its manager is destroyed,
  // which the plain pointer cannot show.
  eng::Ref<PoolManager> old(manager);
  engine->Destroy(&manager->object());
  Frames(1);
  EXPECT_EQ(engine->FindObjectByName("Plain_1"), nullptr);
  Frames(10, 0.1f);  // the delayed return died with the manager
  PoolManager* fresh = PoolManager::Instance();
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(old);
  EXPECT_EQ(fresh->FindNamedPool("Plains"), nullptr);
}

TEST_F(PoolManagerTest, ContainersCanBeTurnedOffAndThePoolsShareThePoolContainer) {
  eng::Object& shared = engine->CreateObject("Shared");
  manager->createContainers = false;
  manager->poolContainer = &shared;
  manager->CreateNamedPool<eng::Object>("A", plain, 1);
  manager->CreateNamedPool<PoolableObject>("B", coin, 2);
  // One copy from "A" plus two from "B" sit directly under the shared object, even though the
  // pools hold different element types.
  EXPECT_EQ(shared.children().size(), 3u);
  EXPECT_EQ(Container("A"), nullptr);
}

// Adds physics and a pool holding a single self-returning ball. With one copy, drawing again after
// a return must give the same object, so tests can compare pointers and look for leftover state.
class AutoReturnTest : public PoolManagerTest {
 protected:
  void SetUp() override {
    PoolManagerTest::SetUp();
    engine->AddModule(std::make_unique<eng::PhysicsWorld>());
    // Gravity is off so that the ball's velocity comes only from what a test sets.
    WriteAsset("ball.json", R"({"name": "Ball", "components": [
        {"type": "PoolableObject", "autoReturn": true, "autoReturnTime": 1},
        {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]})");
    manager->CreateNamedPool<PoolableObject>("Balls", Load("ball.json"), 1);
  }
  PoolSystem::PoolBase& pool() { return *manager->FindNamedPool("Balls"); }
};

// Velocity, scale and collider are all changed first, so the second draw proves that each is
// restored. At half speed, 15 frames of 0.1 s make 0.75 s of game time, short of the 1 s limit;
// six more reach 1.05 s and the ball is back.
TEST_F(AutoReturnTest, GoesBackAfterItsTimeOfScaledGameTimeAndComesBackReset) {
  PoolableObject* ball = manager->GetFromPool<PoolableObject>("Balls");
  ASSERT_TRUE(ball);
  auto* body = ball->object().GetComponent<eng::Rigidbody>();
  auto* collider = ball->object().GetComponent<eng::Collider>();
  ASSERT_TRUE(body && collider);
  body->SetVelocity({0, 0, 5});
  ball->transform().SetLocalScale({2, 2, 2});
  collider->SetEnabled(false);
  engine->time().SetTimeScale(0.5f);
  Frames(15, 0.1f);  // 0.75 s of game time
  EXPECT_EQ(pool().InUseCount(), 1);
  Frames(6, 0.1f);
  EXPECT_EQ(pool().InUseCount(), 0);

  PoolableObject* again = manager->GetFromPool<PoolableObject>("Balls");
  ASSERT_EQ(again, ball);
  EXPECT_EQ(again->transform().localScale(), glm::vec3(1));
  EXPECT_EQ(body->velocity(), glm::vec3(0));
  EXPECT_TRUE(collider->enabled());
}

// The first draw would expire at 1.0 s, but the ball is returned and drawn again at 0.5 s, so its
// new limit is 1.5 s. The check at 1.3 s lies between the two and fails if the old timer survives;
// the one at 1.7 s confirms that the new timer works.
TEST_F(AutoReturnTest, AnEarlierReturnByHandDoesNotCutTheNextHandOutShort) {
  PoolableObject* ball = manager->GetFromPool<PoolableObject>("Balls");
  Frames(5, 0.1f);
  ball->ReturnToPool();
  EXPECT_EQ(pool().InUseCount(), 0);
  ASSERT_EQ(manager->GetFromPool<PoolableObject>("Balls"), ball);
  Frames(8, 0.1f);  // the first hand-out's timer would have fired here
  EXPECT_EQ(pool().InUseCount(), 1);
  Frames(4, 0.1f);
  EXPECT_EQ(pool().InUseCount(), 0);
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 0);
}

TEST_F(PoolManagerTest, InitializerBuildsFromASceneAndRefusesToRunWithoutAConfiguration) {
  // Called for the file it writes, which the scene below refers to; the returned record is not
  // needed.
  Config(R"({"type": "PoolConfiguration", "pools": [{"poolName": "Coins", "template": "coin.json", "initialSize": 3}]})");
  WriteAsset("scene.json", R"({"name": "Pools", "objects": [
      {"name": "Init", "components": [{"type": "PoolInitializer", "configuration": "pools.json"}]},
      {"name": "Later", "components": [{"type": "PoolInitializer", "configuration": "pools.json",
                                         "initializeOnAwake": false}]},
      {"name": "Empty", "components": [{"type": "PoolInitializer"}]}]})");
  std::vector<std::string> errors;
  ASSERT_TRUE(eng::LoadSceneAsset(*engine, "scene.json", -1, &errors));
  // The message is evaluated only when the check fails, and then the list has a first entry.
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(manager->FindNamedPool("Coins"));
  EXPECT_EQ(manager->FindNamedPool("Coins")->TotalCount(), 3);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 0);  // the empty one is skipped silently on creation

  // The same missing configuration that passes quietly at creation is reported when the pools are
  // asked for explicitly.
  auto* empty = engine->FindObjectByName("Empty")->GetComponent<PoolInitializer>();
  empty->InitializePools();
  EXPECT_TRUE(log->Contains("Pool Configuration is not assigned!"));
  auto* later = engine->FindObjectByName("Later")->GetComponent<PoolInitializer>();
  // Cleared so that the message below can only come from this call, which shows that the
  // initializer does run on request and meets the pool built at load.
  log->Clear();
  later->InitializePools();
  EXPECT_TRUE(log->Contains("Pool with name Coins already exists"));
}

}  // namespace
