// The start-up warm-up's world and the scratch engine it runs in leave nothing behind.
#include <gtest/gtest.h>

#include "engine/core/handle.h"
#include "engine/data/store.h"
#include "engine/physics/physics_world.h"
#include "support/temp_dir.h"

namespace {

using namespace eng;

TEST(PhysicsWarmUpTest, LeavesNoEngineAndNoObjectBehind) {
  // If an engine were already running, WarmUp would take the path that does nothing and the checks
  // below would hold without testing it.
  ASSERT_EQ(Engine::TryGet(), nullptr);
  // LiveCount is static and so not tied to one engine; the test compares it with a count taken
  // beforehand, not with zero.
  const size_t live = HandleTable::LiveCount();
  PhysicsWorld::WarmUp();
  EXPECT_EQ(Engine::TryGet(), nullptr);
  EXPECT_EQ(HandleTable::LiveCount(), live);
}

TEST(PhysicsWarmUpTest, DoesNothingWhileTheProgramsEngineExists) {
  testing_support::TempDir data;
  EngineConfig cfg;
  cfg.dataDir = data.str();
  Engine engine(cfg);
  // Taken after the engine is built, so whatever handles it holds are part of the baseline.
  const size_t live = HandleTable::LiveCount();
  PhysicsWorld::WarmUp();
  EXPECT_EQ(Engine::TryGet(), &engine);
  EXPECT_EQ(HandleTable::LiveCount(), live);
}

TEST(PhysicsWarmUpTest, AScratchEnginesStoreNeitherReadsNorWritesTheDataFolder) {
  testing_support::TempDir data;
  const std::string text = "{\"version\": 1, \"ints\": {\"level\": 4}}\n";
  data.Write("prefs.json", text);
  {
    // The inner scope destroys this engine before the scratch one is made. It proves the file is
    // readable, so the missing key further down can only come from the scratch flag.
    EngineConfig plain;
    plain.dataDir = data.str();
    Engine engine(plain);
    ASSERT_EQ(engine.store().GetInt("level", -1), 4) << "the fixture's file must be one the store reads";
  }
  EngineConfig cfg;
  cfg.dataDir = data.str();
  cfg.scratch = true;
  Engine engine(cfg);
  EXPECT_FALSE(engine.store().HasKey("level"));
  engine.store().SetInt("level", 9);
  EXPECT_TRUE(engine.store().Save());
  EXPECT_EQ(engine.store().GetInt("level"), 9);
  EXPECT_EQ(data.Read("prefs.json"), text);
}

}  // namespace
