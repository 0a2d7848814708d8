// The loading scene: the splash grows linearly to full size and the game scene is requested
// after 1.5 s of game time.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/fixture.h"

using namespace eng;

namespace {

class LoadingScreenTest : public testing_support::EngineTest {
 protected:
  Object* LoadSplash(const char* scale) {
    WriteAsset("loading.json", std::string(R"({"objects": [{"id": 1, "name": "Splash", "scale": )") + scale +
                                   R"(}, {"name": "L", "components": [{"type": "LoadingScreen", "loadingScreen": 1}]}]})");
    WriteAsset("game.json", R"({"objects": [{"name": "GameRoot"}]})");
    engine->SetBuildScenes({"loading.json", "game.json"});
    engine->LoadSceneNow(0);
    return engine->FindObjectByName("Splash");
  }
};

TEST_F(LoadingScreenTest, PanelGrowsLinearlyAndGameSceneFollowsAfterOneAndAHalfSeconds) {
  Object* splash = LoadSplash("[0, 0, 0]");
  Ref<Object> ref(splash);
  Frames(45);  // 0.75 s
  EXPECT_NEAR(splash->transform().localScale().x, 0.5f, 1e-4f);
  Frames(45);  // 1.5 s of frames: full size, the loading scene is still there
  ASSERT_TRUE(ref);
  EXPECT_FALSE(engine->FindObjectByName("GameRoot"));
  EXPECT_NEAR(splash->transform().localScale().x, 1.f, 1e-5f);
  // The wait began in the first frame, so it ends in the next one; the load happens at its end.
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(engine->FindObjectByName("GameRoot"));
  EXPECT_EQ(engine->scenes().size(), 1u);
  EXPECT_EQ(engine->scenes()[0]->buildIndex(), 1);
}

TEST_F(LoadingScreenTest, FullSizePanelStaysFullSize) {
  Object* splash = LoadSplash("[1, 1, 1]");
  for (int i = 0; i < 80; ++i) {
    engine->Step(1.f / 60);
    ASSERT_EQ(splash->transform().localScale(), glm::vec3(1));
  }
}

TEST_F(LoadingScreenTest, OneLongFrameSetsFullScaleAtOnce) {
  Object* splash = LoadSplash("[0.2, 0.2, 0.2]");
  Ref<Object> ref(splash);
  engine->Step(2.f);
  // The first growth step already uses the long frame.
  EXPECT_EQ(splash->transform().localScale(), glm::vec3(1));
  EXPECT_EQ(engine->routineCount(), 2u);
  engine->Step(1.f / 60);  // the scale routine ends; the 1.5 s wait began with the long frame
  EXPECT_EQ(engine->routineCount(), 1u);
  ASSERT_TRUE(ref);
  engine->Step(1.5f);
  EXPECT_FALSE(ref);
}

}  // namespace
