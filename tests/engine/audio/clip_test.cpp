// Clips from WAV assets, and what a broken clip file does to the fields that name it.
#include <gtest/gtest.h>

#include "audio_helpers.h"
#include "engine/audio/source.h"

using namespace eng;

namespace {

using ClipTest = audio_test::AudioTest;

TEST_F(ClipTest, AWavAssetGivesLengthChannelsAndRate) {
  WriteAsset("sounds/a.wav", audio_test::ToneWav(0.5f, 2, 22050));
  auto clip = engine->assets().Load<AudioClip>("sounds/a.wav");
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->ok());
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->frames(), 11025);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->name(), "sounds/a.wav");
  EXPECT_EQ(engine->assets().Load<AudioClip>("sounds/a.wav"), clip);  // shared
}

TEST_F(ClipTest, MissingOrMalformedFilesAreErrorsNamingTheFile) {
  WriteAsset("sounds/text.wav", "this is not a sound");
  std::vector<std::string> errors;
  EXPECT_FALSE(engine->assets().Load<AudioClip>("sounds/none.wav", &errors));
  EXPECT_FALSE(engine->assets().Load<AudioClip>("sounds/text.wav", &errors));
  EXPECT_FALSE(engine->assets().Load<AudioClip>("../escape.wav", &errors));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "sounds/none.wav: file not found or unreadable");
  EXPECT_EQ(errors[1], "sounds/text.wav: not a WAV file (no RIFF/WAVE header)");
  EXPECT_EQ(errors[2], "../escape.wav: not a valid asset path");
}

TEST_F(ClipTest, ABrokenClipFieldIsReportedAndLeavesASilentClipThatRemembersWhy) {
  WriteAsset("sounds/ok.wav", audio_test::ToneWav(0.2f));
  WriteAsset("sounds/bad.wav", "RIFF....WAVEjunk");
  WriteAsset("s.json", R"({"objects": [
    {"name": "Ok", "components": [{"type": "AudioSource", "clip": "sounds/ok.wav", "playOnCreate": true}]},
    {"name": "Bad", "components": [{"type": "AudioSource", "clip": "sounds/bad.wav", "playOnCreate": true}]},
    {"name": "Gone", "components": [{"type": "AudioSource", "clip": "sounds/gone.wav", "playOnCreate": true}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  EXPECT_EQ(log->Count(LogLevel::Error), 2);
  EXPECT_TRUE(log->Contains("s.json:3:"));
  EXPECT_TRUE(log->Contains("cannot load sound clip \"sounds/bad.wav\": sounds/bad.wav: no format chunk"));
  EXPECT_TRUE(log->Contains("cannot load sound clip \"sounds/gone.wav\": sounds/gone.wav: file not found"));

  auto* bad = engine->FindObjectByName("Bad")->GetComponent<AudioSource>();
  ASSERT_TRUE(bad->clip());
  EXPECT_FALSE(bad->clip()->ok());
  EXPECT_EQ(bad->clip()->name(), "sounds/bad.wav");
  EXPECT_EQ(bad->clip()->length(), 0);
  EXPECT_FALSE(bad->isPlaying());
  EXPECT_FALSE(engine->FindObjectByName("Gone")->GetComponent<AudioSource>()->isPlaying());
  EXPECT_TRUE(engine->FindObjectByName("Ok")->GetComponent<AudioSource>()->isPlaying());
}

TEST(ClipFromSamples, KeepsWholeFramesLimitsValuesAndRefusesBadLayouts) {
  auto c = AudioClip::FromSamples("x", 2, 100, {0.5f, 2.f, -3.f, std::nanf(""), 0.1f});
  EXPECT_TRUE(c->ok());
  EXPECT_EQ(c->frames(), 2);
  EXPECT_EQ(c->samples(), (std::vector<float>{0.5f, 1.f, -1.f, 0.f}));
  EXPECT_FLOAT_EQ(c->length(), 0.02f);
  for (auto [ch, rate] : {std::pair{0, 100}, {3, 100}, {1, 0}, {1, -5}}) {
    auto bad = AudioClip::FromSamples("y", ch, rate, {0.1f, 0.2f, 0.3f});
    EXPECT_FALSE(bad->ok()) << ch << " " << rate;
    EXPECT_EQ(bad->frames(), 0);
    EXPECT_EQ(bad->length(), 0);
  }
}

}  // namespace
