/*
 * Builds WAV files byte by byte in memory and checks what DecodeWav makes of them and of
 * EncodeWav16's output. Put16 and Put32 write the numbers, Fmt, Extensible and Chunk turn them
 * into chunks, and Riff joins the chunks into a file. Two tables pair such files with the samples
 * or the error text they must give. The other tests send a signal through encoder and decoder, and
 * feed in files that are cut short or have a header byte changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  // RIFF stores numbers low byte first, so 0xFFFE goes out as FE FF. Bits above the sixteenth are
  // dropped.
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  // The shift picks one byte per round, lowest first: 8000 is 0x1F40 and becomes 40 1F 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
Bytes Chunk(const char* tag, const Bytes& body) {
  // Exactly four characters are read, so a shorter tag needs its padding space, as in "fmt ".
  Bytes b(tag, tag + 4);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // Chunks start at even offsets. The pad byte is not counted in the size written above: a
  // three-byte body says 3 but takes 4 bytes, and a reader that trusts the 3 alone lands one byte
  // early.
  if (body.size() & 1) b.push_back(0);
  return b;
}
Bytes Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
  Bytes b;
  // A negative blockAlign means "work it out": 2 channels of 16 bits give 4. The division rounds
  // down, so 12 bits mono would give 1, which is why the 12-bit case passes its own 2.
  uint16_t align = blockAlign >= 0 ? uint16_t(blockAlign) : uint16_t(channels * bits / 8);
  Put16(b, format);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  return b;
}
Bytes Extensible(uint16_t sub, uint16_t channels, uint32_t rate, uint16_t bits) {
  // The tag 0xFFFE says that the real format stands in the extension. Fmt's 16 bytes plus the 24
  // added here make 40; the extension size of 22 leaves out its own two bytes.
  Bytes b = Fmt(0xFFFE, channels, rate, bits);
  Put16(b, 22);     // extension size
  Put16(b, bits);   // valid bits
  Put32(b, 0);      // channel mask
  Put16(b, sub);    // sub-format GUID: format tag, then the fixed tail
  const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  b.insert(b.end(), tail, tail + 14);
  return b;
}
Bytes Riff(std::vector<Bytes> chunks) {
  Bytes body{'W', 'A', 'V', 'E'};
  for (auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b{'R', 'I', 'F', 'F'};
  // The size covers "WAVE" and the chunks but not the eight bytes of "RIFF" and the size itself.
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(Wav, SixteenBitStereoRoundTrips) {
  eng::WavData in;
  in.channels = 2;
  in.sampleRate = 44100;
  for (int i = 0; i < 1000; ++i) {
    in.samples.push_back(std::sin(i * 0.05f) * 0.9f);
    in.samples.push_back(-std::sin(i * 0.05f) * 0.3f);
  }
  in.samples.push_back(2.0f);  // out of range: limited
  in.samples.push_back(-2.0f);
  auto bytes = eng::EncodeWav16(in);
  eng::WavData out;
  std::string err;
  ASSERT_TRUE(eng::DecodeWav(bytes, out, err)) << err;
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.sampleRate, 44100);
  ASSERT_EQ(out.samples.size(), in.samples.size());
  // The bound leaves out the last two samples, which were limited and so differ from the input.
  // Half a 16-bit step is the most that rounding to the nearest value can lose; cutting off the
  // fraction would exceed it.
  for (size_t i = 0; i + 2 < in.samples.size(); ++i) EXPECT_NEAR(out.samples[i], in.samples[i], 0.5 / 32767) << i;
  EXPECT_EQ(out.samples[2000], 1.0f);
  EXPECT_EQ(out.samples[2001], -1.0f);
  EXPECT_EQ(out.frames(), 1001);
}

struct FormatCase {
  const char* name;
  Bytes file;
  std::vector<float> expected;
};

TEST(Wav, DecodesEverySupportedSampleFormat) {
  // The floating-point samples are copied as they lie in memory, so these cases count on a
  // little-endian host.
  float f32[2] = {0.25f, -1.5f};  // the second is out of range: limited to -1
  Bytes floatData(8);
  std::memcpy(floatData.data(), f32, 8);
  double f64[2] = {-0.5, 0.125};
  Bytes doubleData(16);
  std::memcpy(doubleData.data(), f64, 16);
  // NaN compares false with everything, so limiting to -1..1 by comparison need not catch it; the
  // case expects silence instead.
  float nan = std::nanf("");
  Bytes nanData(4);
  std::memcpy(nanData.data(), &nan, 4);
  // Negative samples are divided by the full power of two and positive ones by one less, so both
  // ends reach exactly 1 in size. In 24 bits, 0xC00000 is -4194304 / 8388608 = -0.5, while
  // 0x400000 is 4194304 / 8388607. Eight-bit samples are centred on 128, so 192 is 64 / 127.
  std::vector<FormatCase> cases = {
      {"8-bit unsigned", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8)), Chunk("data", {0, 128, 192})}), {-1, 0, 64 / 127.f}},
      {"16-bit", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {0x00, 0x40, 0x00, 0x80})}), {16384 / 32767.f, -1}},
      {"24-bit", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 24)), Chunk("data", {0, 0, 0xC0, 0, 0, 0x40})}), {-0.5f, 4194304 / 8388607.f}},
      {"32-bit", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 32)), Chunk("data", {0, 0, 0, 0x40})}), {0.5f}},
      {"float", Riff({Chunk("fmt ", Fmt(3, 1, 8000, 32)), Chunk("data", floatData)}), {0.25f, -1}},
      {"double", Riff({Chunk("fmt ", Fmt(3, 2, 8000, 64)), Chunk("data", doubleData)}), {-0.5f, 0.125f}},
      {"NaN sample", Riff({Chunk("fmt ", Fmt(3, 1, 8000, 32)), Chunk("data", nanData)}), {0}},
      {"extensible PCM", Riff({Chunk("fmt ", Extensible(1, 1, 8000, 16)), Chunk("data", {0x00, 0xC0})}), {-0.5f}},
      {"extensible float", Riff({Chunk("fmt ", Extensible(3, 1, 8000, 32)), Chunk("data", floatData)}), {0.25f, -1}},
      {"odd chunk before data is skipped",
       Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("LIST", {1, 2, 3}), Chunk("data", {0x00, 0x40})}),
       {16384 / 32767.f}},
      {"trailing partial frame ignored",
       Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16)), Chunk("data", {0x00, 0x40, 0x00, 0x40, 0x11})}),
       {16384 / 32767.f, 16384 / 32767.f}},
  };
  for (auto& c : cases) {
    eng::WavData out;
    std::string err;
    ASSERT_TRUE(eng::DecodeWav(c.file, out, err)) << c.name << ": " << err;
    ASSERT_EQ(out.samples.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(out.samples[i], c.expected[i], 1e-6) << c.name;
    EXPECT_EQ(out.sampleRate, 8000) << c.name;
  }
}

struct BadCase {
  const char* name;
  // `error` below is a fragment looked for inside the message, not the whole text.
  Bytes file;
  const char* error;
};

TEST(Wav, RefusesMalformedFilesSayingWhy) {
  Bytes data16 = Chunk("data", {0, 0, 0, 0});
  Bytes truncated = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), data16});
  // The data chunk still claims four bytes, but only two are left.
  truncated.resize(truncated.size() - 2);
  // Some files break two rules, and the expected text fixes which is reported. The "compressed"
  // one has 4 bits mono, hence a block size of 4 / 8 = 0, yet the message must name the format.
  std::vector<BadCase> cases = {
      {"empty", {}, "not a WAV file"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
      {"no fmt", Riff({data16}), "no format chunk"},
      {"no data", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16))}), "no data chunk"},
      {"short fmt", Riff({Chunk("fmt ", {1, 0, 1, 0}), data16}), "format chunk too short"},
      {"short extensible", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 8000, 16)), data16}), "extensible format chunk too short"},
      {"compressed", Riff({Chunk("fmt ", Fmt(2, 1, 8000, 4)), data16}), "unsupported sample format 2"},
      {"three channels", Riff({Chunk("fmt ", Fmt(1, 3, 8000, 16)), data16}), "3 channels"},
      {"no channels", Riff({Chunk("fmt ", Fmt(1, 0, 8000, 16)), data16}), "0 channels"},
      {"rate zero", Riff({Chunk("fmt ", Fmt(1, 1, 0, 16)), data16}), "sample rate 0"},
      {"rate huge", Riff({Chunk("fmt ", Fmt(1, 1, 4000000, 16)), data16}), "sample rate 4000000"},
      {"12-bit", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 12, 2)), data16}), "12-bit PCM"},
      {"16-bit float", Riff({Chunk("fmt ", Fmt(3, 1, 8000, 16)), data16}), "16-bit float"},
      {"bad block size", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16, 3)), data16}), "block size 3"},
      {"no samples", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {})}), "no samples"},
      {"truncated data", truncated, "runs past the end"},
  };
  for (auto& c : cases) {
    eng::WavData out;
    std::string err;
    EXPECT_FALSE(eng::DecodeWav(c.file, out, err)) << c.name;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.name << ": got \"" << err << "\"";
    // A refused file must leave no half-read samples behind.
    EXPECT_TRUE(out.samples.empty()) << c.name;
  }
}

TEST(Wav, AnyPrefixOrCorruptionOfAFileIsDecodedOrRefusedNeverCrashes) {
  eng::WavData in;
  in.channels = 1;
  in.sampleRate = 8000;
  in.samples.assign(64, 0.25f);
  auto good = eng::EncodeWav16(in);
  for (size_t n = 0; n <= good.size(); ++n) {
    Bytes prefix(good.begin(), good.begin() + static_cast<long>(n));
    eng::WavData out;
    std::string err;
    bool ok = eng::DecodeWav(prefix, out, err);
    // Only the uncut file, the last round of the loop, may decode. Its error text must then stay
    // empty.
    EXPECT_EQ(ok, n == good.size()) << n;
    EXPECT_EQ(ok, err.empty()) << n;
  }
  for (size_t i = 0; i < 44; ++i) {  // every header byte set to an extreme
    for (uint8_t v : {uint8_t(0), uint8_t(0xFF)}) {
      Bytes bad = good;
      bad[i] = v;
      eng::WavData out;
      std::string err;
      // Either result is accepted, since some header bytes are already 0 and writing 0 there
      // changes nothing. What decodes must still hold whole frames.
      if (eng::DecodeWav(bad, out, err)) EXPECT_EQ(out.samples.size(), size_t(out.frames() * out.channels));
      else EXPECT_FALSE(err.empty());
    }
  }
}

}  // namespace
