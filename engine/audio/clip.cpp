#include "engine/audio/clip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/audio/vorbis.h"
#include "engine/audio/wav.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// The effects waiting to be decoded, in load order, and the one decoder they take turns on (the
// front one is open in it). Its room is made with the first entries, at load.
struct DecodeQueue {
  std::vector<std::weak_ptr<AudioClip>> waiting;
  size_t front = 0;  // waiting[front..] are still to do
  bool frontOpen = false;
  VorbisDecoder decoder;
  void Pop() {
    waiting[front].reset();
    ++front;
    frontOpen = false;
    decoder.Close();
    if (front == waiting.size()) {  // all done: start over without giving the room back
      waiting.clear();
      front = 0;
    }
  }
};

DecodeQueue& Queue() {
  static DecodeQueue q;
  return q;
}

// The streamed clips loaded and not yet handed to the sound module, in load order. Without a
// sound module (tools, --validate) nobody takes them: the clips released are dropped whenever the
// room is full, so the list never grows past the clips alive.
struct LoadedStreams {
  std::vector<std::weak_ptr<const AudioClip>> clips;
  size_t front = 0;
  void Add(const std::shared_ptr<const AudioClip>& c) {
    if (clips.size() == clips.capacity()) {
      clips.erase(clips.begin(), clips.begin() + static_cast<std::ptrdiff_t>(front));
      front = 0;
      std::erase_if(clips, [](const std::weak_ptr<const AudioClip>& w) { return w.expired(); });
      if (clips.size() == clips.capacity()) clips.reserve(std::max<size_t>(8, 2 * clips.size()));
    }
    clips.push_back(c);
  }
};

LoadedStreams& Streams() {
  static LoadedStreams s;
  return s;
}

}  // namespace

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
  if (!ReadFileBytes(full, file, why)) {
    errors.push_back(path + ": " + why);
    return nullptr;
  }
  // By the bytes; a file that is neither gets the reason of the format its name says.
  const std::span<const uint8_t> bytes = file.span();
  const bool riff = bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0;
  if (LooksLikeOgg(bytes) || (!riff && path.ends_with(".ogg")))
    return LoadVorbis(path, std::move(file), errors);
  if (!ParseWav(file.span(), layout, why)) {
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
  c->fileBytes_ = file.size;
  return c;
}

std::shared_ptr<AudioClip> AudioClip::LoadVorbis(const std::string& path, FileBytes file,
                                                 std::vector<std::string>& errors) {
  VorbisLayout layout;
  std::string why;
  if (!ParseVorbis(file.span(), layout, why)) {
    errors.push_back(path + ": " + why);
    return nullptr;
  }
  auto c = std::make_shared<AudioClip>();
  c->name_ = path;
  c->channels_ = layout.channels;
  c->sampleRate_ = layout.sampleRate;
  c->frames_ = layout.frames;
  c->encoded_ = std::move(file);
  c->streamed_ = c->length() > kStreamSeconds;
  if (c->streamed_) Streams().Add(c);
  if (!c->streamed_) {
    const size_t samples = static_cast<size_t>(layout.frames) * static_cast<size_t>(layout.channels);
    // Left unset: DecodePending writes every sample before pcm16() shows them.
    c->file_ = std::unique_ptr<int16_t[]>(new int16_t[samples]);
    c->fileBytes_ = samples * sizeof(int16_t);
    DecodeQueue& q = Queue();
    if (q.waiting.capacity() == q.waiting.size()) q.waiting.reserve(std::max<size_t>(32, 2 * q.waiting.size()));
    q.waiting.push_back(c);
    q.decoder.Reserve();
  }
  return c;
}

std::shared_ptr<const AudioClip> AudioClip::DecodePending(int64_t frames) {
  DecodeQueue& q = Queue();
  while (frames > 0 && q.front < q.waiting.size()) {
    std::shared_ptr<AudioClip> c = q.waiting[q.front].lock();
    if (!c) {
      q.Pop();
      continue;
    }
    const size_t ch = static_cast<size_t>(c->channels_);
    int16_t* out = c->file_.get();
    auto silenceFrom = [&](int64_t frame, const std::string& why) {
      Log::Error(c->name_ + ": " + why + "; it plays silence from there");
      std::fill(out + size_t(frame) * ch, out + size_t(c->frames_) * ch, int16_t(0));
      c->decoded_ = c->frames_;
    };
    if (!q.frontOpen) {
      q.frontOpen = q.decoder.Open(c->encoded()) && q.decoder.channels() == c->channels_ &&
                    (c->decoded_ == 0 || q.decoder.Seek(c->decoded_));
      if (!q.frontOpen) silenceFrom(c->decoded_, "the Vorbis headers cannot be decoded (damaged?)");
    }
    if (c->decoded_ < c->frames_) {
      const int want = static_cast<int>(std::min(frames, c->frames_ - c->decoded_));
      const int got = q.decoder.Read(out + size_t(c->decoded_) * ch, want);
      c->decoded_ += got;
      frames -= got;
      if (got < want)
        silenceFrom(c->decoded_, "the audio stops at frame " + std::to_string(c->decoded_) + " of " +
                                     std::to_string(c->frames_) + " (damaged or truncated?)");
    }
    if (c->decoded_ >= c->frames_) {
      c->pcm16_ = {out, size_t(c->frames_) * ch};
      q.Pop();
      return c;
    }
  }
  return nullptr;
}

size_t AudioClip::pendingDecodes() {
  const DecodeQueue& q = Queue();
  return q.waiting.size() - q.front;
}

std::shared_ptr<const AudioClip> AudioClip::NextLoadedStream() {
  LoadedStreams& s = Streams();
  while (s.front < s.clips.size()) {
    std::shared_ptr<const AudioClip> c = s.clips[s.front].lock();
    s.clips[s.front++].reset();
    if (c) return c;
  }
  s.clips.clear();  // all handed: start over without giving the room back
  s.front = 0;
  return nullptr;
}

size_t AudioClip::memoryHeld() const {
  return encoded_.size + fileBytes_ + samples_.size() * sizeof(float);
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
