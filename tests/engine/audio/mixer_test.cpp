// The mixer: decibel rules, the group tree, parameters acting on groups, files and references.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_helpers.h"
#include "engine/audio/mixer.h"
#include "engine/audio/source.h"
#include "engine/data/loader.h"

using namespace eng;

namespace {

// Negative infinity is the decibel level of complete silence, and both the conversions and the
// parameters accept it.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MixerDecibels, LevelsBecomeGainsWithSilenceAtMinusEightyAndBelow) {
  // Gain is 10^(dB/20), so -20 gives 0.1 and -6.0206 gives a half. The curve is cut at both ends:
  // -79.9 still yields about 0.0001 while -80 yields exactly 0, and anything above 20 stays at 10.
  // NaN counts as silence.
  struct Case {
    float db, gain;
  } cases[] = {{0, 1},      {-6.0206f, 0.5f}, {-20, 0.1f}, {6.0206f, 2},    {-79.9f, 1.0116e-4f},
               {-80, 0},    {-80.5f, 0},      {-200, 0},   {-kInf, 0},      {std::nanf(""), 0},
               {20, 10},    {40, 10},         {kInf, 10}};
  // The tolerance is a thousandth of the expected gain, so the tiny value at -79.9 is checked as
  // strictly as the large ones. The added 1e-9 leaves almost no room where silence is expected.
  for (auto c : cases) EXPECT_NEAR(AudioMixer::DbToGain(c.db), c.gain, c.gain * 1e-3 + 1e-9) << c.db;
  EXPECT_FLOAT_EQ(AudioMixer::GainToDb(1), 0);
  EXPECT_NEAR(AudioMixer::GainToDb(0.5f), -6.0206f, 1e-4);
  // Zero, negative and NaN gains have no logarithm to use, so all three map to negative infinity.
  EXPECT_EQ(AudioMixer::GainToDb(0), -kInf);
  EXPECT_EQ(AudioMixer::GainToDb(-1), -kInf);
  EXPECT_EQ(AudioMixer::GainToDb(std::nanf("")), -kInf);
}

// Only Music names its parent. SFX, UI and Ambient leave it blank and still end up under the first
// group, as the gains in the next test show. The lists are filled by hand here, so OnValidate has
// to be called before the mixer is used.
AudioMixer FiveGroups() {
  AudioMixer m;
  m.groups = {{"Master", ""}, {"Music", "Master"}, {"SFX", ""}, {"UI", ""}, {"Ambient", ""}};
  m.parameters = {{"MasterVolume", 0, "Master"}, {"MusicVolume", 0, "Music"}, {"MusicSwitch", 0, "Music"},
                  {"SFXVolume", 0, "SFX"},       {"Loose", 0, ""}};
  m.OnValidate();
  return m;
}

TEST(MixerGroups, ChildrenHearTheirOwnLevelTimesEveryAncestor) {
  AudioMixer m = FiveGroups();
  const int master = m.FindGroup("Master"), music = m.FindGroup("Music"), sfx = m.FindGroup("SFX"),
            ui = m.FindGroup("UI");
  ASSERT_EQ(master, 0);
  EXPECT_EQ(m.FindGroup("music"), -1);  // names are exact
  EXPECT_FLOAT_EQ(m.GroupGain(sfx), 1);

  ASSERT_TRUE(m.SetFloat("SFXVolume", -6.0206f));
  ASSERT_TRUE(m.SetFloat("MasterVolume", -6.0206f));
  // SFX is at a half and so is Master above it, which gives 0.5 * 0.5 = 0.25. Music and UI have no
  // cut of their own and take only Master's half.
  EXPECT_NEAR(m.GroupGain(sfx), 0.25f, 1e-4);
  EXPECT_NEAR(m.GroupGain(music), 0.5f, 1e-4);
  EXPECT_NEAR(m.GroupGain(ui), 0.5f, 1e-4);
  EXPECT_NEAR(m.GroupGain(master), 0.5f, 1e-4);

  // Two parameters on one group add in decibels; either at -80 silences the group.
  ASSERT_TRUE(m.SetFloat("MusicVolume", -6.0206f));
  ASSERT_TRUE(m.SetFloat("MusicSwitch", -6.0206f));
  // GroupLevelDb covers the group's own parameters alone: -6.0206 twice is -12.041, a gain of
  // 0.25. GroupGain also takes in Master's half, hence 0.125 on the next line.
  EXPECT_NEAR(m.GroupLevelDb(music), -12.041f, 1e-3);
  EXPECT_NEAR(m.GroupGain(music), 0.125f, 1e-4);
  ASSERT_TRUE(m.SetFloat("MusicSwitch", -80));
  ASSERT_TRUE(m.SetFloat("MusicVolume", 20));  // a later volume cannot undo the switch
  // Adding the two values would give -60 dB, which is faint but audible. Silence must therefore be
  // decided for each parameter before the sum is made.
  EXPECT_EQ(m.GroupGain(music), 0);
  EXPECT_EQ(m.GroupLevelDb(music), -kInf);
  EXPECT_NEAR(m.GroupGain(sfx), 0.25f, 1e-4);

  ASSERT_TRUE(m.SetFloat("MasterVolume", -kInf));
  for (int g = 0; g < 5; ++g) EXPECT_EQ(m.GroupGain(g), 0) << g;

  // A parameter without a group is a stored value only.
  ASSERT_TRUE(m.SetFloat("MasterVolume", 0));
  ASSERT_TRUE(m.SetFloat("Loose", -80));
  // Master is back at 0 dB and SFX still holds its -6.0206, so a half shows that Loose, at -80,
  // touched nothing.
  EXPECT_NEAR(m.GroupGain(sfx), 0.5f, 1e-4);
  // Indices outside the list have no effect on level, so the -1 that FindGroup returns for an
  // unknown name gives full gain and not silence.
  EXPECT_FLOAT_EQ(m.GroupGain(-1), 1);
  EXPECT_FLOAT_EQ(m.GroupGain(99), 1);
}

TEST(MixerGroups, SetFloatRefusesUnknownNamesAndNaN) {
  AudioMixer m = FiveGroups();
  // The starting 5 is a marker: a failed GetFloat must leave the caller's variable as it was.
  float v = 5;
  EXPECT_FALSE(m.SetFloat("Nope", 0));
  EXPECT_FALSE(m.GetFloat("Nope", v));
  EXPECT_EQ(v, 5);
  EXPECT_FALSE(m.SetFloat("sfxvolume", 0));
  ASSERT_TRUE(m.SetFloat("SFXVolume", -12));
  // A refused NaN must also leave the stored value alone, so the read below still finds -12.
  // Negative infinity, by contrast, is a valid level and is stored as given.
  EXPECT_FALSE(m.SetFloat("SFXVolume", std::nanf("")));
  ASSERT_TRUE(m.GetFloat("SFXVolume", v));
  EXPECT_EQ(v, -12);
  ASSERT_TRUE(m.SetFloat("SFXVolume", -kInf));
  ASSERT_TRUE(m.GetFloat("SFXVolume", v));
  EXPECT_EQ(v, -kInf);
}

using MixerFile = testing_support::EngineTest;

TEST_F(MixerFile, TheGamesMixerHasMasterAndFourChildrenWithTheirParameters) {
  MakeEngine(1, testing_support::RepoAssets());
  auto m = engine->assets().Load<AudioMixer>("audio/main_mixer.json");
  ASSERT_TRUE(m);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  ASSERT_EQ(m->groups.size(), 5u);
  EXPECT_EQ(m->groups[0].name, "Master");
  for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume", "UIVolume", "AmbientVolume"}) {
    // Starting from 1 makes the 0 below proof that GetFloat wrote the value.
    float v = 1;
    EXPECT_TRUE(m->GetFloat(p, v)) << p;
    EXPECT_EQ(v, 0) << p;
  }
  // Each volume drives its own group.
  for (auto [param, group] : {std::pair{"MusicVolume", "Music"}, {"SFXVolume", "SFX"}, {"UIVolume", "UI"},
                              {"AmbientVolume", "Ambient"}}) {
    ASSERT_TRUE(m->SetFloat(param, -80));
    EXPECT_EQ(m->GroupGain(m->FindGroup(group)), 0) << param;
    for (const char* other : {"Music", "SFX", "UI", "Ambient"}) {
      if (std::string(other) != group) {
        EXPECT_EQ(m->GroupGain(m->FindGroup(other)), 1) << param << " " << other;
      }
    }
    // Put the level back before the next pass, because the other groups are expected at exactly 1
    // each time.
    ASSERT_TRUE(m->SetFloat(param, 0));
  }
}

TEST_F(MixerFile, ProblemsAreReportedWithTheMixerAndEntryAndFallBack) {
  // Four faults in one file: A names a parent that is declared only later, B appears twice, P
  // names a group that does not exist, and Q appears twice. The messages below number the entries
  // from zero.
  WriteAsset("m.json", R"({"type": "AudioMixer",
    "groups": [{"name": "Top"}, {"name": "A", "parent": "B"}, {"name": "B"}, {"name": "B"}],
    "parameters": [{"name": "P", "value": -6.0206, "group": "Nowhere"}, {"name": "Q", "value": -6.0206, "group": "A"},
                   {"name": "Q", "group": "B"}]})");
  // None of these faults stops the load; each is logged and the mixer is still handed out.
  auto m = engine->assets().Load<AudioMixer>("m.json");
  ASSERT_TRUE(m);
  EXPECT_TRUE(log->Contains("Audio mixer \"m\": group \"A\" (groups/1) has parent \"B\", which is not a group declared before it"));
  EXPECT_TRUE(log->Contains("Audio mixer \"m\": duplicate group \"B\" (groups/3)"));
  EXPECT_TRUE(log->Contains("Audio mixer \"m\": parameter \"P\" (parameters/0) names unknown group \"Nowhere\""));
  EXPECT_TRUE(log->Contains("Audio mixer \"m\": duplicate parameter \"Q\" (parameters/2)"));
  // A sits under the master instead; P acts on nothing.
  EXPECT_NEAR(m->GroupGain(m->FindGroup("A")), 0.5f, 1e-4);
  // P holds -6.0206, so Top would sit at a half if the parameter had been attached to the first
  // group as a fallback.
  EXPECT_FLOAT_EQ(m->GroupGain(m->FindGroup("Top")), 1);
}

TEST_F(MixerFile, AMixerWithoutGroupsGetsAMaster) {
  WriteAsset("plain.json", R"({"type": "AudioMixer", "parameters": [{"name": "X", "value": 0}]})");
  auto m = engine->assets().Load<AudioMixer>("plain.json");
  ASSERT_TRUE(m);
  // The parameter list alone is enough for a valid file; the missing root group is filled in
  // without an error being logged.
  ASSERT_EQ(m->groups.size(), 1u);
  EXPECT_EQ(m->groups[0].name, "Master");
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(MixerFile, SourcesNameTheirGroupAsMixerFileHashGroup) {
  WriteAsset("m.json", R"({"type": "AudioMixer", "groups": [{"name": "Master"}, {"name": "SFX"}],
                          "parameters": [{"name": "SFXVolume", "value": 0, "group": "SFX"}]})");
  // Good is followed by three different failures: a group the mixer lacks, a reference with no
  // group part, and a mixer file that is absent. Direct uses null, which is a valid way to name no
  // group.
  WriteAsset("s.json", R"({"objects": [
    {"name": "Good", "components": [{"type": "AudioSource", "output": "m.json#SFX"}]},
    {"name": "NoGroup", "components": [{"type": "AudioSource", "output": "m.json#Music"}]},
    {"name": "NoHash", "components": [{"type": "AudioSource", "output": "m.json"}]},
    {"name": "NoFile", "components": [{"type": "AudioSource", "output": "gone.json#SFX"}]},
    {"name": "Direct", "components": [{"type": "AudioSource", "output": null}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  auto* good = engine->FindObjectByName("Good")->GetComponent<AudioSource>();
  ASSERT_TRUE(good->output());
  EXPECT_EQ(good->output().group, "SFX");
  EXPECT_EQ(good->output().Text(), "m.json#SFX");
  EXPECT_TRUE(log->Contains("s.json:3:"));
  EXPECT_TRUE(log->Contains("mixer \"m.json\" has no group \"Music\""));
  EXPECT_TRUE(log->Contains("expected a mixer group \"<mixer file>#<group>\" or null"));
  EXPECT_TRUE(log->Contains("cannot load mixer \"gone.json\""));
  // A reference that fails ends up empty, just like an explicit null, so later code has one case
  // to handle.
  for (const char* n : {"NoGroup", "NoHash", "NoFile", "Direct"})
    EXPECT_FALSE(engine->FindObjectByName(n)->GetComponent<AudioSource>()->output()) << n;
  // The group's level reaches the source's gain.
  auto mixer = engine->assets().Load<AudioMixer>("m.json");
  // Loading the path again returns the mixer the source already refers to, so a level set here is
  // seen through the source's output.
  ASSERT_TRUE(mixer->SetFloat("SFXVolume", -6.0206f));
  EXPECT_NEAR(good->output().Gain(), 0.5f, 1e-4);
}

}  // namespace
