/*
 * Keeps the listener's pose and velocity and turns each source's settings into voice parameters
 * measured against them. Update follows the listener before it ticks the sources, since ParamsFor
 * reads the stored listener state. Attach adds a slot to the shared list, Detach only empties one,
 * and Update removes the empty slots after its walk.
 */
#include "engine/audio/audio_module.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"

namespace eng {

namespace {
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// A null backend is replaced by the silent one, so backend_ can be dereferenced without a check.
AudioModule::AudioModule(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

AudioModule::~AudioModule() = default;

int AudioModule::sourceCount() const {
  int n = 0;
  for (auto& s : sources_) n += s ? 1 : 0;
  return n;
}

void AudioModule::Attach(AudioSource& source) {
  if (!engine_) engine_ = &source.engine();
  sources_.emplace_back(&source);
}

void AudioModule::Detach(AudioSource& source) {
  // The slot is emptied, not erased, so the indexes of a walk in Update stay valid.
  for (auto& s : sources_)
    if (s.get() == &source) s.reset();
}

void AudioModule::PollInput() {
  Engine* e = engine_ ? engine_ : Engine::TryGet();
  if (e) backend_->Advance(e->time().unscaledDeltaTime);
}

void AudioModule::FollowListener(float dt) {
  glm::vec3 p{0};
  glm::quat r{1, 0, 0, 0};
  if (Component* cam = engine_ ? engine_->mainCamera.get() : nullptr) {
    p = cam->transform().position();
    r = cam->transform().rotation();
    if (!Finite(p)) p = glm::vec3(0);
    // A near-zero quaternion has no direction to normalize, so it counts as unrotated.
    if (!std::isfinite(r.w) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) ||
        glm::dot(r, r) < 1e-12f)
      r = glm::quat(1, 0, 0, 0);
  }
  // Needs the previous position, so it comes before the overwrite; the first call gives zero, not
  // a jump from the origin.
  listenerVelocity_ = haveListener_ && dt > 0 ? (p - listenerPosition_) / dt : glm::vec3(0);
  listenerPosition_ = p;
  listenerRotation_ = glm::normalize(r);
  haveListener_ = true;
}

void AudioModule::Update() {
  if (!engine_) engine_ = Engine::TryGet();
  float dt = engine_ ? engine_->time().unscaledDeltaTime : 0.f;
  FollowListener(dt);
  // Effects decode a slice a frame, and each is uploaded in the frame it is complete in.
  if (auto ready = AudioClip::DecodePending(kDecodeFramesPerUpdate)) backend_->Prepare(ready);
  // Long tracks loaded since: the backend may open their first voice's stream ahead.
  while (auto loaded = AudioClip::NextLoadedStream()) backend_->Prepare(loaded);
  // Index walk: nothing here adds sources, but a source may be freed by a destroy hook elsewhere.
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i].get();
    if (!s) continue;
    s->Tick(*this, dt);
    if (s->temporary_ && !s->anyVoice() && engine_) engine_->Destroy(&s->object());
  }
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
}

VoiceParams AudioModule::ParamsFor(const AudioSource& s, float extraGain) const {
  VoiceParams p;
  float gain = s.mute() ? 0.f : s.volume() * extraGain * s.output().Gain();
  float pitch = s.pitch();
  const float blend = s.spatialBlend();
  if (blend > 0) {
    glm::vec3 pos = s.transform().position();
    if (!Finite(pos)) pos = listenerPosition_;
    glm::vec3 rel = pos - listenerPosition_;
    float d = glm::length(rel);
    if (!std::isfinite(d)) d = 0;
    // Blend fades between no attenuation and full: a distance gain of 0.2 at blend 0.5 gives 1 +
    // (0.2 - 1) * 0.5 = 0.6.
    gain *= 1 + (s.DistanceGain(d) - 1) * blend;
    if (d > 1e-4f) {
      glm::vec3 local = glm::inverse(listenerRotation_) * (rel / d);
      // Pulls the direction towards straight ahead as blend falls. A source directly behind at
      // blend 0.5 cancels to zero length, which is sent as centred.
      glm::vec3 mix = glm::vec3(0, 0, 1) + (local - glm::vec3(0, 0, 1)) * blend;
      float len = glm::length(mix);
      p.direction = len > 1e-4f ? mix / len : glm::vec3(0);
      // Doppler: speeds along the line from source to listener, positive towards the other.
      if (s.dopplerLevel() > 0) {
        glm::vec3 toListener = -rel / d;
        // Limiting both speeds to half that of sound keeps the divisor c - vs at 171.5 or more.
        const float c = kSpeedOfSound, lim = 0.5f * kSpeedOfSound;
        float vs = std::clamp(glm::dot(s.velocity_, toListener), -lim, lim);
        float vl = std::clamp(-glm::dot(listenerVelocity_, toListener), -lim, lim);
        if (std::isfinite(vs) && std::isfinite(vl)) {
          // A source approaching a still listener at 34.3 gives 343 / 308.7, about 1.11, so a
          // higher pitch.
          float shift = (c + vl) / (c - vs);
          pitch *= std::clamp(1 + (shift - 1) * s.dopplerLevel() * blend, 0.5f, 2.f);
        }
      }
    }
    p.spread = s.spread();
  }
  // A gain that is not finite becomes silence, while such a pitch falls back to normal speed.
  p.gain = std::isfinite(gain) ? std::clamp(gain, 0.f, 1000.f) : 0.f;
  p.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.f) : 1.f;
  return p;
}

}  // namespace eng
