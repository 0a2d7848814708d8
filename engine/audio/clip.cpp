#include "engine/audio/clip.h"

#include <bit>
#include <cmath>

#include "engine/audio/wav.h"

namespace eng {

std::shared_ptr<AudioClip> AudioClip::LoadAsset(AssetDB& db, const std::string& path,
                                                std::vector<std::string>& errors) {
  std::string full = db.Resolve(path);
  if (full.empty()) {
    errors.push_back(path + ": not a valid asset path");
    return nullptr;
  }
  FileBytes file;
  WavLayout layout;
  std::string why;
  if (!ReadFileBytes(full, file, why) || !ParseWav(file.span(), layout, why)) {
    errors.push_back(path + ": " + why);
    return nullptr;
  }
  if (!layout.isPcm16()) {
    WavData wav;
    if (!DecodeWav(file.span(), wav, why)) {
      errors.push_back(path + ": " + why);
      return nullptr;
    }
    // The decoder's samples are finite and in range already.
    return Make(path, wav.channels, wav.sampleRate, std::move(wav.samples), false);
  }
  // WAV is little-endian; so is every machine the game runs on, where the samples stay as read.
  int16_t* pcm = file.words.get() + layout.dataOffset / 2;
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < layout.samples(); ++i) {
      const auto u = static_cast<uint16_t>(pcm[i]);
      pcm[i] = static_cast<int16_t>(static_cast<uint16_t>(u >> 8 | u << 8));
    }
  auto c = std::make_shared<AudioClip>();
  c->name_ = path;
  c->channels_ = layout.channels;
  c->sampleRate_ = layout.sampleRate;
  c->frames_ = static_cast<int64_t>(layout.frames);
  c->pcm16_ = {pcm, layout.samples()};
  c->file_ = std::move(file.words);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<float> s) {
  return Make(std::move(name), channels, sampleRate, std::move(s), true);
}

std::shared_ptr<AudioClip> AudioClip::Make(std::string name, int channels, int sampleRate,
                                           std::vector<float> s, bool limit) {
  auto c = std::make_shared<AudioClip>();
  c->name_ = std::move(name);
  if ((channels != 1 && channels != 2) || sampleRate <= 0) {
    c->error_ = "unsupported layout: " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz";
    return c;
  }
  s.resize(s.size() - s.size() % static_cast<size_t>(channels));  // whole frames only
  if (limit)
    for (float& x : s) x = std::isfinite(x) ? std::fmax(-1.f, std::fmin(1.f, x)) : 0.f;
  c->channels_ = channels;
  c->sampleRate_ = sampleRate;
  c->frames_ = static_cast<int64_t>(s.size()) / channels;
  c->samples_ = std::move(s);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Failed(std::string path, std::string error) {
  auto c = std::make_shared<AudioClip>();
  c->name_ = std::move(path);
  c->error_ = error.empty() ? "could not be loaded" : std::move(error);
  return c;
}

void FieldTraits<std::shared_ptr<AudioClip>>::Read(std::shared_ptr<AudioClip>& v, const nlohmann::json& j,
                                                   ReadContext& ctx, const JsonPath& p) {
  if (j.is_null()) return v.reset();
  if (!j.is_string()) return ctx.Error(p, "expected a sound clip path or null");
  const std::string& path = j.get_ref<const std::string&>();
  if (!ctx.assets()) return ctx.Error(p, "assets cannot be referenced here");
  std::vector<std::string> errors;
  v = ctx.assets()->Load<AudioClip>(path, &errors);
  if (v) return;
  std::string why = errors.empty() ? path + ": could not be loaded" : errors.front();
  ctx.Error(p, "cannot load sound clip \"" + path + "\": " + why);
  v = AudioClip::Failed(path, why);
}

}  // namespace eng
