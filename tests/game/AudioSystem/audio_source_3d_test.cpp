// The positional emitter: source set-up, random and named playback, auto-play, fades and the
// distance volume.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioSystem/AudioSource3D.h"
#include "sound_manager_helpers.h"

using namespace eng;
using GameAudio::AudioSource3D;
using sound_test::SoundJson;

namespace {

// The tests write their scenes as JSON text: Emitter makes one object, Scene puts the objects next
// to a sound manager, and Find fetches a loaded component by its object's name. Run then steps the
// engine in fixed frames of 1/60 s, so fades and auto-play waits advance only as far as a test
// asks. One-shots play on objects of their own, which is why OneShots searches the whole engine
// and not the emitter.
class EmitterTest : public sound_test::SoundManagerTest {
 protected:
  // A scene with a manager holding the sfx sound "Chirp" (3 s) and the given objects.
  GameAudio::SoundManager* Scene(const std::string& objects) {
    return Load(Category("sfxCategory", SoundJson("Chirp", "s/long.wav")), objects);
  }
  // Both `fields` and `more` are JSON without a leading comma: `fields` goes inside the
  // AudioSource3D component, `more` holds whole components placed after it. With both empty the
  // emitter runs on its defaults.
  static std::string Emitter(const std::string& name, const std::string& fields, const std::string& more = "",
                             const std::string& position = "[0, 0, 0]") {
    return "{\"name\": \"" + name + "\", \"position\": " + position +
           ", \"components\": [{\"type\": \"AudioSource3D\"" + (fields.empty() ? "" : ", " + fields) + "}" +
           (more.empty() ? "" : ", " + more) + "]}";
  }
  AudioSource3D* Find(const std::string& name) {
    // An object missing from the scene gives null instead of a crash here.
    Object* o = engine->FindObjectByName(name);
    return o ? o->GetComponent<AudioSource3D>() : nullptr;
  }
  // Rounding matters: 1.05f * 60 comes out just under 63 in float, and truncation would run 62
  // frames.
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60)), 1.f / 60); }
  std::vector<AudioSource*> OneShots() {
    std::vector<AudioSource*> out;
    // A shot that has finished is not counted, even if its object is still there.
    for (AudioSource* s : engine->FindAll<AudioSource>())
      if (s->object().name() == "One shot audio" && s->isPlaying()) out.push_back(s);
    return out;
  }
};

// Bare has no AudioSource of its own, while Own brings one whose settings contradict the
// emitter's, so both ways of getting a source are covered.
TEST_F(EmitterTest, CreationConfiguresTheOwnSourceForPositionalPlayback) {
  ASSERT_TRUE(Scene(Emitter("Bare", R"("minDistance": 2, "maxDistance": 50, "rolloffMode": "Linear",
      "dopplerLevel": 0.5, "spread": 90, "loopSound": true)") + ", " +
                    Emitter("Own", R"("spatialize": false)",
                            R"({"type": "AudioSource", "spatialize": true, "loop": true, "spatialBlend": 0})")));
  AudioSource3D* bare = Find("Bare");
  ASSERT_TRUE(bare && bare->Source());
  AudioSource* s = bare->Source();
  EXPECT_EQ(bare->object().GetComponent<AudioSource>(), s);  // added, since the object had none
  EXPECT_FLOAT_EQ(s->spatialBlend(), 1);
  EXPECT_FLOAT_EQ(s->minDistance(), 2);
  EXPECT_FLOAT_EQ(s->maxDistance(), 50);
  EXPECT_EQ(s->rolloff(), AudioRolloff::Linear);
  EXPECT_FLOAT_EQ(s->dopplerLevel(), 0.5f);
  EXPECT_FLOAT_EQ(s->spread(), 90);
  EXPECT_TRUE(s->loop());
  EXPECT_TRUE(s->spatialize());
  EXPECT_TRUE(s->spatializePostEffects());

  AudioSource* own = Find("Own")->Source();
  // A count of one shows that the existing source was taken over and no second one added.
  std::vector<AudioSource*> sources;
  Find("Own")->object().GetComponents(sources);
  EXPECT_EQ(sources.size(), 1u);
  // The scene gave this source a blend of 0 and loop on; the emitter overrides both.
  EXPECT_FLOAT_EQ(own->spatialBlend(), 1);
  EXPECT_FALSE(own->loop());                  // loopSound's default
  EXPECT_TRUE(own->spatialize());             // left as it was
  EXPECT_FALSE(own->spatializePostEffects());
}

// Equal minimum and maximum intervals make the random wait exactly 1 s. Chirp lasts 3 s, so
// successive shots overlap and can be counted.
TEST_F(EmitterTest, ANamedSoundReplaysAsNewPositionalOneShotsOnEveryAutoPlayWait) {
  // Random playback is on but has no clips: the named sound plays instead.
  auto* sm = Scene(Emitter("E", R"("soundName": "Chirp", "playOnStart": true, "useRandomSounds": true,
      "minPitch": 0.5, "maxPitch": 0.6, "autoPlayInterval": true, "minInterval": 1, "maxInterval": 1)", "",
                           "[3, 1, 2]"));
  AudioSource3D* e = Find("E");
  Frames(1);
  EXPECT_EQ(e->Manager(), sm);
  EXPECT_TRUE(e->IsAutoPlaying());
  ASSERT_EQ(OneShots().size(), 1u);
  AudioSource* shot = OneShots()[0];
  EXPECT_EQ(shot->object().transform().position(), glm::vec3(3, 1, 2));
  EXPECT_FLOAT_EQ(shot->pitch(), 1);  // the random pitch is for random clips only
  // The shot sounds from its own object, so the emitter's source stays idle.
  EXPECT_FALSE(e->Source()->isPlaying());

  // The manager's own copy of the sound is stopped by the next trigger; earlier shots play on.
  sm->Play("Chirp");
  ASSERT_TRUE(sm->IsPlaying("Chirp"));
  // 63 frames cover one wait of 60 with three to spare.
  Run(1.05f);
  EXPECT_FALSE(sm->IsPlaying("Chirp"));
  EXPECT_EQ(OneShots().size(), 2u);
  Run(1);
  EXPECT_EQ(OneShots().size(), 3u);

  e->StopAutoPlay();
  EXPECT_FALSE(e->IsAutoPlaying());
  // Shots began at about 0, 1 and 2 s. By now about 4.05 s have passed, so the first two have run
  // out and the third has nearly a second left.
  Run(2);
  EXPECT_EQ(OneShots().size(), 1u);  // only the last one, still within its 3 s
}

// Even the longest wait, 0.7 s, passes four times in the 3 s run, so a retrigger would have had
// its chance.
TEST_F(EmitterTest, ALoopingRandomClipKeepsPlayingSoAutoPlayNeverRetriggersIt) {
  ASSERT_TRUE(Scene(Emitter("E", R"("useRandomSounds": true, "randomClips": ["s/one.wav", "s/half.wav"],
      "loopSound": true, "playOnStart": true, "minPitch": 0.5, "maxPitch": 0.6,
      "autoPlayInterval": true, "minInterval": 0.5, "maxInterval": 0.7, "soundName": "Chirp")")));
  AudioSource3D* e = Find("E");
  Frames(1);
  AudioSource* s = e->Source();
  ASSERT_TRUE(s->isPlaying());
  ASSERT_TRUE(s->clip());
  EXPECT_TRUE(s->clip()->name() == "s/one.wav" || s->clip()->name() == "s/half.wav");
  EXPECT_GE(s->pitch(), 0.5f);
  EXPECT_LE(s->pitch(), 0.6f);
  // A restart would show as a new voice id, which a check of isPlaying alone would miss.
  const VoiceId voice = s->voice();
  Run(3);
  EXPECT_EQ(s->voice(), voice);
  // With random clips present, the named sound is not used, although soundName is set.
  EXPECT_TRUE(OneShots().empty());
}

TEST_F(EmitterTest, ASecondFadeInTakesThePartlyFadedVolumeAsItsTarget) {
  ASSERT_TRUE(Scene(Emitter("E", "", R"({"type": "AudioSource", "clip": "s/long.wav", "volume": 0.8})")));
  AudioSource3D* e = Find("E");
  Frames(1);
  e->FadeIn(1);
  EXPECT_TRUE(e->Source()->isPlaying());
  Run(0.5f);
  const float partial = e->Source()->volume();
  // The 30 frames are counted as 31 steps of the fade, giving about 0.41. The tolerance of 0.02 is
  // wider than one step, 0.8 / 60 or about 0.013.
  EXPECT_NEAR(partial, 0.8f * (0.5f + 1.f / 60), 0.02f);
  // The target is read from the source when the fade starts, so this one ends at about 0.41 and
  // not at the original 0.8.
  e->FadeIn(1);
  Run(1.2f);
  EXPECT_NEAR(e->Source()->volume(), partial, 1e-5f);

  e->FadeOut(0.5f);
  Run(0.6f);
  EXPECT_FALSE(e->Source()->isPlaying());
  EXPECT_FLOAT_EQ(e->Source()->volume(), 0);
}

TEST_F(EmitterTest, DistanceVolumeByRollOffMode) {
  ASSERT_TRUE(Scene(Emitter("Log", "") + ", " + Emitter("Lin", R"("rolloffMode": "Linear")") + ", " +
                    Emitter("Cus", R"("rolloffMode": "Custom")") + ", " +
                    Emitter("Flat", R"("minDistance": 10, "maxDistance": 10, "rolloffMode": "Linear")") +
                    R"(, {"name": "Listener"})"));
  Transform& listener = engine->FindObjectByName("Listener")->transform();
  // The default range here is 1 to 500, so 250.5 lies halfway. Linear gives 1 - 0.5 = 0.5 there,
  // and the logarithmic mode 1 - log10(1 + 9 * 0.5), about 0.26. Custom at 375.25, three quarters
  // of the way, gives 0.25 as Linear would. Flat has no range to divide by: full volume up to 10,
  // silence beyond.
  struct Case {
    const char* emitter;
    float distance;
    float volume;
  } cases[] = {
      {"Log", 0, 1},     {"Log", 1, 1},       {"Log", 250.5f, 1 - std::log10(5.5f)},
      {"Log", 500, 0},   {"Log", 600, 0},     {"Lin", 250.5f, 0.5f},
      {"Cus", 375.25f, 0.25f},                {"Lin", 600, 0},
      {"Flat", 5, 1},    {"Flat", 10, 1},     {"Flat", 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.emitter) + " at " + std::to_string(c.distance));
    AudioSource3D* e = Find(c.emitter);
    // No row expects 0.123, so a call that leaves the volume alone fails.
    e->Source()->SetVolume(0.123f);
    // The emitters sit at the origin, so the listener's z is the distance.
    listener.SetPosition(glm::vec3(0, 0, c.distance));
    e->UpdateVolumeByDistance(&listener);
    EXPECT_NEAR(e->Source()->volume(), c.volume, 1e-5f);
  }
  AudioSource3D* e = Find("Log");
  e->Source()->SetVolume(0.3f);
  e->UpdateVolumeByDistance(nullptr);
  EXPECT_FLOAT_EQ(e->Source()->volume(), 0.3f);
}

}  // namespace
