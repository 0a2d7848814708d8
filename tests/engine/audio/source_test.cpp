// Audio sources over the headless backend: play state and time, one-shots, temporary emitters,
// distance and direction, the listener, and the mixer's part in a source's gain.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_helpers.h"
#include "engine/audio/source.h"
#include "engine/data/loader.h"

using namespace eng;

namespace {

// Base for the source tests. Make builds an object with one source on it, and Main reads what the
// backend was last told about that source's main voice. Tests that move objects or change mixer
// levels step a frame with Frames before they read, since those changes reach the voice during the
// update.
class SourceTest : public audio_test::AudioTest {
 protected:
  // The clip may be null, which suits tests that look only at settings or one-shots. The source is
  // not started; the caller does that.
  AudioSource* Make(std::shared_ptr<AudioClip> clip, glm::vec3 pos = {0, 0, 0}) {
    Object& o = engine->CreateObject("Src");
    o.transform().SetPosition(pos);
    auto* s = o.AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }
  // Use this only while the main clip has a voice: voice() is 0 once the clip has ended, and
  // one-shots have voices of their own that it does not show.
  VoiceParams Main(const AudioSource* s) const { return backend->Params(s->voice()); }
};

TEST_F(SourceTest, PlayAdvancesWithRealTimeAndEndsAtTheClipsEnd) {
  auto* s = Make(audio_test::Tone(0.5f));
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0);
  Frames(3, 0.1f);
  EXPECT_NEAR(s->time(), 0.3f, 1e-5);
  engine->time().SetTimeScale(0);  // sound runs on real time
  Frames(1, 0.1f);
  EXPECT_NEAR(s->time(), 0.4f, 1e-5);
  // The clip stands at 0.4 s of 0.5 s. The step is a little over 0.1 so that rounding in the
  // summed times cannot leave it just short of the end.
  Frames(1, 0.11f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  EXPECT_EQ(s->voice(), 0u);  // the finished voice was let go
  EXPECT_EQ(backend->activeVoices(), 0);
}

TEST_F(SourceTest, LoopingWrapsAndPitchScalesTheRate) {
  auto* s = Make(audio_test::Tone(0.5f));
  s->SetLoop(true);
  s->SetPitch(2);
  s->Play();
  Frames(4, 0.1f);  // 0.8 s of clip time
  EXPECT_TRUE(s->isPlaying());
  // Four steps of 0.1 s at pitch 2 cover 0.8 s of the clip, which wraps once at 0.5 s and leaves
  // 0.3 s.
  EXPECT_NEAR(s->time(), 0.3f, 1e-4);
  // Turning looping off must reach the voice that is already running: from 0.3 s, two more steps
  // cover 0.4 s, pass the end at 0.5 s and finish.
  s->SetLoop(false);
  Frames(2, 0.1f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SourceTest, PauseHoldsTheTimeAndPlayRestartsFromTheBeginning) {
  auto* s = Make(audio_test::Tone(2));
  s->Play();
  Frames(5, 0.1f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  Frames(5, 0.1f);
  // Half a second went by while paused, yet the time is still where Pause left it.
  EXPECT_NEAR(s->time(), 0.5f, 1e-5);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  Frames(2, 0.1f);
  EXPECT_NEAR(s->time(), 0.7f, 1e-5);
  // SetTime moves the running clip without stopping it. A value past the end, such as 99 in this 2
  // s clip, is limited and does not raise an error.
  s->SetTime(1.5f);
  EXPECT_NEAR(s->time(), 1.5f, 1e-5);
  s->SetTime(99);
  EXPECT_NEAR(s->time(), 0, 1e-5);  // the end of the clip reads as its start
  s->Pause();
  s->Play();  // from the start, no longer paused
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->isPaused());
  // Stop clears the paused state, so UnPause after it must not bring the clip back.
  s->UnPause();  // nothing to resume
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SourceTest, OneShotsOverlapTheMainClipWithTheirOwnScale) {
  auto* s = Make(audio_test::Tone(1));
  s->SetVolume(0.5f);
  s->Play();
  Frames(3, 0.1f);
  auto shot = audio_test::Tone(0.25f);
  s->PlayOneShot(shot, 0.5f);
  s->PlayOneShot(shot);
  s->PlayOneShot(shot, -1);     // counts as 0
  s->PlayOneShot(nullptr, 1);   // nothing
  // The shot with scale -1 is silent but still takes a voice and is counted; the null clip takes
  // none. With the main clip that makes four voices.
  EXPECT_EQ(s->oneShotsPlaying(), 3);
  EXPECT_NEAR(s->time(), 0.3f, 1e-5);  // the main clip did not restart
  EXPECT_EQ(backend->activeVoices(), 4);
  // These 0.3 s outlast the 0.25 s shots, while the main clip reaches only 0.6 s of its 1 s.
  Frames(3, 0.1f);
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  EXPECT_TRUE(s->isPlaying());

  // A one-shot alone does not count as playing; Stop ends it too.
  s->Stop();
  // Stop released the main voice, so this shot is all the source has left, and isPlaying speaks
  // for the main clip alone.
  s->PlayOneShot(shot);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotsPlaying(), 1);
  s->Stop();
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  EXPECT_EQ(backend->activeVoices(), 0);
}

TEST_F(SourceTest, OneShotGainIsTheSourceLevelTimesItsScale) {
  auto* s = Make(nullptr);
  s->SetVolume(0.8f);
  s->PlayOneShot(audio_test::Tone(1), 0.5f);
  Frames(1);
  // The only voice is the one-shot.
  ASSERT_EQ(backend->activeVoices(), 1);
  // A one-shot's voice id cannot be read from the source, so the low ids are searched for the one
  // active voice. Id 0 means no voice, which lets it serve as the not-found value.
  VoiceId id = 0;
  for (VoiceId v = 1; v < 10 && !id; ++v)
    if (backend->Status(v).active) id = v;
  EXPECT_NEAR(backend->Params(id).gain, 0.4f, 1e-6);
  // No frame is stepped before the next check: changing the volume must reach running one-shots at
  // once. The gain goes from 0.8 * 0.5 = 0.4 to 0.4 * 0.5 = 0.2.
  s->SetVolume(0.4f);
  EXPECT_NEAR(backend->Params(id).gain, 0.2f, 1e-6);
}

TEST_F(SourceTest, VolumeAndPitchSettersLimitTheirArguments) {
  auto* s = Make(nullptr);
  // Volume is held to 0..1 and pitch to 0.01..4, so 9 becomes 1 and 4. NaN takes the lower limit
  // of each, and pitch can never reach 0.
  struct Case {
    float in, volume, pitch;
  } cases[] = {{-1, 0, 0.01f}, {0.5f, 0.5f, 0.5f}, {2, 1, 2}, {9, 1, 4}, {std::nanf(""), 0, 0.01f}};
  for (auto c : cases) {
    s->SetVolume(c.in);
    s->SetPitch(c.in);
    EXPECT_EQ(s->volume(), c.volume) << c.in;
    EXPECT_EQ(s->pitch(), c.pitch) << c.in;
  }
}

TEST_F(SourceTest, PlayOnCreateStartsWhenTheSceneLoadsAndDisablingStops) {
  WriteAsset("t.wav", audio_test::ToneWav(1));
  WriteAsset("s.json", R"({"objects": [{"name": "A", "components": [
    {"type": "AudioSource", "clip": "t.wav", "playOnCreate": true, "loop": true, "volume": 0.25}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  auto* s = engine->FindObjectByName("A")->GetComponent<AudioSource>();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(Main(s).gain, 0.25f, 1e-6);
  // Disabling releases the voice and does not pause it. Because playOnCreate is set, enabling the
  // source again starts the clip with no call to Play.
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();  // a disabled source does not play
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);  // plays on becoming live again
  EXPECT_TRUE(s->isPlaying());
  // Switching off the whole object has the same effect on the source as disabling the component.
  s->object().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(backend->activeVoices(), 0);
}

TEST_F(SourceTest, DestroyingASourceFreesItsVoices) {
  auto* s = Make(audio_test::Tone(1));
  s->SetLoop(true);
  s->Play();
  s->PlayOneShot(audio_test::Tone(1));
  EXPECT_EQ(backend->activeVoices(), 2);
  engine->Destroy(&s->object());
  // Destruction is completed within a frame, so voices and the module's source count are checked
  // only after one has run.
  Frames(1);
  EXPECT_EQ(backend->activeVoices(), 0);
  EXPECT_EQ(module->sourceCount(), 0);
}

TEST_F(SourceTest, WithoutASoundModuleSourcesStaySilent) {
  MakeEngine();  // no module this time
  auto* s = Make(audio_test::Tone(1));
  s->Play();
  s->PlayOneShot(audio_test::Tone(1));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotsPlaying(), 0);
  // With nothing to play through, no temporary object is handed back, so callers must be ready for
  // null.
  EXPECT_FALSE(AudioSource::PlayClipAtPoint(*engine, audio_test::Tone(1), {0, 0, 0}));
  // Updating sources that have no module must also work, not just calling their methods.
  Frames(2);
}

TEST_F(SourceTest, DistanceGainFollowsTheRolloffMode) {
  auto* s = Make(nullptr);
  // With a range of 2 to 10, the logarithmic mode gives 2 / distance: 4 yields 0.5, and from 10 on
  // it stays at 0.2. Linear falls from 1 to 0 across the range, so 6 is half-way. Custom looks up
  // distance / 10 on the curve: 2.5 becomes 0.25, between the points (0, 1) and (0.5, 0.5), which
  // gives 0.75. Beyond the last point its value holds.
  s->SetDistances(2, 10);
  struct Case {
    AudioRolloff mode;
    float distance, gain;
  } cases[] = {
      {AudioRolloff::Logarithmic, 0, 1},    {AudioRolloff::Logarithmic, 2, 1},
      {AudioRolloff::Logarithmic, 4, 0.5f}, {AudioRolloff::Logarithmic, 10, 0.2f},
      {AudioRolloff::Logarithmic, 50, 0.2f}, {AudioRolloff::Logarithmic, std::nanf(""), 1},
      {AudioRolloff::Linear, 1, 1},         {AudioRolloff::Linear, 6, 0.5f},
      {AudioRolloff::Linear, 10, 0},        {AudioRolloff::Linear, 1e30f, 0},
      {AudioRolloff::Custom, 0, 1},         {AudioRolloff::Custom, 2.5f, 0.75f},
      {AudioRolloff::Custom, 5, 0.5f},      {AudioRolloff::Custom, 7.5f, 0.375f},
      {AudioRolloff::Custom, 100, 0.25f},
  };
  s->SetRolloffCurve({{1.0f, 0.25f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {std::nanf(""), 3}});  // sorted, NaN dropped
  ASSERT_EQ(s->rolloffCurve().size(), 3u);
  for (auto c : cases) {
    s->SetRolloff(c.mode);
    EXPECT_NEAR(s->DistanceGain(c.distance), c.gain, 1e-6) << int(c.mode) << " at " << c.distance;
  }
  // The mode is still Custom from the last case, so this checks that an empty curve means full
  // level at any distance.
  s->SetRolloffCurve({});
  EXPECT_EQ(s->DistanceGain(7), 1);
  s->SetDistances(5, 1);  // max below min becomes min
  EXPECT_EQ(s->maxDistance(), 5);
}

class SpatialTest : public SourceTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the camera is created in the engine it provides.
    SourceTest::SetUp();
    Object& cam = engine->CreateObject("Camera");
    camera = &cam;
    // This source has no clip and is never played, so it adds no voice to those the tests look at.
    engine->mainCamera = cam.AddComponent<AudioSource>();  // any component of the camera's object
  }
  Object* camera = nullptr;
};

TEST_F(SpatialTest, PositionalSoundsPanByDirectionFromTheListenerAndFadeWithDistance) {
  auto* s = Make(audio_test::Tone(5), {4, 0, 0});
  s->SetLoop(true);
  s->SetSpatialBlend(1);
  s->SetDistances(2, 100);
  s->SetDopplerLevel(0);
  s->Play();
  Frames(1);
  // The minimum distance is 2 and the source is 4 away, so the default rolloff gives 2 / 4 = 0.5.
  EXPECT_NEAR(Main(s).gain, 0.5f, 1e-5);
  EXPECT_NEAR(Main(s).direction.x, 1, 1e-5);  // to the right

  // The listener follows the camera: turned right by 90 degrees, the source is straight ahead.
  camera->transform().SetEulerAngles({0, 90, 0});
  Frames(1);
  EXPECT_NEAR(Main(s).direction.z, 1, 1e-5);
  EXPECT_NEAR(Main(s).direction.x, 0, 1e-5);
  // Moved next to the source, the listener hears it at full level, centred.
  camera->transform().SetPosition({4, 0, 0});
  Frames(1);
  EXPECT_NEAR(module->listenerPosition().x, 4, 1e-6);
  EXPECT_NEAR(Main(s).gain, 1, 1e-5);
  // At zero distance there is no direction to normalise; a zero vector stands for centred sound.
  EXPECT_EQ(Main(s).direction, glm::vec3(0));

  // Without a main camera the listener sits at the origin, unturned.
  engine->mainCamera.reset();
  s->transform().SetPosition({0, 0, -8});
  Frames(1);
  EXPECT_NEAR(Main(s).gain, 0.25f, 1e-5);
  EXPECT_NEAR(Main(s).direction.z, -1, 1e-5);  // behind
}

TEST_F(SpatialTest, SpatialBlendMixesBetweenAPlainAndAPositionalSound) {
  auto* s = Make(audio_test::Tone(5), {0, 0, 8});
  s->SetLoop(true);
  s->SetDistances(1, 100);
  s->SetDopplerLevel(0);
  s->Play();
  // The blend runs in a straight line from the plain gain 1 to the positional gain 1 / 8: half-way
  // is (1 + 0.125) / 2 = 0.5625.
  struct Case {
    float blend, gain;
  } cases[] = {{0, 1}, {0.5f, 0.5625f}, {1, 0.125f}};
  for (auto c : cases) {
    s->SetSpatialBlend(c.blend);
    Frames(1);
    EXPECT_NEAR(Main(s).gain, c.gain, 1e-5) << c.blend;
  }
  s->SetSpatialBlend(0);
  s->transform().SetPosition({50, 0, 0});
  Frames(1);
  EXPECT_EQ(Main(s).direction, glm::vec3(0));  // a 2D sound is not panned
  s->SetSpatialBlend(0.5f);
  Frames(1);
  // Averaging ahead (0, 0, 1) with right (1, 0, 0) gives exactly 0.5 on both axes. To exceed that,
  // the result must be brought back towards unit length, about 0.707 each.
  EXPECT_GT(Main(s).direction.x, 0.5f);  // half-way between ahead and the right
  EXPECT_GT(Main(s).direction.z, 0.5f);
}

TEST_F(SpatialTest, ApproachingSourcesSoundHigherAndRecedingOnesLower) {
  auto* s = Make(audio_test::Tone(5), {0, 0, 100});
  s->SetLoop(true);
  s->SetSpatialBlend(1);
  s->Play();
  // Speed is taken from the change in position between frames, so one frame must run first to
  // record where the source starts.
  Frames(1, 0.1f);
  for (auto [step, higher] : {std::pair{-3.43f, true}, {3.43f, false}}) {  // 34.3 m/s: a tenth of sound speed
    s->transform().SetPosition(s->transform().position() + glm::vec3(0, 0, step));
    Frames(1, 0.1f);
    // For a moving source the pitch is 1 / (1 - v/c) when approaching and 1 / (1 + v/c) when
    // receding. With v/c at a tenth these are about 1.111 and 0.909.
    float expected = higher ? 1 / 0.9f : 1 / 1.1f;
    EXPECT_NEAR(Main(s).pitch, expected, 1e-3) << step;
  }
  s->SetDopplerLevel(0);
  // A jump of 50 m in a tenth of a second would shift the pitch strongly, so a pitch of 1 shows
  // that level 0 turns the effect off.
  s->transform().SetPosition({0, 0, 50});
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(Main(s).pitch, 1);
}

TEST_F(SpatialTest, APositionalOneShotLivesOnATemporaryObjectUntilItEnds) {
  Object* o = AudioSource::PlayClipAtPoint(*engine, audio_test::Tone(0.3f), {0, 0, 2}, 0.6f);
  ASSERT_TRUE(o);
  // The reference turns false once the object is gone, whereas the raw pointers o and s must not
  // be used after that point.
  Ref<Object> ref(o);
  auto* s = o->GetComponent<AudioSource>();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->spatialBlend(), 1);
  Frames(1, 0.1f);
  EXPECT_NEAR(Main(s).gain, 0.3f, 1e-5);  // 0.6 at twice the minimum distance
  Frames(1, 0.1f);
  EXPECT_TRUE(ref);
  Frames(2, 0.1f);  // the clip ends in the first of these; the object goes at that frame's end
  EXPECT_FALSE(ref);
  EXPECT_EQ(backend->activeVoices(), 0);
  // A null clip and a clip that failed to load are both refused before any object is made.
  EXPECT_FALSE(AudioSource::PlayClipAtPoint(*engine, nullptr, {0, 0, 0}));
  EXPECT_FALSE(AudioSource::PlayClipAtPoint(*engine, AudioClip::Failed("x.wav", "bad"), {0, 0, 0}));
}

TEST_F(SourceTest, TheOutputGroupsMixerLevelScalesTheGainAndMinusEightySilences) {
  auto mixer = std::make_shared<AudioMixer>();
  mixer->groups = {{"Master", ""}, {"SFX", ""}};
  mixer->parameters = {{"SFXVolume", 0, "SFX"}, {"MasterVolume", 0, "Master"}};
  // This mixer is built in code and not loaded from a file, so it must be validated by hand before
  // its groups take effect.
  mixer->OnValidate();
  auto* s = Make(audio_test::Tone(5));
  s->SetLoop(true);
  s->SetVolume(0.8f);
  s->SetOutput({mixer, "SFX"});
  s->Play();
  struct Case {
    // Source volume, group and master multiply: 0.8 * 0.5 * 0.5 = 0.2 in the third case. The last
    // two silence the group and then the master, and either one is enough.
    float sfxDb, masterDb, gain;
  } cases[] = {{0, 0, 0.8f}, {-6.0206f, 0, 0.4f}, {-6.0206f, -6.0206f, 0.2f}, {-80, 0, 0}, {0, -200, 0}};
  for (auto c : cases) {
    mixer->SetFloat("SFXVolume", c.sfxDb);
    mixer->SetFloat("MasterVolume", c.masterDb);
    Frames(1);
    EXPECT_NEAR(Main(s).gain, c.gain, 1e-5) << c.sfxDb << " " << c.masterDb;
  }
  s->SetMute(true);
  // The last case left Master at -200 dB, which is silent by itself. Both levels return to 0 so
  // that the zero gain below can come only from the mute.
  mixer->SetFloat("SFXVolume", 0);
  mixer->SetFloat("MasterVolume", 0);
  Frames(1);
  EXPECT_EQ(Main(s).gain, 0);
}

}  // namespace
