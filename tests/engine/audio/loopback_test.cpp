// Real sound through OpenAL's loopback device: what a player would hear, measured.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_helpers.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/source.h"

using namespace eng;

namespace {

struct Level {
  double left = 0, right = 0;
  double both() const { return std::sqrt((left * left + right * right) / 2); }
};

// Root-mean-square level of interleaved stereo frames [from, to).
Level Rms(const std::vector<float>& lr, size_t from, size_t to) {
  Level l;
  to = std::min(to, lr.size() / 2);
  if (to <= from) return l;
  for (size_t i = from; i < to; ++i) {
    l.left += double(lr[2 * i]) * lr[2 * i];
    l.right += double(lr[2 * i + 1]) * lr[2 * i + 1];
  }
  l.left = std::sqrt(l.left / double(to - from));
  l.right = std::sqrt(l.right / double(to - from));
  return l;
}

class LoopbackTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string error;
    auto b = OpenAlBackend::OpenLoopback(error);
    if (!b) GTEST_SKIP() << "no OpenAL loopback device: " << error;
    backend = b.get();
    engine->AddModule(std::make_unique<AudioModule>(std::move(b)));
  }
  AudioSource* Make(glm::vec3 pos = {0, 0, 0}) {
    Object& o = engine->CreateObject("Src");
    o.transform().SetPosition(pos);
    auto* s = o.AddComponent<AudioSource>();
    s->SetClip(audio_test::Tone(2, 441));
    s->SetLoop(true);
    return s;
  }
  // Plays for `seconds` in frames of 1/50 s and returns the level of the second half.
  Level Listen(float seconds = 0.4f) {
    backend->TakeCaptured();
    int frames = static_cast<int>(std::lround(seconds * 50));
    Frames(frames, 0.02f);
    auto lr = backend->TakeCaptured();
    return Rms(lr, lr.size() / 4, lr.size() / 2);
  }
  OpenAlBackend* backend = nullptr;
};

TEST_F(LoopbackTest, LoudnessFollowsTheVolume) {
  auto* s = Make();
  s->Play();
  const double full = Listen().both();
  ASSERT_GT(full, 0.1);  // a 0.5 peak tone, centred
  for (float v : {0.5f, 0.25f, 0.1f}) {
    s->SetVolume(v);
    EXPECT_NEAR(Listen().both() / full, v, 0.01 * v) << v;
  }
  s->SetVolume(0);
  EXPECT_LT(Listen().both(), 1e-6);
  s->SetVolume(1);
  s->Stop();
  EXPECT_LT(Listen().both(), 1e-6);
}

TEST_F(LoopbackTest, MixerLevelsReachTheOutputAndMinusEightyIsSilence) {
  auto mixer = std::make_shared<AudioMixer>();
  mixer->groups = {{"Master", ""}, {"SFX", ""}};
  mixer->parameters = {{"SFXVolume", 0, "SFX"}, {"SFXSwitch", 0, "SFX"}};
  mixer->OnValidate();
  auto* s = Make();
  s->SetOutput({mixer, "SFX"});
  s->Play();
  const double full = Listen().both();
  mixer->SetFloat("SFXVolume", -6.0206f);
  EXPECT_NEAR(Listen().both() / full, 0.5, 0.005);
  mixer->SetFloat("SFXVolume", -20);
  EXPECT_NEAR(Listen().both() / full, 0.1, 0.001);
  mixer->SetFloat("SFXVolume", 0);
  mixer->SetFloat("SFXSwitch", -80);
  EXPECT_LT(Listen().both(), 1e-6);
  EXPECT_TRUE(s->isPlaying());  // silent, not stopped
}

TEST_F(LoopbackTest, PositionalSoundsComeFromTheirSide) {
  auto* s = Make({3, 0, 0});
  s->SetSpatialBlend(1);
  s->SetDopplerLevel(0);
  s->Play();
  Level right = Listen();
  EXPECT_GT(right.right, 2 * right.left);
  s->transform().SetPosition({-3, 0, 0});
  Level left = Listen();
  EXPECT_GT(left.left, 2 * left.right);
  s->transform().SetPosition({0, 0, 3});  // ahead: both sides alike
  Level ahead = Listen();
  EXPECT_NEAR(ahead.left / ahead.right, 1, 0.01);
  // Three times the minimum distance: a third of the level at the listener.
  s->SetSpatialBlend(0);
  const double near = Listen().both();
  s->SetSpatialBlend(1);
  EXPECT_NEAR(Listen().both() / near, 1.0 / 3, 0.01);
}

// A 16-bit file plays from its integers; it must sound as its samples decoded to floats do.
TEST_F(LoopbackTest, ASixteenBitFileSoundsAsItsDecodedSamples) {
  for (int channels : {1, 2}) {
    const std::string path = "sounds/tone" + std::to_string(channels) + ".wav";
    const std::string bytes = audio_test::ToneWav(1, channels, 48000);
    WriteAsset(path, bytes);
    WavData decoded;
    std::string error;
    ASSERT_TRUE(DecodeWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, decoded, error));
    auto* s = Make();
    s->SetClip(AudioClip::FromSamples("decoded", channels, 48000, decoded.samples));
    s->Play();
    const Level asFloats = Listen();
    s->SetClip(engine->assets().Load<AudioClip>(path));
    ASSERT_FALSE(s->clip()->pcm16().empty());
    s->Play();
    const Level asFile = Listen();
    ASSERT_GT(asFloats.both(), 0.1) << channels;
    EXPECT_NEAR(asFile.left / asFloats.left, 1, 1e-3) << channels;
    EXPECT_NEAR(asFile.right / asFloats.right, 1, 1e-3) << channels;
    s->Stop();
  }
}

TEST_F(LoopbackTest, TheDeviceReportsTimeAndTheEndOfAClip) {
  auto* s = Make();
  s->SetClip(audio_test::Tone(0.25f, 441));
  s->SetLoop(false);
  s->Play();
  Frames(5, 0.02f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1f, 0.005f);
  s->Pause();
  Frames(5, 0.02f);
  EXPECT_NEAR(s->time(), 0.1f, 0.005f);
  s->UnPause();
  Frames(10, 0.02f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(backend->activeVoices(), 0);
  // A one-shot plays over silence and ends by itself.
  s->PlayOneShot(audio_test::Tone(0.1f, 441), 0.5f);
  EXPECT_GT(Listen(0.1f).both(), 0.01);
  Frames(5, 0.02f);
  EXPECT_EQ(s->oneShotsPlaying(), 0);
}

}  // namespace

namespace {

using SoundOutputTest = testing_support::EngineTest;

TEST_F(SoundOutputTest, HeadlessRunsKeepTimeAndAMissingDeviceCostsOneLineOfTheGamesOwn) {
  auto headless = OpenSoundOutput(true);
  ASSERT_TRUE(headless);
  EXPECT_EQ(headless->name(), "null");
  EXPECT_EQ(log->lines().size(), 0u);
  // With or without a sound device here, the game gets an output and never more than one line
  // saying so; the sound library itself writes nothing to stderr while the device is looked for.
  testing::internal::CaptureStderr();
  auto windowed = OpenSoundOutput(false);
  const std::string libraryOutput = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(windowed);
  EXPECT_EQ(libraryOutput, "");
  if (windowed->name() == "null") {
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_TRUE(log->Contains("Sound is off (null output)"));
  } else {
    EXPECT_EQ(windowed->name(), "openal");
    EXPECT_EQ(log->lines().size(), 0u);
  }
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

}  // namespace
