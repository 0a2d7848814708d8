/*
 * Stands in for a sound device by keeping time without making sound. Start adds a voice to the
 * list, and only Advance moves positions on, by the seconds it is given, dropping the voices that
 * reach their end. The calls that take an id look the voice up, and do nothing or return a default
 * value once it is gone.
 */
#include <cmath>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/audio/clip.h"

namespace eng {

struct NullAudioBackend::Voice {
  VoiceId id = 0;
  std::shared_ptr<const AudioClip> clip;
  double position = 0;
  double length = 0;
  bool loop = false;
  bool paused = false;
  VoiceParams params;
};

// The playing voices in a flat list whose room is kept, so that starting a sound in a steady
// scene does not allocate.
struct NullAudioBackend::Impl {
  Impl() { voices.reserve(32); }
  std::vector<Voice> voices;
  VoiceId next = 1;
  Voice* Find(VoiceId id) {
    for (Voice& v : voices)
      if (v.id == id) return &v;
    return nullptr;
  }
  void Erase(size_t i) {
    // The last voice fills the gap, so order is not kept and pointers from Find go stale. The test
    // avoids moving a voice onto itself.
    if (i + 1 != voices.size()) voices[i] = std::move(voices.back());
    voices.pop_back();
  }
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
  // A clip without frames would have length 0, which Advance could not wrap a loop around.
  if (!clip || clip->frames() <= 0) return 0;
  VoiceId id = impl_->next++;
  // 0 is what Start returns for no voice, so the counter skips it when it wraps.
  if (impl_->next == 0) impl_->next = 1;
  Voice v;
  v.id = id;
  v.clip = clip;
  v.length = double(clip->frames()) / clip->sampleRate();
  v.position = Limit(offset, v.length);
  v.loop = loop;
  v.params = params;
  impl_->voices.push_back(std::move(v));
  return id;
}

void NullAudioBackend::Stop(VoiceId id) {
  if (Voice* v = impl_->Find(id)) impl_->Erase(size_t(v - impl_->voices.data()));
}

void NullAudioBackend::SetPaused(VoiceId id, bool paused) {
  if (Voice* v = impl_->Find(id)) v->paused = paused;
}

void NullAudioBackend::SetLooping(VoiceId id, bool loop) {
  if (Voice* v = impl_->Find(id)) v->loop = loop;
}

void NullAudioBackend::Seek(VoiceId id, float seconds) {
  if (Voice* v = impl_->Find(id)) v->position = Limit(seconds, v->length);
}

void NullAudioBackend::SetParams(VoiceId id, const VoiceParams& params) {
  if (Voice* v = impl_->Find(id)) v->params = params;
}

VoiceStatus NullAudioBackend::Status(VoiceId id) const {
  const Voice* v = impl_->Find(id);
  if (!v) return {};
  return {true, v->paused, static_cast<float>(v->position)};
}

VoiceParams NullAudioBackend::Params(VoiceId id) const {
  const Voice* v = impl_->Find(id);
  return v ? v->params : VoiceParams{};
}

int NullAudioBackend::activeVoices() const { return static_cast<int>(impl_->voices.size()); }

void NullAudioBackend::Advance(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  for (size_t i = 0; i < impl_->voices.size();) {
    Voice& v = impl_->voices[i];
    if (!v.paused) {
      double pitch = std::isfinite(v.params.pitch) && v.params.pitch > 0 ? v.params.pitch : 1.0;
      v.position += seconds * pitch;
      if (v.position >= v.length) {
        if (!v.loop) {
          // i stays put, since Erase has moved the last voice into this slot.
          impl_->Erase(i);
          continue;
        }
        // Keeps the overshoot, even over several loops: at 1.5 s of a 2 s clip, a step of 1 s
        // lands on 0.5 s.
        v.position = std::fmod(v.position, v.length);
      }
    }
    ++i;
  }
}

}  // namespace eng
