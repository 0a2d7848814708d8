#pragma once
// WAV (RIFF/WAVE) files: reading them into float samples and writing 16-bit PCM.
//
// Read: integer PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits, plain or in the
// extensible header, mono or stereo, 1 000 to 384 000 frames per second. Chunks other than "fmt "
// and "data" are skipped. Samples come out interleaved in [-1, 1]; non-finite float samples become
// 0. Anything else is refused with a message saying what is wrong (never a crash, whatever the
// bytes).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

struct WavData {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // interleaved, frames * channels values
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Where a file's samples are and how they are stored: its header, with every check DecodeWav makes.
struct WavLayout {
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  bool isFloat = false;
  size_t dataOffset = 0;  // of the first sample, from the start of the file; always even
  size_t frames = 0;      // whole frames in the data chunk (a partial last frame is left out)
  size_t samples() const { return frames * static_cast<size_t>(channels); }
  bool isPcm16() const { return !isFloat && bits == 16; }
};
// The layouts every sound reader takes: mono or stereo, 1 000 to 384 000 frames per second. False
// with `error` saying what is wrong otherwise.
bool CheckSoundLayout(int channels, uint32_t rate, std::string& error);

// Reads a whole file's header. On failure returns false and sets `error` (without a file name).
bool ParseWav(std::span<const uint8_t> bytes, WavLayout& out, std::string& error);

// Decodes a whole file's bytes. On failure returns false and sets `error` (without a file name).
bool DecodeWav(std::span<const uint8_t> bytes, WavData& out, std::string& error);

// Encodes interleaved samples as 16-bit PCM: each sample limited to [-1, 1], then scaled by 32768
// when negative and 32767 otherwise, rounded to nearest.
std::vector<uint8_t> EncodeWav16(const WavData& data);

// A whole file's bytes, held in 16-bit units (the last one padded) so that the samples of a
// 16-bit PCM file can be used where they lie.
struct FileBytes {
  std::unique_ptr<int16_t[]> words;
  size_t size = 0;  // in bytes
  std::span<const uint8_t> span() const { return {reinterpret_cast<const uint8_t*>(words.get()), size}; }
};
// Reads a whole file; `error` gets the reason (the caller names the file).
bool ReadFileBytes(const std::string& path, FileBytes& out, std::string& error);

// Reads and decodes a file; `error` gets the reason (the caller names the file).
bool ReadWavFile(const std::string& path, WavData& out, std::string& error);
// Writes through a temporary file and a rename, so readers never see half a file.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
// Writes 16-bit PCM (EncodeWav16) as WriteFileAtomically does.
bool WriteWavFile(const std::string& path, const WavData& data, std::string& error);

}  // namespace eng
