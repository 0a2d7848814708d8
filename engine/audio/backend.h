#pragma once
// What plays the sound: the engine computes each voice's final gain, pitch and direction and a
// backend turns voices into sound (or, headless, only keeps their time).
//
// A voice is one playback of one clip with its own play position. Voices that reach the end of a
// clip without looping finish by themselves; their status then reads inactive and their id stays
// dead. All calls come from the main thread. Unknown or finished ids are ignored.
#include <cstdint>
#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

namespace eng {

class AudioClip;

using VoiceId = uint32_t;  // 0 is never a voice

struct VoiceParams {
  float gain = 1;   // linear, >= 0, everything (volume, mixer, distance) already applied
  float pitch = 1;  // playback rate, > 0
  // Where the sound comes from, in the listener's frame (x right, y up, z forward), unit length;
  // the zero vector means centred (no panning).
  glm::vec3 direction{0, 0, 0};
  float spread = 0;  // degrees, 0..360: how wide a positional sound is
};

struct VoiceStatus {
  bool active = false;  // playing or paused, not yet finished
  bool paused = false;
  float position = 0;   // seconds into the clip
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // Starts a voice at `offset` seconds (limited to the clip). 0 when nothing can play (no clip,
  // an empty clip, or no voice left).
  virtual VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop,
                        const VoiceParams& params) = 0;
  virtual void Stop(VoiceId id) = 0;
  virtual void SetPaused(VoiceId id, bool paused) = 0;
  virtual void SetLooping(VoiceId id, bool loop) = 0;
  virtual void Seek(VoiceId id, float seconds) = 0;
  virtual void SetParams(VoiceId id, const VoiceParams& params) = 0;
  virtual VoiceStatus Status(VoiceId id) const = 0;
  // A clip's samples are all there (a decoded effect): a backend that uploads clips may do it now
  // instead of when a voice first starts the clip. A streamed clip (a long track) was loaded: a
  // backend that decodes streams may get the first voice's stream ready ahead, as long as that
  // voice sounds exactly as one started without it.
  virtual void Prepare(const std::shared_ptr<const AudioClip>& /*clip*/) {}
  virtual int activeVoices() const = 0;
  // Moves playback on by `seconds` of real time. A sound device plays by itself and ignores it;
  // the headless and loopback backends advance (and render) here.
  virtual void Advance(double /*seconds*/) {}
};

// Keeps every voice's time and status without making sound: for headless runs and tests.
class NullAudioBackend : public AudioBackend {
 public:
  NullAudioBackend();
  ~NullAudioBackend() override;
  std::string_view name() const override { return "null"; }
  VoiceId Start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop,
                const VoiceParams& params) override;
  void Stop(VoiceId id) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetLooping(VoiceId id, bool loop) override;
  void Seek(VoiceId id, float seconds) override;
  void SetParams(VoiceId id, const VoiceParams& params) override;
  VoiceStatus Status(VoiceId id) const override;
  int activeVoices() const override;
  void Advance(double seconds) override;
  // The parameters a voice was last given (defaults for unknown ids), for tests.
  VoiceParams Params(VoiceId id) const;

 private:
  struct Voice;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
