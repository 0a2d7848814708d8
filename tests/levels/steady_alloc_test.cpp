// A level in play allocates nothing from the heap: the first level played headless by its
// recorded script from the main menu, every frame that begins and ends in play. The first half
// second of play is left out (the character's body joins the physics world again when the
// assembly ends), and so is the frame of the win, which takes it out again; building a level
// allocates and is not counted.
#include <gtest/gtest.h>

#include "GameManager/GameManager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "level_play.h"

#include "support/counting_new.h"

using namespace eng;

namespace {

class SteadyPlayTest : public level_play::GameSceneTest {};

TEST_F(SteadyPlayTest, TheFirstLevelInPlayAllocatesNothingPerFrame) {
  AppOptions options;
  options.headless = true;
  options.network = "Online";
  GameManager* gm = LoadGameScene(options);
  ASSERT_TRUE(gm);
  Input* input = engine->GetModule<Input>();
  ASSERT_TRUE(input);
  input->LoadScript(level_play::ReadScript({0, 0}), "chapter0_level0");

  constexpr int kSettle = 30;  // frames of play left out
  int playing = 0, counted = 0;
  long long allocations = 0;
  for (int frame = 0; frame < 40 * 60 && gm->CurrentState() != GameState::Win; ++frame) {
    playing = gm->CurrentState() == GameState::Playing ? playing + 1 : 0;
    const bool count = playing > kSettle;
    g_allocations = 0;
    g_counting = count;
    engine->Step(1.f / 60);
    g_counting = false;
    if (!count || gm->CurrentState() != GameState::Playing) continue;
    ++counted;
    allocations += g_allocations.load();
  }
  ASSERT_EQ(gm->CurrentState(), GameState::Win) << "the script did not win the level";
  EXPECT_GT(counted, 5 * 60);
  EXPECT_EQ(allocations, 0) << "over " << counted << " frames of play";
}

}  // namespace
