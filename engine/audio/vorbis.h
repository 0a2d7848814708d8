#pragma once
// Ogg Vorbis files (what the game's build writes for its sounds): the layout read from the pages
// without decoding, and a decoder over a file's bytes.
//
// Read: one logical stream of Vorbis audio, mono or stereo, 1 000 to 384 000 frames per second,
// starting at frame 0 (the length is the last page's granule position). Anything else is refused
// with a message saying what is wrong (never a crash, whatever the bytes). Samples decode to
// 16-bit integers; DecodeVorbis gives floats in [-1, 1] scaled as a 16-bit WAV reads
// (engine/audio/wav.h).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/wav.h"

struct stb_vorbis;

namespace eng {

struct VorbisLayout {
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
};
// True when the bytes start like an Ogg file (whatever follows).
bool LooksLikeOgg(std::span<const uint8_t> bytes);
// Reads the stream's layout from its first and last pages (no decoding: cheap for any length).
// On failure returns false and sets `error` (without a file name).
bool ParseVorbis(std::span<const uint8_t> bytes, VorbisLayout& out, std::string& error);

// Decodes a file's bytes from any frame on. The decoder keeps its working memory (a block made on
// the first Open, grown only when a file needs more) across Opens, so opening, reading and seeking
// again allocate nothing. Main thread or one thread per decoder.
class VorbisDecoder {
 public:
  VorbisDecoder();
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // Starts at frame 0 of `bytes`, which must stay alive while the decoder reads them. False when
  // they cannot be decoded (the decoder is closed then).
  bool Open(std::span<const uint8_t> bytes);
  // Makes the working memory now rather than in the first Open.
  void Reserve();
  void Close();
  bool open() const { return v_ != nullptr; }
  int channels() const { return channels_; }
  // Decodes up to `frames` frames into `out` (interleaved, channels() values a frame); returns the
  // frames written: fewer only at the end of the stream or at damaged data, 0 there.
  int Read(int16_t* out, int frames);
  // Moves to `frame` (0 .. the length); false when the data there cannot be reached.
  bool Seek(int64_t frame);
  // Bytes of working memory held.
  size_t memoryHeld() const { return arenaSize_; }

 private:
  stb_vorbis* v_ = nullptr;
  int channels_ = 0;
  std::unique_ptr<char[]> arena_;
  size_t arenaSize_ = 0;
};

// Decodes a whole file's bytes. On failure returns false and sets `error` (without a file name).
bool DecodeVorbis(std::span<const uint8_t> bytes, WavData& out, std::string& error);
// Reads and decodes a file; `error` gets the reason (the caller names the file).
bool ReadVorbisFile(const std::string& path, WavData& out, std::string& error);

}  // namespace eng
