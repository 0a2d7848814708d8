#pragma once
// An engine with the tween system and a silent sound module, for the trigger actions that
// work sound sources, cameras, materials and reflected members.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/backend.h"
#include "engine/audio/clip.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

namespace media_test {

using namespace TriggerSystem;

class MediaTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tweens = &engine->AddModule(std::make_unique<eng::TweenSystem>());
    auto backend = std::make_unique<eng::NullAudioBackend>();
    sound = backend.get();
    engine->AddModule(std::make_unique<eng::AudioModule>(std::move(backend)));
  }
  // A mono clip of `seconds` at 1 kHz.
  static std::shared_ptr<eng::AudioClip> Clip(const std::string& name, float seconds = 10) {
    return eng::AudioClip::FromSamples(name, 1, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.25f));
  }
  static void Fire(TriggerableBase& a) {
    TriggerEventData data;
    a.OnTriggered(data);
  }
  // Frames of `dt` seconds until `seconds` have passed.
  void Run(float seconds, float dt = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine->Step(dt);
  }
  static void ExpectNear(glm::vec3 got, glm::vec3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
  }

  eng::TweenSystem* tweens = nullptr;
  eng::NullAudioBackend* sound = nullptr;
};

}  // namespace media_test
