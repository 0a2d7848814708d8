#pragma once
// Sound clips: sample data shared by every source that plays it.
//
// A clip comes from a WAV asset ("sounds/jump.wav", see engine/audio/wav.h) or is made in code.
// The samples are held in the form the output plays: a 16-bit PCM file (what the game's build
// writes) keeps its integers as read, without a pass over them; any other file, and a clip made
// in code, holds floats in [-1, 1].
// A clip field in a scene or record names the asset path. When the file is missing or malformed,
// loading reports an error naming the WAV file (and the field), and the field still gets a clip:
// a silent one of length 0 that remembers its path and the reason, so the owner can say which of
// its sounds is broken. Playing a silent clip does nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

  // The asset path, or the name given in code.
  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return frames_; }
  float length() const { return sampleRate_ > 0 ? static_cast<float>(double(frames_) / sampleRate_) : 0.f; }
  // Interleaved samples: exactly one of the two is non-empty for a playable clip.
  const std::vector<float>& samples() const { return samples_; }
  std::span<const int16_t> pcm16() const { return pcm16_; }
  // Empty for a usable clip; the reason it could not be loaded otherwise.
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

 private:
  static std::shared_ptr<AudioClip> Make(std::string name, int channels, int sampleRate,
                                         std::vector<float> interleaved, bool limit);

  std::string name_;
  std::string error_;
  int channels_ = 1;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  std::vector<float> samples_;
  std::unique_ptr<int16_t[]> file_;  // a 16-bit file as read; pcm16_ lies in it
  std::span<const int16_t> pcm16_;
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
