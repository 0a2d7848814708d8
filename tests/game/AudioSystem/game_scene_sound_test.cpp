// The game scene's sound: the registered sounds, their clips, and the switches on the mixer.
#include <gtest/gtest.h>

#include "AudioSystem/SoundManager.h"
#include "engine/app/app.h"
#include "engine/audio/audio_module.h"
#include "engine/data/store.h"
#include "game/Registration.h"
#include "support/fixture.h"

using namespace eng;
using GameAudio::SoundManager;

namespace {

class GameSceneSound : public testing_support::EngineTest {
 protected:
  void Start(int sfxEnabled = 1, int musicEnabled = 1) {
    {
      KeyValueStore pre(data.str());
      pre.SetInt("SFXEnabled", sfxEnabled);
      pre.SetInt("MusicEnabled", musicEnabled);
      ASSERT_TRUE(pre.Save());
    }
    AppOptions options;
    options.headless = true;
    MakeGameEngine(options);
    ASSERT_TRUE(engine->LoadSceneFileNow("scenes/game.json"));
    Frames(1);  // the game manager's first frame applies the switches
    sm = SoundManager::Instance();
    ASSERT_TRUE(sm);
  }
  // Log lines about sound (anything else in the scene is not this test's business).
  int SoundProblems() const {
    int n = 0;
    for (auto& l : log->lines())
      if (l.level != LogLevel::Info &&
          (l.text.find("ound") != std::string::npos || l.text.find(".wav") != std::string::npos ||
           l.text.find("ixer") != std::string::npos))
        ++n;
    return n;
  }
  SoundManager* sm = nullptr;
};

TEST_F(GameSceneSound, EveryNamedSoundIsRegisteredWithAPlayableClip) {
  Start();
  EXPECT_EQ(SoundProblems(), 0);
  ASSERT_TRUE(engine->GetModule<AudioModule>());
  EXPECT_EQ(engine->GetModule<AudioModule>()->backend().name(), "null");
  for (const char* name : {"Walk", "Jump", "HorizontalButton", "Fail", "DoorOpen", "ButtonClick", "ScreenOpen",
                           "ScreenClose", "TrapSlide", "TrapSpin", "TrapShake", "TrapFall", "TrapAppear", "MenuMusic",
                           "GameMusic", "Wind"}) {
    const GameAudio::Sound* s = sm->Find(name);
    ASSERT_TRUE(s) << name;
    ASSERT_TRUE(s->clip) << name;
    EXPECT_TRUE(s->clip->ok()) << name << ": " << s->clip->error();
    EXPECT_GT(sm->GetSoundLength(name), 0.02f) << name;
    ASSERT_TRUE(s->source) << name;
    EXPECT_TRUE(s->source->output()) << name << " has no mixer group";
  }
  EXPECT_TRUE(sm->Find("Walk")->loop);
  EXPECT_TRUE(sm->IsPlaying("MenuMusic"));
  EXPECT_TRUE(sm->IsPlaying("Wind"));
  sm->Play("Jump");
  EXPECT_TRUE(sm->IsPlaying("Jump"));
}

TEST_F(GameSceneSound, TheSwitchesHaveTheirOwnParametersOnTheGroupsTheVolumesDrive) {
  Start(/*sfxEnabled=*/0, /*musicEnabled=*/1);
  ASSERT_TRUE(sm->Mixer());
  const AudioMixer& mixer = *sm->Mixer();
  const MixerGroupRef& sfx = sm->Find("Jump")->source->output();
  const MixerGroupRef& music = sm->Find("MenuMusic")->source->output();
  EXPECT_EQ(sfx.mixer.get(), &mixer);  // one mixer for the manager, the game manager and the sources
  float db = 1;
  ASSERT_TRUE(mixer.GetFloat("SFXSwitch", db));
  EXPECT_EQ(db, -80);
  ASSERT_TRUE(mixer.GetFloat("MusicSwitch", db));
  EXPECT_EQ(db, 0);
  EXPECT_EQ(sfx.Gain(), 0);
  EXPECT_EQ(music.Gain(), 1);
  // A volume setter later cannot switch the effects back on.
  sm->SetSFXVolume(1);
  sm->SetMasterVolume(1);
  EXPECT_EQ(sfx.Gain(), 0);
  EXPECT_NEAR(sm->Find("HorizontalButton")->source->currentParams().gain, 0, 1e-9);
  sm->SetMusicVolume(0.5f);
  EXPECT_NEAR(music.Gain(), 0.5f, 1e-4);
}

}  // namespace
