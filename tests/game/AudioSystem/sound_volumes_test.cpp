// The sound manager's volume model, stored volumes, mixer parameters and fades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/format.h"
#include "engine/data/store.h"
#include "sound_manager_helpers.h"

using namespace eng;
using GameAudio::SoundManager;
using sound_test::SoundJson;

namespace {

// The level in decibels is 20 x log10(volume), which runs to minus infinity at volume 0.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Each name serves twice: as a key in the store and as a parameter name in m.json.
const char* const kKeys[] = {"MasterVolume", "MusicVolume", "SFXVolume", "UIVolume", "AmbientVolume"};

// Checks one volume change in up to three places: the source level (Vol), the mixer parameter
// (Param) and the saved value (Stored). With the mixer loaded, a user volume acts on both the
// source and the parameter, so neither reading stands for the other. Time moves only through
// Frames, at 1/60 s a frame by default, and the expected fade levels are counted from that.
class VolumeTest : public sound_test::SoundManagerTest {
 protected:
  // One sound per list; the music one at 0.8 in a category trimmed to 0.5.
  SoundManager* LoadFour(const std::string& extra = "") {
    // With all user volumes at 1 the sources start at 0.8 x 0.5 = 0.4 for Song, 1 for Jump and
    // Click, and 0.5 for Wind. Later expectations build on these.
    return Load("\"audioMixer\": \"m.json\", " +
                Category("musicCategory", SoundJson("Song", "s/long.wav", "\"volume\": 0.8, \"loop\": true"),
                         "\"categoryVolume\": 0.5") +
                ", " + Category("sfxCategory", SoundJson("Jump", "s/long.wav")) + ", " +
                Category("uiCategory", SoundJson("Click", "s/long.wav")) + ", " +
                Category("ambientCategory", SoundJson("Wind", "s/long.wav", "\"volume\": 0.5")) +
                (extra.empty() ? "" : ", " + extra));
  }
  float Param(SoundManager* sm, const char* name) {
    // A start value far from any expected level, so a failed read cannot pass for a real one.
    float v = 12345;
    EXPECT_TRUE(sm->Mixer()->GetFloat(name, v)) << name;
    return v;
  }
  // The name must belong to a registered sound, because SourceOf returns null for others.
  float Vol(SoundManager* sm, const char* sound) { return SourceOf(sm, sound)->volume(); }
  // Reads the store as the next start of the game would.
  std::unique_ptr<KeyValueStore> Stored() { return std::make_unique<KeyValueStore>(data.str()); }
};

TEST_F(VolumeTest, FirstStartWithAnEmptyStoreSetsEverythingToFullAndStoresIt) {
  auto* sm = LoadFour();
  ASSERT_TRUE(sm);
  for (float v : {sm->MasterVolume(), sm->MusicVolume(), sm->SFXVolume(), sm->UIVolume(), sm->AmbientVolume()})
    EXPECT_EQ(v, 1);
  // Volume 1 is 0 dB, since log10(1) = 0.
  for (const char* k : kKeys) EXPECT_EQ(Param(sm, k), 0) << k;
  auto stored = Stored();
  for (const char* k : kKeys) {
    EXPECT_TRUE(stored->HasKey(k)) << k;
    // The fallback of -1 lies outside the volume range, so a missing key cannot look like a stored
    // volume.
    EXPECT_EQ(stored->GetFloat(k, -1), 1) << k;
  }
  EXPECT_NEAR(Vol(sm, "Song"), 0.4f, 1e-6);  // 1 x 0.5 x 1 x 0.8
  EXPECT_NEAR(Vol(sm, "Wind"), 0.5f, 1e-6);
}

TEST_F(VolumeTest, SettersClampStoreAndWriteDecibels) {
  auto* sm = LoadFour();
  struct Case {
    void (SoundManager::*set)(float);
    float (SoundManager::*get)() const;
    const char* key;
    float in, stored, db;
  } cases[] = {
      {&SoundManager::SetMusicVolume, &SoundManager::MusicVolume, "MusicVolume", 1.5f, 1, 0},
      {&SoundManager::SetMusicVolume, &SoundManager::MusicVolume, "MusicVolume", -2, 0, -kInf},
      {&SoundManager::SetSFXVolume, &SoundManager::SFXVolume, "SFXVolume", 0.5f, 0.5f, -6.0206f},
      {&SoundManager::SetSFXVolume, &SoundManager::SFXVolume, "SFXVolume", 1, 1, 0},
      {&SoundManager::SetUIVolume, &SoundManager::UIVolume, "UIVolume", 0.1f, 0.1f, -20},
      {&SoundManager::SetAmbientVolume, &SoundManager::AmbientVolume, "AmbientVolume", std::nanf(""), 0, -kInf},
      {&SoundManager::SetMasterVolume, &SoundManager::MasterVolume, "MasterVolume", 0.25f, 0.25f, -12.0412f},
  };
  // The cases run in order on one manager and their effects add up, so the checks after the loop
  // expect the last value set for each key.
  for (auto& c : cases) {
    (sm->*c.set)(c.in);
    EXPECT_EQ((sm->*c.get)(), c.stored) << c.key << " " << c.in;
    // Stored() opens the store folder anew, so this passes only if the setter saved at once and
    // did not just change memory.
    EXPECT_EQ(Stored()->GetFloat(c.key, -1), c.stored) << c.key << " " << c.in;
    // The difference of two infinities is NaN, so minus infinity is compared for equality. Finite
    // levels get a tolerance because the table rounds them.
    if (std::isinf(c.db)) EXPECT_EQ(Param(sm, c.key), c.db) << c.key;
    else EXPECT_NEAR(Param(sm, c.key), c.db, 1e-3) << c.key << " " << c.in;
  }
  // Every setter rewrote all five keys with the current values.
  auto stored = Stored();
  // The setters that ran after the music cases wrote this key again but had to keep its 0.
  EXPECT_EQ(stored->GetFloat("MusicVolume", -1), 0);
  EXPECT_EQ(stored->GetFloat("SFXVolume", -1), 1);
  EXPECT_EQ(stored->GetFloat("UIVolume", -1), 0.1f);
}

TEST_F(VolumeTest, SourceLevelsFollowTheTableAndSettersRefreshOnlyTheirCategories) {
  auto* sm = LoadFour();
  sm->SetMusicVolume(0.5f);
  EXPECT_NEAR(Vol(sm, "Song"), 0.2f, 1e-6);  // 0.8 x 0.5 x 0.5 x 1
  sm->SetMasterVolume(0.5f);
  // 0.8 x 0.5 category x 0.5 music x 0.5 master = 0.1. The three sounds below have no trim and
  // user volume 1, so they are simply halved.
  EXPECT_NEAR(Vol(sm, "Song"), 0.1f, 1e-6);
  EXPECT_NEAR(Vol(sm, "Jump"), 0.5f, 1e-6);
  EXPECT_NEAR(Vol(sm, "Click"), 0.5f, 1e-6);
  EXPECT_NEAR(Vol(sm, "Wind"), 0.25f, 1e-6);

  // Knock every source down by hand, then see which setter restores which.
  sm->FadeOut("Song", 0);
  sm->FadeOut("Jump", 0);
  sm->FadeOut("Click", 0);
  sm->FadeOut("Wind", 0);
  // 1 is already the current UI volume, so the refresh happens even when the value does not
  // change. Click returns to 1 x 0.5 master = 0.5 and the others stay at 0.
  sm->SetUIVolume(1);
  EXPECT_NEAR(Vol(sm, "Click"), 0.5f, 1e-6);
  EXPECT_EQ(Vol(sm, "Song"), 0);
  EXPECT_EQ(Vol(sm, "Jump"), 0);
  EXPECT_EQ(Vol(sm, "Wind"), 0);
  sm->SetSFXVolume(0.5f);
  EXPECT_NEAR(Vol(sm, "Jump"), 0.25f, 1e-6);
  EXPECT_EQ(Vol(sm, "Wind"), 0);
  // The master volume is part of every level, so this setter brings back Song and Wind too, whose
  // own setters were not called after the fades.
  sm->SetMasterVolume(1);
  EXPECT_NEAR(Vol(sm, "Song"), 0.2f, 1e-6);
  EXPECT_NEAR(Vol(sm, "Wind"), 0.5f, 1e-6);
}

TEST_F(VolumeTest, StoredVolumesAreReadAndAppliedAtTheNextStart) {
  auto* sm = LoadFour();
  sm->SetSFXVolume(0.25f);
  sm->SetMusicVolume(0.5f);
  // The new engine works over the same store folder, so what follows can come only from the saved
  // values.
  Restart();
  sm = LoadFour();
  EXPECT_EQ(sm->SFXVolume(), 0.25f);
  EXPECT_EQ(sm->MusicVolume(), 0.5f);
  EXPECT_NEAR(Vol(sm, "Jump"), 0.25f, 1e-6);
  EXPECT_NEAR(Param(sm, "SFXVolume"), -12.0412f, 1e-3);
  EXPECT_NEAR(Param(sm, "MusicVolume"), -6.0206f, 1e-3);
  // The master volume was not changed before the restart, so it comes back at full, 0 dB.
  EXPECT_EQ(Param(sm, "MasterVolume"), 0);
}

TEST_F(VolumeTest, StoredValuesOutOfRangeAreClampedOnLoadAndStoredClamped) {
  {
    // The values are saved before Restart so that the new engine starts with them in its store.
    KeyValueStore pre(data.str());
    pre.SetFloat("MasterVolume", 4);
    pre.SetFloat("UIVolume", -0.5f);
    pre.SetString("SFXVolume", "loud");  // wrong type: the default
    pre.SetFloat("MusicVolume", 0.5f);
    pre.SetFloat("AmbientVolume", 1e30f);
    ASSERT_TRUE(pre.Save());
  }
  Restart();
  log->Clear();
  auto* sm = LoadFour();
  // One warning for each stored value outside 0..1, naming the key and the value.
  int warned = 0;
  // rfind with position 0 matches only at the start of the line, and each match adds 1 to the
  // count.
  for (const auto& l : log->lines()) warned += l.text.rfind("SoundManager: stored ", 0) == 0;
  // The three are 4, -0.5 and 1e30. The in-range 0.5 and the string under "SFXVolume" do not
  // count; the string gives the default of 1.
  EXPECT_EQ(warned, 3);
  EXPECT_TRUE(log->Contains("SoundManager: stored \"MasterVolume\" 4 is outside 0..1; using 1"));
  EXPECT_TRUE(log->Contains("SoundManager: stored \"UIVolume\" -0.5 is outside 0..1; using 0"));
  // The expected text goes through Format as well, so the test does not depend on how 1e30 is
  // written out.
  EXPECT_TRUE(log->Contains(eng::Format("SoundManager: stored \"AmbientVolume\" {0} is outside 0..1; using 1", 1e30f)));
  EXPECT_EQ(sm->AmbientVolume(), 1);
  EXPECT_EQ(sm->MusicVolume(), 0.5f);
  EXPECT_EQ(sm->MasterVolume(), 1);
  EXPECT_EQ(sm->UIVolume(), 0);
  EXPECT_EQ(sm->SFXVolume(), 1);
  auto stored = Stored();
  // The corrected values are written back during startup, before any setter is called, so the next
  // start finds them in range.
  EXPECT_EQ(stored->GetFloat("MasterVolume", -1), 1);
  EXPECT_EQ(stored->GetFloat("UIVolume", -1), 0);
  EXPECT_EQ(stored->GetFloat("SFXVolume", -1), 1);
}

TEST_F(VolumeTest, APlayOnAwakeSoundStartsAndGetsItsStoredLevelInTheCreationStep) {
  {
    KeyValueStore pre(data.str());
    pre.SetFloat("AmbientVolume", 0.5f);
    ASSERT_TRUE(pre.Save());
  }
  Restart();
  auto* sm = Load(Category("ambientCategory", SoundJson("Wind", "s/long.wav", "\"playOnAwake\": true, \"loop\": true")));
  // No frame has run since Load, so both the start and the stored level must have been applied
  // while the scene was being created.
  EXPECT_TRUE(sm->IsPlaying("Wind"));
  EXPECT_NEAR(Vol(sm, "Wind"), 0.5f, 1e-6);
}

// A source takes its user volume by the category's name, and "Effects" matches none, so the factor
// is 1. One-shots and fade-ins go by the list, which is still sfx.
TEST_F(VolumeTest, ARenamedCategoryIgnoresItsUserVolumeButItsListStillCountsForOneShots) {
  auto* sm = Load(Category("sfxCategory", SoundJson("Boom", "s/half.wav", "\"volume\": 0.8"),
                           "\"categoryName\": \"Effects\", \"categoryVolume\": 0.25"));
  sm->SetSFXVolume(0.5f);
  // 1 x 0.25 x 1 x 0.8 = 0.2; had the SFX volume of 0.5 counted, it would be 0.1.
  EXPECT_NEAR(Vol(sm, "Boom"), 0.2f, 1e-6);  // master x categoryVolume x 1 x volume
  sm->PlayAtPosition("Boom", {0, 0, 0});
  Object* temp = engine->FindObjectByName("One shot audio");
  ASSERT_TRUE(temp);
  EXPECT_NEAR(temp->GetComponent<AudioSource>()->volume(), 0.4f, 1e-6);  // volume x sfxVolume x master
  sm->FadeIn("Boom", 0);
  // A fade-in aims at the one-shot level, 0.8 x 0.5 x 1 = 0.4, which here is twice the level the
  // setter gave.
  EXPECT_NEAR(Vol(sm, "Boom"), 0.4f, 1e-6);
}

// ---------------------------------------------------------------- fades

TEST_F(VolumeTest, FadeInRestartsFromSilenceAndRampsToTheOneShotLevel) {
  auto* sm = LoadFour();
  sm->SetMusicVolume(0.5f);
  AudioSource* song = SourceOf(sm, "Song");
  sm->Play("Song");
  // Moves the play position away from 0, so that the time check below proves a restart.
  Frames(10);
  sm->FadeIn("Song", 1);  // the first step runs in the call, with this frame's step
  EXPECT_EQ(song->time(), 0);
  EXPECT_NEAR(song->volume(), 0.4f * (1 / 60.f), 1e-5);
  Frames(10);
  const float v10 = song->volume();
  Frames(10);
  EXPECT_NEAR(song->volume() - v10, 0.4f * 10 / 60, 1e-5);  // a straight line over game time
  // The step inside the call and 20 frames make 21 of 60 steps, or 0.35 of the way. The tolerance
  // of 0.4 / 30 allows for two steps.
  EXPECT_NEAR(song->volume(), 0.4f * 0.35f, 0.4f / 30);
  // This brings the total to 61 steps, just past the end of the one-second fade.
  Frames(40);
  EXPECT_NEAR(song->volume(), 0.4f, 1e-6);  // 0.8 x 0.5 x 1, without the category trim
  EXPECT_TRUE(song->isPlaying());
  // It stays at the fade's level until a setter refreshes its category.
  sm->SetSFXVolume(1);
  EXPECT_NEAR(song->volume(), 0.4f, 1e-6);
  // Setting the same value again refreshes the source, and the category trim returns: 0.8 x 0.5 x
  // 0.5 = 0.2.
  sm->SetMusicVolume(0.5f);
  EXPECT_NEAR(song->volume(), 0.2f, 1e-6);
}

TEST_F(VolumeTest, FadeOutEndsSilentAndStoppedAndLaterPlaysStaySilent) {
  auto* sm = LoadFour();
  AudioSource* jump = SourceOf(sm, "Jump");
  sm->Play("Jump");
  sm->FadeOut("Jump", 0.5f);
  float last = jump->volume();
  // The fade takes 30 frames. After 28, even with a first step inside the call, it has not ended,
  // so the sound must still be playing.
  for (int i = 0; i < 28; ++i) {
    Frames(1);
    EXPECT_LE(jump->volume(), last);
    last = jump->volume();
  }
  EXPECT_TRUE(sm->IsPlaying("Jump"));
  Frames(5);
  EXPECT_EQ(jump->volume(), 0);
  EXPECT_FALSE(sm->IsPlaying("Jump"));
  // Play restarts the clip but leaves the source level alone, so the 0 left by the fade remains.
  sm->Play("Jump");
  EXPECT_TRUE(sm->IsPlaying("Jump"));
  EXPECT_EQ(jump->volume(), 0);  // silent until a setter or a fade-in raises it
  sm->SetSFXVolume(1);
  EXPECT_EQ(jump->volume(), 1);
}

// No frame runs in this test, so both fades must reach their end level, and the second must stop
// the source, before returning.
TEST_F(VolumeTest, ZeroLengthFadesFinishInsideTheCall) {
  auto* sm = LoadFour();
  sm->SetMusicVolume(0.5f);
  sm->FadeIn("Song", 0);
  EXPECT_TRUE(sm->IsPlaying("Song"));
  EXPECT_NEAR(Vol(sm, "Song"), 0.4f, 1e-6);
  sm->FadeOut("Song", 0);
  EXPECT_FALSE(sm->IsPlaying("Song"));
  EXPECT_EQ(Vol(sm, "Song"), 0);
}

TEST_F(VolumeTest, AFadeInDuringAFadeOutStopsItWhereItStandsAndStartsOverFromSilence) {
  auto* sm = LoadFour();
  sm->Play("Jump");
  sm->FadeOut("Jump", 1);
  Frames(30);
  // 30 of 60 frames give about half; the tolerance of 0.02 covers one step of 1/60.
  EXPECT_NEAR(Vol(sm, "Jump"), 0.5f, 0.02f);
  sm->FadeIn("Jump", 1);
  // Only the first step of the new fade, about 0.017, may be heard. Carrying on from the old level
  // would give about 0.5.
  EXPECT_LT(Vol(sm, "Jump"), 0.02f);
  EXPECT_EQ(SourceOf(sm, "Jump")->time(), 0);
  // Long enough for the new fade to finish and for the rest of the old one to run out. A fade-out
  // still active would have ended in silence and a stopped source.
  Frames(90);
  EXPECT_NEAR(Vol(sm, "Jump"), 1, 1e-6);  // the fade-out did not come back
  EXPECT_TRUE(sm->IsPlaying("Jump"));
}

// With the same name on both sides the two fades compete for one source, and the fade-in has to
// win.
TEST_F(VolumeTest, CrossFadeOfOneNameEndsInAFadeIn) {
  auto* sm = LoadFour();
  sm->CrossFade("Jump", "Jump", 0.5f);
  Frames(60);
  EXPECT_TRUE(sm->IsPlaying("Jump"));
  EXPECT_NEAR(Vol(sm, "Jump"), 1, 1e-6);
  // Two names: one down and stopped, the other up.
  sm->Play("Click");
  sm->CrossFade("Click", "Jump", 0.5f);
  Frames(60);
  EXPECT_FALSE(sm->IsPlaying("Click"));
  EXPECT_TRUE(sm->IsPlaying("Jump"));
}

TEST_F(VolumeTest, ANegativeDurationMeansTheDefaultAndFadesStopWithGameTime) {
  auto* sm = LoadFour("\"defaultFadeDuration\": 2");
  sm->Play("Song");  // a loop at 0.4
  // No duration is passed, so the fade takes the 2 seconds configured above, or 120 frames.
  sm->FadeOut("Song");
  Frames(60);
  EXPECT_NEAR(Vol(sm, "Song"), 0.2f, 0.4f / 60);  // one second of two
  // At time scale 0 frames still run but game time stands still, so the level must hold exactly.
  engine->time().SetTimeScale(0);
  const float held = Vol(sm, "Song");
  Frames(120);
  EXPECT_EQ(Vol(sm, "Song"), held);
  engine->time().SetTimeScale(1);
  // 60 + 55 = 115 of 120 frames, so the fade is not over yet. The next ten take it past the end,
  // which shows that the frozen frames did not count.
  Frames(55);
  EXPECT_TRUE(sm->IsPlaying("Song"));
  Frames(10);
  EXPECT_FALSE(sm->IsPlaying("Song"));
  EXPECT_EQ(Vol(sm, "Song"), 0);
}

}  // namespace
