// What a player hears from the sound manager, rendered through OpenAL's loopback device.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/openal_backend.h"
#include "engine/data/store.h"
#include "sound_manager_helpers.h"

using namespace eng;
using GameAudio::SoundManager;
using sound_test::SoundJson;

namespace {

class LevelsTest : public sound_test::SoundManagerTest {
 protected:
  void AddAudio() override {
    std::string error;
    auto b = OpenAlBackend::OpenLoopback(error);
    if (!b) {
      backend = nullptr;
      return;
    }
    backend = b.get();
    engine->AddModule(std::make_unique<AudioModule>(std::move(b)));
  }
  void SetUp() override {
    SoundManagerTest::SetUp();
    if (!backend) GTEST_SKIP() << "no OpenAL loopback device";
  }
  // Root-mean-square level over the second half of `seconds` of play, both channels.
  double Listen(float seconds = 0.4f) {
    backend->TakeCaptured();
    Frames(static_cast<int>(std::lround(seconds * 50)), 0.02f);
    auto lr = backend->TakeCaptured();
    double sum = 0;
    size_t from = lr.size() / 2;
    for (size_t i = from; i < lr.size(); ++i) sum += double(lr[i]) * lr[i];
    return lr.size() > from ? std::sqrt(sum / double(lr.size() - from)) : 0;
  }
  // A manager with one looping music sound at volume 0.8 and one effect, optionally on the mixer.
  SoundManager* LoadSong(float categoryVolume, bool mixer, const std::string& more = "") {
    std::string group = mixer ? ", \"categoryMixerGroup\": \"m.json#Music\"" : "";
    std::string sfxGroup = mixer ? ", \"categoryMixerGroup\": \"m.json#SFX\"" : "";
    return Load(std::string(mixer ? "\"audioMixer\": \"m.json\", " : "") +
                    Category("musicCategory", SoundJson("Song", "s/long.wav", "\"volume\": 0.8, \"loop\": true"),
                             "\"categoryVolume\": " + std::to_string(categoryVolume) + group) +
                    ", " + Category("sfxCategory", SoundJson("Jump", "s/long.wav", "\"loop\": true"), "\"categoryVolume\": 1" + sfxGroup),
                more);
  }
  OpenAlBackend* backend = nullptr;
};

TEST_F(LevelsTest, LoudnessFollowsTheVolumeTable) {
  auto* sm = LoadSong(1, false);
  sm->Play("Song");
  const double full = Listen();  // master 1, category 1, music 1, sound 0.8
  ASSERT_GT(full, 0.05);
  struct Case {
    float categoryVolume, music, master;
    double share;
  } cases[] = {{0.5f, 0.5f, 1, 0.25}, {0.5f, 0.5f, 0.5f, 0.125}, {1, 0.2f, 1, 0.2}, {1, 1, 0, 0}, {0.5f, 0, 1, 0}};
  for (auto c : cases) {
    Restart();
    sm = LoadSong(c.categoryVolume, false);
    sm->SetMusicVolume(c.music);
    sm->SetMasterVolume(c.master);
    sm->Play("Song");
    double level = Listen() / full;
    if (c.share == 0) EXPECT_LT(level, 1e-6) << c.categoryVolume << " " << c.music << " " << c.master;
    else EXPECT_NEAR(level, c.share, 0.01 * c.share) << c.categoryVolume << " " << c.music << " " << c.master;
  }
}

TEST_F(LevelsTest, WithTheMixerAUserVolumeActsTwice) {
  auto* sm = LoadSong(1, true);
  sm->Play("Song");
  const double full = Listen();
  sm->SetMusicVolume(0.5f);  // 0.5 on the source and -6 dB on the Music group
  EXPECT_NEAR(Listen() / full, 0.25, 0.0025);
  sm->SetMusicVolume(0);  // -inf dB: silence
  EXPECT_LT(Listen(), 1e-6);
}

TEST_F(LevelsTest, SwitchedOffEffectsStaySilentWhateverTheVolumeSettersDoLater) {
  {
    KeyValueStore pre(data.str());
    pre.SetInt("SFXEnabled", 0);
    ASSERT_TRUE(pre.Save());
  }
  Restart();
  auto* sm = LoadSong(1, true, R"({"name": "GameManager", "components": [{"type": "GameManager",
      "audioMixer": "m.json", "musicVolumeParam": "MusicSwitch", "sfxVolumeParam": "SFXSwitch"}]})");
  Frames(1);  // the game manager applies the stored switches on its first frame
  sm->Play("Song");
  const double song = Listen();
  ASSERT_GT(song, 0.05);
  sm->Play("Jump");  // the same tone: were it heard, the level would double
  EXPECT_NEAR(Listen() / song, 1, 0.01);
  sm->StopAllSounds();
  sm->Play("Jump");
  EXPECT_LT(Listen(), 1e-6);
  sm->SetSFXVolume(1);
  sm->SetMasterVolume(1);
  EXPECT_LT(Listen(), 1e-6);
  EXPECT_TRUE(sm->IsPlaying("Jump"));  // silent, not stopped
  sm->Play("Song");
  EXPECT_GT(Listen(), 0.05);  // the music switch is on
}

TEST_F(LevelsTest, FadeOutEndsInSilenceAndAStoppedSource) {
  auto* sm = LoadSong(1, false);
  sm->Play("Song");
  const double full = Listen();
  sm->FadeOut("Song", 0.6f);
  double a = Listen(0.2f), b = Listen(0.2f);
  EXPECT_LT(a, full);
  EXPECT_LT(b, a);
  EXPECT_LT(Listen(0.4f), 1e-6);
  EXPECT_FALSE(sm->IsPlaying("Song"));
  EXPECT_EQ(SourceOf(sm, "Song")->volume(), 0);
}

}  // namespace
