/*
 * Turns Ogg Vorbis bytes into a stream layout and into 16-bit or float samples, with stb_vorbis
 * doing the decoding. ParseVorbis looks at the page framing alone: channels and rate come from the
 * first page, the length from the last whole page with the same serial number. VorbisDecoder lends
 * stb_vorbis a block of its own memory and has to be opened before Read or Seek do anything.
 * DecodeVorbis joins the two: it sizes its buffer from the layout, then requires the decoder to
 * deliver exactly that many frames.
 */
#include "engine/audio/vorbis.h"

#include <cstring>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace eng {

namespace {

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

constexpr size_t kPageHeader = 27;  // up to and including the segment count
// What the game's files need (the codebooks of a 44.1 kHz stream and a block's scratch), with room.
constexpr size_t kFirstArena = 256 * 1024;
constexpr size_t kMaxArena = 16 * 1024 * 1024;

// The size of the page at `at` (header, segment table and body), or 0 when none fits there.
size_t PageSize(std::span<const uint8_t> b, size_t at) {
  // The order of these tests matters: `at` is compared with the size first so the subtraction
  // cannot wrap, and 27 bytes must remain before the tag, the version byte and the segment count
  // are read.
  if (at > b.size() || b.size() - at < kPageHeader || std::memcmp(b.data() + at, "OggS", 4) != 0 ||
      b[at + 4] != 0)
    return 0;
  const size_t segments = b[at + 26];
  if (b.size() - at - kPageHeader < segments) return 0;
  // Each table byte stands for 0 to 255 bytes of body, so a page whose two segments are 255 and 10
  // long takes 27 + 2 + 265 = 294 bytes.
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += b[at + kPageHeader + i];
  const size_t size = kPageHeader + segments + body;
  return size <= b.size() - at ? size : 0;
}

}  // namespace

bool LooksLikeOgg(std::span<const uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

bool ParseVorbis(std::span<const uint8_t> b, VorbisLayout& out, std::string& error) {
  out = {};
  const size_t first = PageSize(b, 0);
  if (first == 0) {
    error = LooksLikeOgg(b) ? "the first Ogg page is cut short (truncated?)" : "not an Ogg file (no OggS header)";
    return false;
  }
  const size_t body = kPageHeader + b[26];
  const uint8_t* id = b.data() + body;
  if (first - body < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) {
    error = "not an Ogg Vorbis file (its first packet is no Vorbis identification header)";
    return false;
  }
  if (U32(id + 7) != 0) {
    error = "Vorbis version " + std::to_string(U32(id + 7)) + " is not supported";
    return false;
  }
  const int channels = id[11];
  const uint32_t rate = U32(id + 12);
  if (!CheckSoundLayout(channels, rate, error)) return false;
  // The length: the granule position of the stream's last whole page.
  const uint32_t serial = U32(b.data() + 14);
  uint64_t granule = ~uint64_t(0);
  // Searches backwards from the last offset where a page header still fits: with 100 bytes `at`
  // starts at 74 and the first offset tried is 73, which leaves exactly 27. A last page that is
  // cut off has PageSize 0 and is passed over, as are pages of another stream.
  for (size_t at = b.size() >= kPageHeader ? b.size() - kPageHeader + 1 : 0; at-- > 0;) {
    if (b[at] != 'O' || PageSize(b, at) == 0 || U32(b.data() + at + 14) != serial) continue;
    const uint64_t g = U64(b.data() + at + 6);
    if (g == ~uint64_t(0)) continue;  // a page on which no packet ends
    granule = g;
    break;
  }
  if (granule == ~uint64_t(0) || granule == 0) {
    error = "no samples";
    return false;
  }
  // DecodeVorbis passes the length to Read as an int and Seek refuses larger frames, so longer
  // streams are turned away here.
  if (granule > uint64_t(INT32_MAX)) {
    error = "longer than " + std::to_string(INT32_MAX) + " frames";
    return false;
  }
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.frames = static_cast<int64_t>(granule);
  return true;
}

VorbisDecoder::VorbisDecoder() = default;
VorbisDecoder::~VorbisDecoder() { Close(); }

void VorbisDecoder::Close() {
  if (v_) stb_vorbis_close(v_);  // frees nothing: its memory is the arena
  v_ = nullptr;
  channels_ = 0;
}

bool VorbisDecoder::Open(std::span<const uint8_t> bytes) {
  Close();
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
  Reserve();
  // Only running out of memory is retried, with the block doubled from 256 KiB up to 16 MiB;
  // another error ends the attempt. v_ is null after a failed open, so no decoder still points
  // into the block being replaced.
  for (;;) {
    stb_vorbis_alloc alloc{arena_.get(), static_cast<int>(arenaSize_)};
    int err = 0;
    v_ = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, &alloc);
    if (v_) break;
    if (err != VORBIS_outofmem || arenaSize_ >= kMaxArena) return false;
    arenaSize_ *= 2;
    arena_.reset(new char[arenaSize_]);
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v_);
  if (info.channels != 1 && info.channels != 2) {
    Close();
    return false;
  }
  channels_ = info.channels;
  return true;
}

void VorbisDecoder::Reserve() {
  if (arena_) return;
  arena_.reset(new char[kFirstArena]);
  arenaSize_ = kFirstArena;
}

int VorbisDecoder::Read(int16_t* out, int frames) {
  if (!v_ || frames <= 0) return 0;
  int done = 0;
  while (done < frames) {
    // The library takes a count of 16-bit values but returns frames. With 100 of 300 stereo frames
    // done, this call writes from out + 200 and offers room for 400 values.
    const int n = stb_vorbis_get_samples_short_interleaved(v_, channels_, out + size_t(done) * size_t(channels_),
                                                           (frames - done) * channels_);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

bool VorbisDecoder::Seek(int64_t frame) {
  if (!v_ || frame < 0 || frame > INT32_MAX) return false;
  return frame == 0 ? stb_vorbis_seek_start(v_) != 0 : stb_vorbis_seek(v_, static_cast<unsigned>(frame)) != 0;
}

bool DecodeVorbis(std::span<const uint8_t> bytes, WavData& out, std::string& error) {
  out = {};
  VorbisLayout layout;
  if (!ParseVorbis(bytes, layout, error)) return false;
  VorbisDecoder decoder;
  // Read writes the decoder's channel count per frame while the buffer below is sized from the
  // layout, so the two must agree before anything is decoded.
  if (!decoder.Open(bytes) || decoder.channels() != layout.channels) {
    error = "the Vorbis headers cannot be decoded (damaged?)";
    return false;
  }
  std::vector<int16_t> pcm(size_t(layout.frames) * size_t(layout.channels));
  const int got = decoder.Read(pcm.data(), static_cast<int>(layout.frames));
  // A partial decode counts as a failure, and `out` is still empty at this point, so the caller
  // gets no shortened sound.
  if (got != layout.frames) {
    error = "the audio stops at frame " + std::to_string(got) + " of " + std::to_string(layout.frames) +
            " (damaged or truncated?)";
    return false;
  }
  out.channels = layout.channels;
  out.sampleRate = layout.sampleRate;
  out.samples.resize(pcm.size());
  // Each sign has its own divisor, so -32768 becomes exactly -1 and 32767 exactly 1.
  for (size_t i = 0; i < pcm.size(); ++i)
    out.samples[i] = pcm[i] < 0 ? float(pcm[i]) / 32768.f : float(pcm[i]) / 32767.f;
  return true;
}

bool ReadVorbisFile(const std::string& path, WavData& out, std::string& error) {
  FileBytes bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  return DecodeVorbis(bytes.span(), out, error);
}

}  // namespace eng
