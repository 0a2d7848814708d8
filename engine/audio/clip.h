#pragma once
// Sound clips: sample data shared by every source that plays it.
//
// A clip comes from a sound asset or is made in code. Assets are Ogg Vorbis ("sounds/jump.ogg",
// what the game's build writes; see engine/audio/vorbis.h) or WAV (engine/audio/wav.h), told apart
// by their bytes, not their names.
//
// An Ogg Vorbis clip keeps its file's bytes, and loading reads only its layout (channels, rate,
// length), so a scene's sounds cost no decoding while it loads:
//   - a long one (over kStreamSeconds: music, ambience) is streamed: each voice decodes it as it
//     plays (see the backends), and its samples are never held whole; the clip is announced to
//     the sound module (NextLoadedStream), whose backend may open its first voice's stream ahead;
//   - a short one (an effect) is decoded once, a slice at a time from the frame loop
//     (DecodePending, called by the sound module), into 16-bit samples made when it loaded. Until
//     they are all there, pcm16() is empty and a voice that starts it streams it instead.
// A WAV clip holds its samples in the form the output plays: a 16-bit PCM file keeps its integers
// as read, without a pass over them; any other file, and a clip made in code, holds floats in
// [-1, 1].
// A clip field in a scene or record names the asset path. When the file is missing or malformed,
// loading reports an error naming the WAV file (and the field), and the field still gets a clip:
// a silent one of length 0 that remembers its path and the reason, so the owner can say which of
// its sounds is broken. Playing a silent clip does nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/wav.h"
#include "engine/core/asset.h"
#include "engine/core/field_traits.h"

namespace eng {

class AudioClip : public Asset {
 public:
  static std::shared_ptr<AudioClip> LoadAsset(AssetDB& db, const std::string& path,
                                              std::vector<std::string>& errors);
  // A clip from interleaved samples in [-1, 1] (values outside are limited, non-finite become 0).
  // `channels` must be 1 or 2 and `sampleRate` positive, otherwise the clip is silent.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                std::vector<float> interleaved);
  // The stand-in for a clip that could not be loaded.
  static std::shared_ptr<AudioClip> Failed(std::string path, std::string error);

  // Ogg Vorbis clips longer than this are streamed.
  static constexpr float kStreamSeconds = 4;
  // Decodes the effects loaded but not yet decoded, in load order, up to `frames` frames in this
  // call, and stops early after a clip is complete: returns that clip (null otherwise), so a
  // caller can upload it, one clip per call. Allocates nothing. A clip whose data turn out to be
  // damaged keeps the samples decoded so far, then silence, and the error is logged naming its
  // file. Clips released before their turn are skipped.
  static std::shared_ptr<const AudioClip> DecodePending(int64_t frames);
  // How many clips still wait for DecodePending.
  static size_t pendingDecodes();
  // The streamed clips loaded since the last call, one a call in load order (null when none is
  // left; clips released meanwhile are skipped), so the sound module can tell the backend, which
  // may open a stream ahead for each one's first voice. Allocates nothing.
  static std::shared_ptr<const AudioClip> NextLoadedStream();

  // The asset path, or the name given in code.
  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return frames_; }
  float length() const { return sampleRate_ > 0 ? static_cast<float>(double(frames_) / sampleRate_) : 0.f; }
  // Interleaved samples: exactly one of the two is non-empty for a playable clip.
  const std::vector<float>& samples() const { return samples_; }
  std::span<const int16_t> pcm16() const { return pcm16_; }
  // An Ogg Vorbis clip's file bytes (empty for other clips); they live as long as the clip.
  std::span<const uint8_t> encoded() const { return encoded_.span(); }
  bool streamed() const { return streamed_; }
  // Bytes of sound data the clip holds: its file's bytes and its decoded samples.
  size_t memoryHeld() const;
  // Empty for a usable clip; the reason it could not be loaded otherwise.
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

 private:
  static std::shared_ptr<AudioClip> LoadVorbis(const std::string& path, FileBytes file,
                                               std::vector<std::string>& errors);
  static std::shared_ptr<AudioClip> Make(std::string name, int channels, int sampleRate,
                                         std::vector<float> interleaved, bool limit);

  std::string name_;
  std::string error_;
  int channels_ = 1;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  std::vector<float> samples_;
  std::unique_ptr<int16_t[]> file_;  // a 16-bit WAV as read, or an effect's decoded samples
  size_t fileBytes_ = 0;             // of file_
  std::span<const int16_t> pcm16_;   // in file_; set once every sample is there
  FileBytes encoded_;                // an Ogg Vorbis file as read
  bool streamed_ = false;
  int64_t decoded_ = 0;  // frames of an effect decoded into file_ so far
};

// Clip fields: an asset path or null. See the contract at the top of this file.
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> : FieldTraitsBase<std::shared_ptr<AudioClip>> {
  static std::string Name() { return "audioclip"; }
  static void Read(std::shared_ptr<AudioClip>& v, const nlohmann::json& j, ReadContext& ctx,
                   const JsonPath& p);
  static nlohmann::json Write(const std::shared_ptr<AudioClip>& v, WriteContext&) {
    if (!v) return nullptr;
    return v->name();
  }
};

}  // namespace eng
