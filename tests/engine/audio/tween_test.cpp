// A source's volume as a tween target.
#include <gtest/gtest.h>

#include "audio_helpers.h"
#include "engine/audio/audio_tweens.h"

using namespace eng;

namespace {

class VolumeTweenTest : public audio_test::AudioTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->AddModule(std::make_unique<TweenSystem>());  // tweens update before the sound module
    AddAudio();
  }
};

TEST_F(VolumeTweenTest, FadesTheVolumeTheOutputHearsAndStopsWithTheSource) {
  Object& o = engine->CreateObject("S");
  auto* s = o.AddComponent<AudioSource>();
  s->SetClip(audio_test::Tone(5));
  s->SetLoop(true);
  s->SetVolume(0.8f);
  s->Play();
  bool done = false;
  FadeVolume(*s, 0.2f, 1).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  Frames(30);
  EXPECT_NEAR(s->volume(), 0.5f, 0.011f);
  EXPECT_NEAR(backend->Params(s->voice()).gain, s->volume(), 1e-6);  // already at the output
  Frames(40);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(s->volume(), 0.2f);

  // Past the ends of 0..1 the volume stays in range; a freed source ends the tween quietly.
  FadeVolume(*s, 3, 0.5f);
  Frames(40);
  EXPECT_EQ(s->volume(), 1);
  Tween down = FadeVolume(*s, 0, 1);
  Frames(5);
  engine->Destroy(&o);
  Frames(2);
  EXPECT_FALSE(down.IsActive());
  EXPECT_TRUE(log->lines().empty());
}

}  // namespace
