// The start-up warm-up's tweens leave nothing behind.
#include <gtest/gtest.h>

#include "engine/core/handle.h"
#include "engine/tween/tween.h"
#include "support/temp_dir.h"

namespace {

using namespace eng;

// Checks that TweenSystem::WarmUp leaves no trace. Without an engine, none exists afterwards and
// the live handle count is unchanged; with one running, that engine and its tween module stay
// current and gain no tweens.
TEST(TweenWarmUpTest, LeavesNoEngineTweensOrObjectsBehind) {
  ASSERT_EQ(Engine::TryGet(), nullptr);
  const size_t live = HandleTable::LiveCount();
  TweenSystem::WarmUp();
  EXPECT_EQ(Engine::TryGet(), nullptr);
  EXPECT_EQ(TweenSystem::Current(), nullptr);
  EXPECT_EQ(HandleTable::LiveCount(), live);
}

TEST(TweenWarmUpTest, DoesNothingOnceTheProgramHasItsTweens) {
  testing_support::TempDir data;
  EngineConfig cfg;
  cfg.dataDir = data.str();
  Engine engine(cfg);
  TweenSystem& tweens = engine.AddModule(std::make_unique<TweenSystem>());
  TweenSystem::WarmUp();
  EXPECT_EQ(Engine::TryGet(), &engine);
  // Compared by address, so a replaced module would fail too.
  EXPECT_EQ(TweenSystem::Current(), &tweens);
  EXPECT_EQ(tweens.activeCount(), 0);
}

}  // namespace
