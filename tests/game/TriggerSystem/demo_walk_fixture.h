#pragma once
// A demo scene in the game's own engine (headless, seeded), and its player walked through it in
// frames of 1/60 s.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "support/fixture.h"

namespace testing_support {

class DemoWalkTest : public EngineTest {
 protected:
  // Makes the engine, loads `scene` and finds its "Player".
  void LoadDemo(const char* scene, unsigned long long seed) {
    eng::AppOptions options;
    options.headless = true;
    options.seed = seed;
    MakeGameEngine(options);
    ASSERT_TRUE(engine->LoadSceneFileNow(scene));
    player = engine->FindObjectByName("Player");
    ASSERT_TRUE(player);
  }
  eng::Transform& At(const char* path) {
    eng::Object* o = engine->FindObjectByPath(path);
    EXPECT_TRUE(o) << path;
    return o->transform();
  }
  // Frames until the player has passed z (30 s at the most); `each` runs after every frame.
  template <class F>
  void WalkTo(float z, F&& each) {
    for (float t = 0; player->transform().position().z < z && t < 30; t += 1.f / 60) {
      engine->Step(1.f / 60);
      each();
    }
    ASSERT_GE(player->transform().position().z, z);
  }
  void WalkTo(float z) {
    WalkTo(z, [] {});
  }
  template <class F>
  void Wait(float seconds, F&& each) {
    for (float t = 0; t < seconds; t += 1.f / 60) {
      engine->Step(1.f / 60);
      each();
    }
  }
  void Wait(float seconds) {
    Wait(seconds, [] {});
  }

  eng::Object* player = nullptr;
};

}  // namespace testing_support
