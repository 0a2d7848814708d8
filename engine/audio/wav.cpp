/*
 * Reads WAV bytes into float samples, writes floats back as 16-bit WAV, and holds the file reading
 * and writing that goes with it. ParseWav checks the chunks and yields a layout; DecodeWav relies
 * on those checks and converts samples without testing bounds again. 16-bit PCM goes through a
 * lookup table, the other formats through Sample one value at a time. EncodeWav16 uses the same
 * scaling in reverse, and WriteWavFile passes its bytes to WriteFileAtomically, which writes a
 * temporary file and renames it.
 */
#include "engine/audio/wav.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

namespace eng {

namespace {

// Built byte by byte, so the value is little-endian on any host and `p` needs no alignment.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Expects a format ParseWav has accepted: a float that is not 32 bits wide is read as 64, and an
// integer width other than 8, 16 or 24 as 32.
float Sample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      float f;
      uint32_t u = U32(p);
      std::memcpy(&f, &u, 4);
      // Infinities and NaN become silence and larger values are clamped, so decoded samples stay
      // within [-1, 1].
      return std::isfinite(f) ? std::fmax(-1.f, std::fmin(1.f, f)) : 0.f;
    }
    uint64_t u = uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &u, 8);
    return std::isfinite(d) ? static_cast<float>(std::fmax(-1.0, std::fmin(1.0, d))) : 0.f;
  }
  // Integers: negative values over 2^(n-1), positive ones over 2^(n-1) - 1, so both full-scale
  // ends read as exactly -1 and 1 and 16-bit files written by EncodeWav16 read back unchanged.
  auto scale = [](int64_t v, int64_t half) {
    return static_cast<float>(v < 0 ? double(v) / double(half) : double(v) / double(half - 1));
  };
  switch (bits) {
    case 8: return scale(static_cast<int>(p[0]) - 128, 128);  // 8-bit WAV is unsigned
    case 16: return scale(static_cast<int16_t>(U16(p)), 32768);
    case 24: {
      // The three bytes go into the top of a 32-bit word so that shifting back down by 8 copies
      // the sign: FF FF FF becomes 0xFFFFFF00 and then -1.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return scale(v, 8388608);
    }
    default: return scale(static_cast<int32_t>(U32(p)), 2147483648LL);
  }
}

// Every 16-bit value as a sample, so that the common format decodes by lookup.
const float* Table16() {
  // Built on the first call and kept afterwards, 65536 floats or 256 KiB, so the returned pointer
  // stays usable for later decodes. The index is the raw unsigned 16-bit pattern: entry 0x8000
  // holds -1.
  static const std::vector<float> table = [] {
    std::vector<float> t(65536);
    for (int u = 0; u < 65536; ++u) {
      const uint8_t b[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
      t[size_t(u)] = Sample(b, 16, false);
    }
    return t;
  }();
  return table.data();
}

}  // namespace

// Shared by ParseWav and ParseVorbis so that both formats accept the same channel counts and
// rates; `error` is set only on refusal.
bool CheckSoundLayout(int channels, uint32_t rate, std::string& error) {
  if (channels != 1 && channels != 2) {
    error = std::to_string(channels) + " channels (only mono and stereo are supported)";
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "sample rate " + std::to_string(rate) + " out of range 1000..384000";
    return false;
  }
  return true;
}

bool ParseWav(std::span<const uint8_t> b, WavLayout& out, std::string& error) {
  out = {};
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  bool haveFmt = false, haveData = false;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  size_t dataAt = 0, dataSize = 0;
  size_t pos = 12;
  // A chunk header takes 8 bytes; fewer than that left at the end are ignored. The loop condition
  // also keeps `body` within the file, so the subtraction in the size check below cannot wrap.
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    uint64_t size = U32(h + 4);
    size_t body = pos + 8;
    if (size > b.size() - body) {
      error = std::string("chunk \"") + std::string(reinterpret_cast<const char*>(h), 4) +
              "\" runs past the end of the file (truncated?)";
      return false;
    }
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk too short";
        return false;
      }
      const uint8_t* f = b.data() + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == kFormatExtensible) {
        // The sub-format tag sits at offset 24 of the chunk, past the 16 bytes checked above, so
        // the longer form needs its own length check before it is read.
        if (size < 40) {
          error = "extensible format chunk too short";
          return false;
        }
        format = U16(f + 24);  // the sub-format GUID starts with the plain format tag
      }
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0 && !haveData) {
      // Only the first data chunk is used. Its contents are not interpreted yet, so the format
      // chunk may come before or after it.
      dataAt = body;
      dataSize = static_cast<size_t>(size);
      haveData = true;
    }
    // With a body at 20 and a size of 5 the next chunk starts at 26, not 25. If the pad byte is
    // absent at the end of the file, `pos` lands one past the end and the loop simply stops.
    pos = body + static_cast<size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFmt) {
    error = "no format chunk";
    return false;
  }
  if (!haveData) {
    error = "no data chunk";
    return false;
  }
  bool isFloat = format == kFormatFloat;
  if (format != kFormatPcm && !isFloat) {
    error = "unsupported sample format " + std::to_string(format) + " (only PCM and float)";
    return false;
  }
  if (!CheckSoundLayout(channels, rate, error)) return false;
  bool bitsOk = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) {
    error = std::to_string(bits) + "-bit " + (isFloat ? "float" : "PCM") + " samples are not supported";
    return false;
  }
  // Sample addresses are computed from the bit depth alone, so frames with extra padding would be
  // misread; 16-bit stereo must have blocks of 4 bytes. Passing this test also means blockAlign is
  // not zero for the division below.
  if (blockAlign != channels * (bits / 8)) {
    error = "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
            " channels of " + std::to_string(bits) + " bits";
    return false;
  }
  // Bytes that do not fill a whole frame are dropped: 1003 bytes in blocks of 4 give 250 frames.
  size_t frames = dataSize / blockAlign;
  if (frames == 0) {
    error = "no samples";
    return false;
  }
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.bits = bits;
  out.isFloat = isFloat;
  out.dataOffset = dataAt;
  out.frames = frames;
  return true;
}

bool DecodeWav(std::span<const uint8_t> b, WavData& out, std::string& error) {
  out = {};
  WavLayout layout;
  if (!ParseWav(b, layout, error)) return false;
  out.channels = layout.channels;
  out.sampleRate = layout.sampleRate;
  out.samples.resize(layout.samples());
  float* dst = out.samples.data();
  const size_t n = out.samples.size();
  const uint8_t* data = b.data() + layout.dataOffset;
  if (layout.isPcm16()) {
    // Fetched once before the loop, so the check for the table's first-time construction is not
    // repeated for each sample.
    const float* table = Table16();
    for (size_t i = 0; i < n; ++i) dst[i] = table[U16(data + 2 * i)];
  } else {
    const int bytesPer = layout.bits / 8;
    for (size_t i = 0; i < n; ++i) dst[i] = Sample(data + i * bytesPer, layout.bits, layout.isFloat);
  }
  return true;
}

std::vector<uint8_t> EncodeWav16(const WavData& d) {
  // A channel count of zero or less is written as mono, which keeps the block size and byte rate
  // in the header from becoming zero or negative.
  const uint32_t channels = d.channels > 0 ? static_cast<uint32_t>(d.channels) : 1;
  const uint32_t dataBytes = static_cast<uint32_t>(d.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out the 8 bytes of its own tag and size: 4 for WAVE, 24 for the format
  // chunk and 8 for the data header make 36. Samples take two bytes each, so the data needs no pad
  // byte.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(kFormatPcm);
  u16(channels);
  u32(static_cast<uint32_t>(d.sampleRate));
  u32(static_cast<uint32_t>(d.sampleRate) * channels * 2);
  u16(channels * 2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (float s : d.samples) {
    float c = std::isfinite(s) ? std::fmax(-1.f, std::fmin(1.f, s)) : 0.f;
    // lround rounds halves away from zero, so 0.5 gives 16383.5 and is stored as 16384. The clamp
    // above keeps the result within -32768 to 32767, which the cast to int16_t depends on.
    long v = std::lround(c < 0 ? c * 32768.f : c * 32767.f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return out;
}

bool ReadFileBytes(const std::string& path, FileBytes& out, std::string& error) {
  out = {};
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "file not found or unreadable";
    return false;
  }
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  f.seekg(0, std::ios::beg);
  // tellg gives -1 when the position cannot be determined, so this has to be caught before the
  // value is turned into an unsigned size.
  if (size < 0) {
    error = "read error";
    return false;
  }
  // Left unset: the read writes every byte, and a sound's megabytes are not cleared first.
  out.size = static_cast<size_t>(size);
  // (new T[n] without braces leaves them unset; the browser build's library has no
  // make_unique_for_overwrite.)
  out.words = std::unique_ptr<int16_t[]>(new int16_t[out.size / 2 + 1]);
  // The array has size / 2 + 1 words, so an odd size fits too: 5 bytes get 3 words, or 6 bytes,
  // and an empty file still gets one word.
  f.read(reinterpret_cast<char*>(out.words.get()), size);
  // A count below the measured size, as when the file shrinks after the seek, is a failure; `out`
  // is emptied so that unset memory is not taken for file contents.
  if (f.gcount() != size || f.bad()) {
    out = {};
    error = "read error";
    return false;
  }
  return true;
}

bool ReadWavFile(const std::string& path, WavData& out, std::string& error) {
  FileBytes bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  return DecodeWav(bytes.span(), out, error);
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  // An error from creating the directories is not reported here; if the directory is missing,
  // opening the temporary file fails and gives the message.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  // A name of this process's own, so two builds writing the same file never share one.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "cannot write " + tmp;
      return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      error = "cannot write " + tmp;
      return false;
    }
  }
  // The stream's block has ended, so the file is closed before it gets its final name. The
  // temporary name only adds a suffix to `path`, which keeps both in one directory and lets the
  // rename replace an existing file in one step.
  fs::rename(tmp, path, ec);
  if (ec) {
    // The message is put together before the clean-up because remove overwrites `ec`.
    error = "cannot rename " + tmp + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

bool WriteWavFile(const std::string& path, const WavData& data, std::string& error) {
  return WriteFileAtomically(path, EncodeWav16(data), error);
}

}  // namespace eng
