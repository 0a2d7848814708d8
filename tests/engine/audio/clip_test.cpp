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
  // A frame holds one sample per channel, so stereo does not double the count: 0.5 s at 22050 Hz
  // is 11025 frames.
  EXPECT_EQ(clip->frames(), 11025);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->name(), "sounds/a.wav");
  EXPECT_EQ(engine->assets().Load<AudioClip>("sounds/a.wav"), clip);  // shared
}

TEST_F(ClipTest, MissingOrMalformedFilesAreErrorsNamingTheFile) {
  WriteAsset("sounds/text.wav", "this is not a sound");
  // Each failed load appends its message to the same vector, so the three calls below leave three
  // entries in call order.
  std::vector<std::string> errors;
  EXPECT_FALSE(engine->assets().Load<AudioClip>("sounds/none.wav", &errors));
  EXPECT_FALSE(engine->assets().Load<AudioClip>("sounds/text.wav", &errors));
  // A path that climbs out of the asset folder is turned down as a path, which is why its message
  // differs from that of a file that is merely absent.
  EXPECT_FALSE(engine->assets().Load<AudioClip>("../escape.wav", &errors));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "sounds/none.wav: file not found or unreadable");
  EXPECT_EQ(errors[1], "sounds/text.wav: not a WAV file (no RIFF/WAVE header)");
  EXPECT_EQ(errors[2], "../escape.wav: not a valid asset path");
}

TEST_F(ClipTest, ABrokenClipFieldIsReportedAndLeavesASilentClipThatRemembersWhy) {
  WriteAsset("sounds/ok.wav", audio_test::ToneWav(0.2f));
  // These bytes pass the RIFF/WAVE check, the four dots filling the size field, and then hold only
  // a bare tag. The load therefore fails at the later step that looks for a format chunk.
  WriteAsset("sounds/bad.wav", "RIFF....WAVEjunk");
  WriteAsset("s.json", R"({"objects": [
    {"name": "Ok", "components": [{"type": "AudioSource", "clip": "sounds/ok.wav", "playOnCreate": true}]},
    {"name": "Bad", "components": [{"type": "AudioSource", "clip": "sounds/bad.wav", "playOnCreate": true}]},
    {"name": "Gone", "components": [{"type": "AudioSource", "clip": "sounds/gone.wav", "playOnCreate": true}]}]})");
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  EXPECT_EQ(log->Count(LogLevel::Error), 2);
  // The position points into the scene file: the object named Bad stands on the third line of the
  // JSON text above.
  EXPECT_TRUE(log->Contains("s.json:3:"));
  EXPECT_TRUE(log->Contains("cannot load sound clip \"sounds/bad.wav\": sounds/bad.wav: no format chunk"));
  EXPECT_TRUE(log->Contains("cannot load sound clip \"sounds/gone.wav\": sounds/gone.wav: file not found"));

  auto* bad = engine->FindObjectByName("Bad")->GetComponent<AudioSource>();
  // A clip that failed to load is still a non-null object, so code that holds one must ask ok()
  // and not just test the pointer.
  ASSERT_TRUE(bad->clip());
  EXPECT_FALSE(bad->clip()->ok());
  EXPECT_EQ(bad->clip()->name(), "sounds/bad.wav");
  EXPECT_EQ(bad->clip()->length(), 0);
  EXPECT_FALSE(bad->isPlaying());
  EXPECT_FALSE(engine->FindObjectByName("Gone")->GetComponent<AudioSource>()->isPlaying());
  EXPECT_TRUE(engine->FindObjectByName("Ok")->GetComponent<AudioSource>()->isPlaying());
}

// A WAV file of one format chunk, an optional chunk before the data, and the data.
std::string WavBytes(uint16_t format, uint16_t channels, uint16_t bits, const std::string& data,
                     const std::string& before = "") {
  // WAV numbers are little-endian, so the low byte goes first; u32 builds on this by writing the
  // low half before the high half.
  auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  // The size field holds the length without padding, while a body of odd length gets one zero byte
  // after it. For "abc" the size says 3 but the chunk takes 4 + 4 + 4 = 12 bytes.
  auto chunk = [&](const char* tag, const std::string& body) {
    return std::string(tag, 4) + u32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
  };
  // Bytes per frame: 2 channels of 16 bits give 4. The rate is fixed at 8000, so the byte rate in
  // the format chunk is 8000 times this.
  const uint16_t align = uint16_t(channels * bits / 8);
  std::string fmt = u16(format) + u16(channels) + u32(8000) + u32(8000u * align) + u16(align) + u16(bits);
  std::string body = "WAVE" + chunk("fmt ", fmt) + (before.empty() ? "" : chunk("LIST", before)) + chunk("data", data);
  return "RIFF" + u32(uint32_t(body.size())) + body;
}

TEST_F(ClipTest, SixteenBitFilesKeepTheirIntegersAndOtherFormatsBecomeFloats) {
  const float quarter = 0.25f;
  std::string floatData(reinterpret_cast<const char*>(&quarter), 4);
  struct Case {
    const char* name;
    std::string file;
    int channels;
    std::vector<int16_t> pcm16;
    std::vector<float> floats;
  };
  // The string lengths are given because the data contains zero bytes, which would otherwise end
  // the literal early. In the first case 00 40 is 0x4000, or 16384. The stereo case has 5 bytes at
  // 4 per frame, so one frame remains. In 8-bit data 0x80 is the middle, so it reads as 0 and 0x00
  // reads as -1.
  const std::vector<Case> cases = {
      {"16-bit mono", WavBytes(1, 1, 16, std::string("\x00\x40\x00\x80\xFF\x7F", 6)), 1, {16384, -32768, 32767}, {}},
      {"16-bit stereo after an odd chunk, partial frame left out",
       WavBytes(1, 2, 16, std::string("\x01\x00\xFF\xFF\x05", 5), "abc"), 2, {1, -1}, {}},
      {"8-bit", WavBytes(1, 1, 8, std::string("\x00\x80", 2)), 1, {}, {-1.f, 0.f}},
      {"float", WavBytes(3, 1, 32, floatData), 1, {}, {0.25f}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Loads of one path share a clip, so each case needs a file name of its own.
    const std::string path = "sounds/f" + std::to_string(i) + ".wav";
    WriteAsset(path, c.file);
    auto clip = engine->assets().Load<AudioClip>(path);
    ASSERT_TRUE(clip && clip->ok()) << c.name;
    EXPECT_EQ(clip->channels(), c.channels) << c.name;
    // One of the two expected lists is empty in each case, so their sum is the sample count; the
    // stereo case has 2 samples / 2 channels = 1 frame.
    EXPECT_EQ(clip->frames(), int64_t(c.pcm16.size() + c.floats.size()) / c.channels) << c.name;
    EXPECT_EQ(std::vector<int16_t>(clip->pcm16().begin(), clip->pcm16().end()), c.pcm16) << c.name;
    EXPECT_EQ(clip->samples(), c.floats) << c.name;
  }
}

TEST(ClipFromSamples, KeepsWholeFramesLimitsValuesAndRefusesBadLayouts) {
  // Five values in two channels make two whole frames, and the trailing 0.1 is dropped. Of the
  // rest, 2 and -3 are limited to 1 and -1, and NaN becomes 0. Two frames at a rate of 100 last
  // 0.02 s.
  auto c = AudioClip::FromSamples("x", 2, 100, {0.5f, 2.f, -3.f, std::nanf(""), 0.1f});
  EXPECT_TRUE(c->ok());
  EXPECT_EQ(c->frames(), 2);
  EXPECT_EQ(c->samples(), (std::vector<float>{0.5f, 1.f, -1.f, 0.f}));
  EXPECT_FLOAT_EQ(c->length(), 0.02f);
  // Zero and three channels are refused, as are zero and negative rates. Such a clip reports no
  // frames and no length, so a length is never worked out from a zero rate.
  for (auto [ch, rate] : {std::pair{0, 100}, {3, 100}, {1, 0}, {1, -5}}) {
    auto bad = AudioClip::FromSamples("y", ch, rate, {0.1f, 0.2f, 0.3f});
    EXPECT_FALSE(bad->ok()) << ch << " " << rate;
    EXPECT_EQ(bad->frames(), 0);
    EXPECT_EQ(bad->length(), 0);
  }
}

}  // namespace
