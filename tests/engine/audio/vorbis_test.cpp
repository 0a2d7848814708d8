// Ogg Vorbis sounds: their layout read without decoding, effects decoded a slice at a time, and
// long tracks streamed on OpenAL's loopback device, heard exactly as their decoded samples.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "audio_helpers.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/source.h"
#include "engine/audio/vorbis.h"
#include "engine/core/log.h"

using namespace eng;

namespace {

// The game's own files (the build writes them): an effect and a long track of each layout.
std::string GameSound(const std::string& name) {
  std::ifstream f(testing_support::RepoAssets() + "/generated/sounds/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

WavData Decoded(const std::string& bytes) {
  WavData d;
  std::string error;
  EXPECT_TRUE(DecodeVorbis(Bytes(bytes), d, error)) << error;
  return d;
}

// Runs the decode queue until it is empty.
void DecodeAll() {
  for (int guard = 0; AudioClip::pendingDecodes() > 0 && guard < 100000; ++guard) AudioClip::DecodePending(4096);
}

TEST(Vorbis, TheLayoutFromThePagesIsWhatDecodingGives) {
  for (const char* name : {"jump.ogg", "wind.ogg", "button_click.ogg"}) {
    const std::string bytes = GameSound(name);
    ASSERT_FALSE(bytes.empty()) << name;
    VorbisLayout layout;
    std::string error;
    ASSERT_TRUE(ParseVorbis(Bytes(bytes), layout, error)) << name << ": " << error;
    const WavData d = Decoded(bytes);
    EXPECT_EQ(layout.channels, d.channels) << name;
    EXPECT_EQ(layout.sampleRate, d.sampleRate) << name;
    EXPECT_EQ(layout.frames, d.frames()) << name;
  }
}

TEST(Vorbis, DamagedFilesAreRefusedWithTheirReason) {
  const std::string good = GameSound("jump.ogg");
  ASSERT_GT(good.size(), 200u);
  std::string wrongPacket = good;
  wrongPacket[28] = 3;  // the first packet is no identification header
  std::string threeChannels = good;
  threeChannels[28 + 11] = 3;
  std::string noLength = good.substr(0, 58);  // the first page alone: no audio page
  const struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "not an Ogg file"},
      {"RIFF....WAVE", "not an Ogg file"},
      {good.substr(0, 40), "the first Ogg page is cut short"},
      {wrongPacket, "no Vorbis identification header"},
      {threeChannels, "3 channels"},
      {noLength, "no samples"},
  };
  for (const auto& c : cases) {
    VorbisLayout layout;
    std::string error;
    EXPECT_FALSE(ParseVorbis(Bytes(c.bytes), layout, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    WavData d;
    EXPECT_FALSE(DecodeVorbis(Bytes(c.bytes), d, error)) << c.error;
  }
  // Cut in the middle: what is left plays up to its last whole page, and no further.
  const std::string wind = GameSound("wind.ogg");
  const std::string cut = wind.substr(0, wind.size() / 2);
  VorbisLayout whole, half;
  std::string error;
  ASSERT_TRUE(ParseVorbis(Bytes(wind), whole, error)) << error;
  ASSERT_TRUE(ParseVorbis(Bytes(cut), half, error)) << error;
  EXPECT_LT(half.frames, whole.frames * 3 / 4);
  EXPECT_GT(half.frames, whole.frames / 4);
  EXPECT_EQ(Decoded(cut).frames(), half.frames);
}

// Whatever the bytes, reading them ends in samples or an error (the sanitizer builds watch).
TEST(Vorbis, DamagedBytesAnywhereEndInSamplesOrAnError) {
  const std::string good = GameSound("jump.ogg");
  ASSERT_FALSE(good.empty());
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>(state >> 33);
  };
  int decoded = 0;
  for (int i = 0; i < 200; ++i) {
    std::string bytes = good;
    for (int k = 0; k < 1 + i % 8; ++k) bytes[next() % bytes.size()] = static_cast<char>(next());
    if (i % 5 == 0) bytes.resize(next() % bytes.size());
    WavData d;
    std::string error;
    if (DecodeVorbis(Bytes(bytes), d, error)) {
      ++decoded;
      EXPECT_EQ(d.samples.size(), size_t(d.frames()) * size_t(d.channels));
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_LT(decoded, 200);
}

class VorbisClipTest : public audio_test::AudioTest {};

TEST_F(VorbisClipTest, AnEffectLoadsWithoutDecodingAndDecodesASliceAtATime) {
  DecodeAll();
  const std::string bytes = GameSound("jump.ogg");
  WriteAsset("s/jump.ogg", bytes);
  auto clip = engine->assets().Load<AudioClip>("s/jump.ogg");
  ASSERT_TRUE(clip && clip->ok());
  const WavData whole = Decoded(bytes);
  EXPECT_FALSE(clip->streamed());
  EXPECT_EQ(clip->frames(), whole.frames());
  EXPECT_TRUE(clip->pcm16().empty());
  EXPECT_EQ(AudioClip::pendingDecodes(), 1u);
  int calls = 0;
  std::shared_ptr<const AudioClip> done;
  while (!done && calls < 1000) {
    done = AudioClip::DecodePending(1000);
    ++calls;
  }
  EXPECT_EQ(done, clip);
  EXPECT_EQ(calls, (whole.frames() + 999) / 1000);
  EXPECT_EQ(AudioClip::pendingDecodes(), 0u);
  ASSERT_EQ(clip->pcm16().size(), whole.samples.size());
  for (size_t i = 0; i < whole.samples.size(); ++i) {
    const float s = clip->pcm16()[i] < 0 ? clip->pcm16()[i] / 32768.f : clip->pcm16()[i] / 32767.f;
    ASSERT_EQ(s, whole.samples[i]) << i;
  }
}

TEST_F(VorbisClipTest, TheSoundModuleDecodesEffectsInItsUpdateAndLongTracksStayEncoded) {
  DecodeAll();
  WriteAsset("s/jump.ogg", GameSound("jump.ogg"));
  WriteAsset("s/wind.ogg", GameSound("wind.ogg"));
  auto jump = engine->assets().Load<AudioClip>("s/jump.ogg");
  auto wind = engine->assets().Load<AudioClip>("s/wind.ogg");
  ASSERT_TRUE(jump && wind);
  EXPECT_TRUE(wind->streamed());
  EXPECT_TRUE(wind->pcm16().empty());
  EXPECT_EQ(AudioClip::pendingDecodes(), 1u);  // the effect only
  EXPECT_LT(wind->memoryHeld(), size_t(wind->frames()) * 2 * sizeof(int16_t) / 10);  // a tenth of its samples
  Frames(1);
  EXPECT_TRUE(jump->pcm16().empty() || jump->frames() <= AudioModule::kDecodeFramesPerUpdate);
  Frames(int(jump->frames() / AudioModule::kDecodeFramesPerUpdate) + 1);
  EXPECT_FALSE(jump->pcm16().empty());
  EXPECT_TRUE(wind->pcm16().empty());
}

TEST_F(VorbisClipTest, AFileThatIsNoSoundIsRefusedWithTheReasonOfItsFormat) {
  WriteAsset("s/text.ogg", "this is not a sound");
  WriteAsset("s/short.ogg", GameSound("jump.ogg").substr(0, 20));
  std::vector<std::string> errors;
  EXPECT_FALSE(engine->assets().Load<AudioClip>("s/text.ogg", &errors));
  EXPECT_FALSE(engine->assets().Load<AudioClip>("s/short.ogg", &errors));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "s/text.ogg: not an Ogg file (no OggS header)");
  EXPECT_EQ(errors[1], "s/short.ogg: the first Ogg page is cut short (truncated?)");
}

TEST_F(VorbisClipTest, DamagedAudioIsReportedWithItsFileAndPlaysSilenceFromThere) {
  DecodeAll();
  std::string bytes = GameSound("door_open.ogg");
  ASSERT_GT(bytes.size(), 4000u);
  for (size_t i = bytes.size() / 2; i < bytes.size() - 300; ++i) bytes[i] = static_cast<char>(i * 7);
  WriteAsset("s/broken.ogg", bytes);
  auto clip = engine->assets().Load<AudioClip>("s/broken.ogg");
  ASSERT_TRUE(clip);
  DecodeAll();
  EXPECT_TRUE(log->Contains("s/broken.ogg: "));
  ASSERT_EQ(clip->pcm16().size(), size_t(clip->frames()));
  EXPECT_EQ(clip->pcm16().back(), 0);
}

class VorbisLoopbackTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DecodeAll();
    std::string error;
    auto b = OpenAlBackend::OpenLoopback(error, 44100);
    if (!b) GTEST_SKIP() << "no OpenAL loopback device: " << error;
    backend = b.get();
    engine->AddModule(std::make_unique<AudioModule>(std::move(b)));
  }
  // The same sound as a 16-bit WAV of its decoded samples, which plays from one buffer.
  std::shared_ptr<AudioClip> AsWav(const std::string& bytes, const std::string& path) {
    const auto wav = EncodeWav16(Decoded(bytes));
    WriteAsset(path, std::string(wav.begin(), wav.end()));
    auto clip = engine->assets().Load<AudioClip>(path);
    EXPECT_TRUE(clip && !clip->pcm16().empty());
    return clip;
  }
  // What `clip` sounds like over `seconds` from `from`, looping, in frames of 1/60 s.
  std::vector<float> Hear(std::shared_ptr<AudioClip> clip, float seconds, float from = 0) {
    Object& o = engine->CreateObject("Src");
    auto* s = o.AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    s->SetLoop(true);
    s->Play();
    if (from > 0) s->SetTime(from);
    backend->TakeCaptured();
    Frames(static_cast<int>(std::lround(seconds * 60)));
    position = s->time();
    playing = s->isPlaying();
    engine->DestroyImmediate(&o);
    return backend->TakeCaptured();
  }
  static double MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    double d = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, double(std::fabs(a[i] - b[i])));
    return d;
  }
  static double Peak(const std::vector<float>& a) {
    double p = 0;
    for (float x : a) p = std::max(p, double(std::fabs(x)));
    return p;
  }
  OpenAlBackend* backend = nullptr;
  float position = 0;
  bool playing = false;
};

// Past its end and round again: the stream's loop has no gap, no repeat and no click.
TEST_F(VorbisLoopbackTest, AStreamedTrackSoundsAsItsDecodedSamplesAcrossItsLoop) {
  const std::string bytes = GameSound("wind.ogg");
  WriteAsset("s/wind.ogg", bytes);
  auto streamed = engine->assets().Load<AudioClip>("s/wind.ogg");
  ASSERT_TRUE(streamed && streamed->streamed());
  const float length = streamed->length();
  const auto fromBuffer = Hear(AsWav(bytes, "s/wind.wav"), length + 1.5f);
  const float bufferPosition = position;
  const auto fromStream = Hear(streamed, length + 1.5f);
  EXPECT_TRUE(playing);
  ASSERT_GT(Peak(fromBuffer), 0.05);
  EXPECT_LT(MaxDifference(fromStream, fromBuffer), 1e-5);
  EXPECT_NEAR(position, bufferPosition, 0.01f);
  EXPECT_NEAR(position, 1.5f, 0.05f);
}

TEST_F(VorbisLoopbackTest, AStreamStartsWhereItIsSetAndPausesInPlace) {
  const std::string bytes = GameSound("menu_theme.ogg");
  WriteAsset("s/menu.ogg", bytes);
  auto streamed = engine->assets().Load<AudioClip>("s/menu.ogg");
  ASSERT_TRUE(streamed && streamed->streamed());
  const auto fromBuffer = Hear(AsWav(bytes, "s/menu.wav"), 0.5f, 12.25f);
  const auto fromStream = Hear(streamed, 0.5f, 12.25f);
  ASSERT_GT(Peak(fromBuffer), 0.05);
  EXPECT_LT(MaxDifference(fromStream, fromBuffer), 1e-5);
  EXPECT_NEAR(position, 12.75f, 0.02f);

  Object& o = engine->CreateObject("Paused");
  auto* s = o.AddComponent<AudioSource>();
  s->SetClip(streamed);
  s->Play();
  Frames(30);
  s->Pause();
  const float at = s->time();
  Frames(60);
  EXPECT_TRUE(s->isPaused());
  EXPECT_FLOAT_EQ(s->time(), at);
  s->UnPause();
  Frames(30);
  EXPECT_NEAR(s->time(), at + 0.5f, 0.03f);
}

// A long track's first voice takes the stream got ready ahead of it and sounds exactly, sample for
// sample, as a voice that opens its own: from the start and round its loop, and moved before it
// played (where it drops what was got ready). An Advance that opens a voice's decoder gets no
// other stream ready, and a clip released unplayed gives its stream back.
TEST_F(VorbisLoopbackTest, AStreamGotReadyAheadSoundsExactlyAsOneItsVoiceOpens) {
  const std::string bytes = GameSound("wind.ogg");
  int n = 0;
  auto load = [&] {
    const std::string path = "s/wind" + std::to_string(++n) + ".ogg";  // a clip the device has not seen
    WriteAsset(path, bytes);
    auto clip = engine->assets().Load<AudioClip>(path);
    EXPECT_TRUE(clip && clip->streamed());
    return clip;
  };
  const float length = load()->length();
  for (float from : {0.f, 2.5f}) {
    SCOPED_TRACE(from);
    engine->assets().Clear();  // what was loaded before is released
    Frames(3);
    ASSERT_EQ(backend->preparedStreams(), 0u);
    const auto own = Hear(load(), length + 0.5f, from);  // played before any update could list it
    EXPECT_EQ(backend->preparedStreams(), 0u);
    auto clip = load();
    Frames(2);  // the update lists it, the next Advance gets it ready
    ASSERT_EQ(backend->preparedStreams(), 1u);
    const auto ahead = Hear(clip, length + 0.5f, from);
    EXPECT_EQ(backend->preparedStreams(), 0u);
    ASSERT_GT(Peak(own), 0.05);
    EXPECT_EQ(MaxDifference(ahead, own), 0.0);
  }

  auto playing = load();
  auto waiting = load();
  Object& o = engine->CreateObject("Src");
  auto* s = o.AddComponent<AudioSource>();
  s->SetClip(playing);
  s->Play();
  Frames(1);  // opens the voice's decoder; lists `waiting`
  EXPECT_EQ(backend->preparedStreams(), 0u);
  Frames(1);
  EXPECT_EQ(backend->preparedStreams(), 1u);
  const size_t held = backend->memoryHeld();
  waiting.reset();
  engine->assets().Clear();
  Frames(1);
  EXPECT_EQ(backend->preparedStreams(), 0u);
  EXPECT_EQ(backend->memoryHeld(), held);  // the stream is kept for the next voice, not made again
  s->Stop();
}

// An effect started before its decode is done streams, ends by itself, and sounds the same.
TEST_F(VorbisLoopbackTest, AnEffectPlayedBeforeItIsDecodedStreamsAndEnds) {
  const std::string bytes = GameSound("jump.ogg");
  WriteAsset("s/jump.ogg", bytes);
  auto clip = engine->assets().Load<AudioClip>("s/jump.ogg");
  ASSERT_TRUE(clip && !clip->streamed());
  Object& o = engine->CreateObject("Src");
  auto* s = o.AddComponent<AudioSource>();
  s->SetClip(clip);
  s->Play();
  ASSERT_TRUE(clip->pcm16().empty());
  backend->TakeCaptured();
  Frames(static_cast<int>(clip->length() * 60) + 10);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(backend->activeVoices(), 0);
  EXPECT_FALSE(clip->pcm16().empty());  // decoded meanwhile, for the next play
  const auto heard = backend->TakeCaptured();
  ASSERT_GT(Peak(heard), 0.05);
  s->SetLoop(false);
  s->Play();
  backend->TakeCaptured();
  Frames(static_cast<int>(clip->length() * 60) + 10);
  EXPECT_LT(MaxDifference(backend->TakeCaptured(), heard), 1e-5);
}

}  // namespace
