#include <cmath>
#include <unordered_map>

#include "engine/audio/backend.h"
#include "engine/audio/clip.h"

namespace eng {

struct NullAudioBackend::Voice {
  std::shared_ptr<const AudioClip> clip;
  double position = 0;
  double length = 0;
  bool loop = false;
  bool paused = false;
  VoiceParams params;
};

struct NullAudioBackend::Impl {
  std::unordered_map<VoiceId, Voice> voices;
  VoiceId next = 1;
};

namespace {
double Limit(double t, double length) {
  if (!std::isfinite(t) || t < 0) return 0;
  return t < length ? t : 0;  // past the end reads as the start, as a device would
}
}  // namespace

NullAudioBackend::NullAudioBackend() : impl_(std::make_unique<Impl>()) {}
NullAudioBackend::~NullAudioBackend() = default;

VoiceId NullAudioBackend::Start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop,
                                const VoiceParams& params) {
  if (!clip || clip->frames() <= 0) return 0;
  VoiceId id = impl_->next++;
  if (impl_->next == 0) impl_->next = 1;
  Voice v;
  v.clip = clip;
  v.length = double(clip->frames()) / clip->sampleRate();
  v.position = Limit(offset, v.length);
  v.loop = loop;
  v.params = params;
  impl_->voices[id] = std::move(v);
  return id;
}

void NullAudioBackend::Stop(VoiceId id) { impl_->voices.erase(id); }

void NullAudioBackend::SetPaused(VoiceId id, bool paused) {
  if (auto it = impl_->voices.find(id); it != impl_->voices.end()) it->second.paused = paused;
}

void NullAudioBackend::SetLooping(VoiceId id, bool loop) {
  if (auto it = impl_->voices.find(id); it != impl_->voices.end()) it->second.loop = loop;
}

void NullAudioBackend::Seek(VoiceId id, float seconds) {
  if (auto it = impl_->voices.find(id); it != impl_->voices.end())
    it->second.position = Limit(seconds, it->second.length);
}

void NullAudioBackend::SetParams(VoiceId id, const VoiceParams& params) {
  if (auto it = impl_->voices.find(id); it != impl_->voices.end()) it->second.params = params;
}

VoiceStatus NullAudioBackend::Status(VoiceId id) const {
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return {};
  return {true, it->second.paused, static_cast<float>(it->second.position)};
}

VoiceParams NullAudioBackend::Params(VoiceId id) const {
  auto it = impl_->voices.find(id);
  return it == impl_->voices.end() ? VoiceParams{} : it->second.params;
}

int NullAudioBackend::activeVoices() const { return static_cast<int>(impl_->voices.size()); }

void NullAudioBackend::Advance(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
    Voice& v = it->second;
    if (!v.paused) {
      double pitch = std::isfinite(v.params.pitch) && v.params.pitch > 0 ? v.params.pitch : 1.0;
      v.position += seconds * pitch;
      if (v.position >= v.length) {
        if (!v.loop) {
          it = impl_->voices.erase(it);
          continue;
        }
        v.position = std::fmod(v.position, v.length);
      }
    }
    ++it;
  }
}

}  // namespace eng
