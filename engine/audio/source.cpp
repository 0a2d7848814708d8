/*
 * Plays a component's sounds through the audio backend, holding one main voice and a list of
 * overlapping one-shots by id alone. Play and PlayOneShot first go through Attach, which registers
 * the source with the AudioModule, then start a voice with parameters the module works out.
 * Setters limit their values, and most push fresh parameters to the running voices. Tick measures
 * the source's velocity, forgets voices that have ended and pushes parameters again. An id of 0
 * means no voice, and disabling or destroying the source stops everything.
 */
#include "engine/audio/source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"

namespace eng {

namespace {
// Limits v to [lo, hi]; NaN gives lo.
float Limit(float v, float lo, float hi) {
  if (std::isnan(v)) return lo;
  return std::min(hi, std::max(lo, v));
}
}  // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Menu("Audio/Audio Source");
  t.Field("clip", &AudioSource::clip_);
  t.Field("volume", &AudioSource::volume_);
  t.Field("pitch", &AudioSource::pitch_);
  t.Field("loop", &AudioSource::loop_);
  t.Field("playOnCreate", &AudioSource::playOnCreate_);
  t.Field("mute", &AudioSource::mute_);
  t.Field("output", &AudioSource::output_);
  t.Field("spatialBlend", &AudioSource::spatialBlend_);
  t.Field("minDistance", &AudioSource::minDistance_);
  t.Field("maxDistance", &AudioSource::maxDistance_);
  t.Field("rolloff", &AudioSource::rolloff_);
  t.Field("rolloffCurve", &AudioSource::rolloffCurve_);
  t.Field("dopplerLevel", &AudioSource::dopplerLevel_);
  t.Field("spread", &AudioSource::spread_);
  t.Field("spatialize", &AudioSource::spatialize_);
  t.Field("spatializePostEffects", &AudioSource::spatializePostEffects_);
  // Read from the backend's voice at each call, so there is no member to bind and nothing to set.
  t.Getter("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
  t.Getter("time", [](const AudioSource& s) { return s.time(); });
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
  t.Method("Pause", &AudioSource::Pause);
  t.Method("UnPause", &AudioSource::UnPause);
}

AudioModule* AudioSource::Module() const { return engine().GetModule<AudioModule>(); }

// Registers at most once until OnDestroy. With no module attached_ stays false, so a later call
// tries again.
AudioModule* AudioSource::Attach() {
  AudioModule* m = Module();
  if (m && !attached_) {
    m->Attach(*this);
    attached_ = true;
  }
  return m;
}

// ---------------------------------------------------------------- playback

void AudioSource::Play() {
  if (!isActiveAndEnabled() || destroyRequested()) return;
  AudioModule* m = Attach();
  if (!m) return;
  // voice_ is the only handle on the old voice; overwriting it without this would leave the sound
  // running with no way to stop it.
  if (voice_) m->backend().Stop(voice_);
  voice_ = 0;
  // Checked after the stop, so Play with no clip or an empty one still silences what was playing.
  if (!clip_ || clip_->frames() <= 0) return;
  voice_ = m->backend().Start(clip_, 0, loop_, m->ParamsFor(*this, 1));
}

void AudioSource::StopAll() {
  AudioModule* m = Module();
  if (m) {
    if (voice_) m->backend().Stop(voice_);
    for (auto& o : oneShots_) m->backend().Stop(o.id);
  }
  voice_ = 0;
  oneShots_.clear();
}

void AudioSource::Stop() { StopAll(); }

void AudioSource::Pause() {
  if (AudioModule* m = Module()) {
    if (voice_) m->backend().SetPaused(voice_, true);
    for (auto& o : oneShots_) m->backend().SetPaused(o.id, true);
  }
}

void AudioSource::UnPause() {
  if (AudioModule* m = Module()) {
    if (voice_) m->backend().SetPaused(voice_, false);
    for (auto& o : oneShots_) m->backend().SetPaused(o.id, false);
  }
}

// Speaks for the main voice only; one-shots are counted by oneShotsPlaying.
bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  AudioModule* m = Module();
  if (!m) return false;
  VoiceStatus s = m->backend().Status(voice_);
  return s.active && !s.paused;
}

bool AudioSource::isPaused() const {
  if (!voice_) return false;
  AudioModule* m = Module();
  return m && m->backend().Status(voice_).paused;
}

float AudioSource::time() const {
  if (!voice_) return 0;
  AudioModule* m = Module();
  if (!m) return 0;
  VoiceStatus s = m->backend().Status(voice_);
  return s.active ? s.position : 0.f;
}

// Does nothing without a voice, so a time set before Play is not remembered. On an 8 second clip,
// 12 seeks to 8 and NaN to 0.
void AudioSource::SetTime(float seconds) {
  if (!voice_ || !clip_) return;
  if (AudioModule* m = Module()) m->backend().Seek(voice_, Limit(seconds, 0, clip_->length()));
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip || clip->frames() <= 0 || !isActiveAndEnabled() || destroyRequested()) return;
  AudioModule* m = Attach();
  if (!m) return;
  float scale = Limit(volumeScale, 0, 1000);
  VoiceId id = m->backend().Start(clip, 0, false, m->ParamsFor(*this, scale));
  // The scale is kept beside the id because PushParams works out each one-shot's parameters anew
  // and would otherwise lose it.
  if (id) oneShots_.push_back({id, scale});
}

int AudioSource::oneShotsPlaying() const {
  AudioModule* m = Module();
  if (!m) return 0;
  int n = 0;
  for (auto& o : oneShots_) n += m->backend().Status(o.id).active ? 1 : 0;
  return n;
}

Object* AudioSource::PlayClipAtPoint(Engine& engine, const std::shared_ptr<AudioClip>& clip, glm::vec3 position,
                                     float volume) {
  if (!clip || clip->frames() <= 0 || !engine.GetModule<AudioModule>()) return nullptr;
  Object& o = engine.CreateObject("One shot audio");
  o.transform().SetPosition(position);
  AudioSource* s = o.AddComponent<AudioSource>();
  // The setters from here to Play find no voice to update; Play hands all their values over at
  // once when it starts one.
  s->temporary_ = true;
  s->SetClip(clip);
  s->SetVolume(volume);
  s->SetSpatialBlend(1);
  s->Play();
  // Without a voice the new object would have nothing to play, so it is destroyed and the caller
  // gets null.
  if (!s->anyVoice()) {
    engine.Destroy(&o);
    return nullptr;
  }
  return &o;
}

// ---------------------------------------------------------------- settings

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves it playing. Another clip stops the main voice without
  // starting the new one, while one-shots play on, each with the clip it was started with.
  if (clip == clip_) return;
  if (voice_) {
    if (AudioModule* m = Module()) m->backend().Stop(voice_);
    voice_ = 0;
  }
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
  volume_ = Limit(v, 0, 1);
  PushParams();
}

void AudioSource::SetPitch(float p) {
  pitch_ = Limit(p, 0.01f, 4);
  PushParams();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_)
    if (AudioModule* m = Module()) m->backend().SetLooping(voice_, loop);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  PushParams();
}

void AudioSource::SetOutput(MixerGroupRef output) {
  output_ = std::move(output);
  PushParams();
}

void AudioSource::SetSpatialBlend(float b) {
  spatialBlend_ = Limit(b, 0, 1);
  PushParams();
}

void AudioSource::SetDistances(float minD, float maxD) {
  // The minimum goes first because it is the floor for the maximum: (10, 5) becomes 10 and 10.
  minDistance_ = Limit(minD, 0, 1e9f);
  maxDistance_ = Limit(maxD, minDistance_, 1e9f);
  PushParams();
}

void AudioSource::SetRolloffCurve(std::vector<glm::vec2> keys) {
  // NaN has to go before the sort, whose comparison needs a consistent order.
  std::erase_if(keys, [](glm::vec2 k) { return !std::isfinite(k.x) || !std::isfinite(k.y); });
  // Stable, so keys sharing an x keep their given order and can form a step in the curve.
  std::stable_sort(keys.begin(), keys.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
  for (auto& k : keys) k.y = std::max(0.f, k.y);
  rolloffCurve_ = std::move(keys);
  PushParams();
}

void AudioSource::SetDopplerLevel(float level) { dopplerLevel_ = Limit(level, 0, 5); }

void AudioSource::SetSpread(float degrees) {
  spread_ = Limit(degrees, 0, 360);
  PushParams();
}

// Reflect binds the members themselves, so values written that way bypass the setters; the same
// limits are applied here.
void AudioSource::OnValidate() {
  volume_ = Limit(volume_, 0, 1);
  pitch_ = Limit(pitch_, 0.01f, 4);
  spatialBlend_ = Limit(spatialBlend_, 0, 1);
  minDistance_ = Limit(minDistance_, 0, 1e9f);
  maxDistance_ = Limit(maxDistance_, minDistance_, 1e9f);
  dopplerLevel_ = Limit(dopplerLevel_, 0, 5);
  spread_ = Limit(spread_, 0, 360);
  auto keys = std::move(rolloffCurve_);
  // Comes last because its PushParams sends everything limited above to the voices.
  SetRolloffCurve(std::move(keys));
}

float AudioSource::DistanceGain(float d) const {
  if (std::isnan(d) || d < 0) d = 0;
  const float minD = Limit(minDistance_, 0, 1e9f), maxD = Limit(maxDistance_, minD, 1e9f);
  switch (rolloff_) {
    case AudioRolloff::Linear:
      if (d <= minD) return 1;
      if (d >= maxD) return 0;
      // With distances 2 and 10, d = 4 gives 1 - 2/8 = 0.75. Equal distances never get here, as
      // the two returns above cover every d, so the divisor is above zero.
      return 1 - (d - minD) / (maxD - minD);
    case AudioRolloff::Custom: {
      if (rolloffCurve_.empty()) return 1;
      // Curve keys run over distance as a fraction of the maximum. With a maximum of 0, any
      // positive distance lands far past the usual keys.
      float x = maxD > 0 ? std::min(d / maxD, 1e9f) : (d > 0 ? 1e9f : 0.f);
      if (x <= rolloffCurve_.front().x) return rolloffCurve_.front().y;
      if (x >= rolloffCurve_.back().x) return rolloffCurve_.back().y;
      for (size_t i = 1; i < rolloffCurve_.size(); ++i) {
        glm::vec2 a = rolloffCurve_[i - 1], b = rolloffCurve_[i];
        if (x > b.x) continue;
        // Keys (0, 1) and (1, 0) with a maximum of 20 give x = 0.25 at d = 5, and a gain of 0.75.
        return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
      }
      return rolloffCurve_.back().y;
    }
    default:
      if (d <= minD) return 1;
      // Inverse falloff that stops falling at the maximum: with 1 and 50, d = 4 gives 0.25, and
      // anything past 50 stays at 0.02.
      return minD / std::min(d, maxD);
  }
}

VoiceParams AudioSource::currentParams() const {
  AudioModule* m = Module();
  return m ? m->ParamsFor(*this, 1) : VoiceParams{};
}

void AudioSource::PushParams() {
  if (!voice_ && oneShots_.empty()) return;
  AudioModule* m = Module();
  if (!m) return;
  if (voice_) m->backend().SetParams(voice_, m->ParamsFor(*this, 1));
  for (auto& o : oneShots_) m->backend().SetParams(o.id, m->ParamsFor(*this, o.scale));
}

void AudioSource::Tick(AudioModule& m, float dt) {
  glm::vec3 p = transform().position();
  // The first tick has no earlier position, so velocity is zero rather than a jump from a stale
  // point. Moving 3 units in 0.5 seconds gives 6 units per second.
  velocity_ = havePosition_ && dt > 0 ? (p - lastPosition_) / dt : glm::vec3(0);
  lastPosition_ = p;
  havePosition_ = true;
  AudioBackend& b = m.backend();
  // Ended voices are dropped before PushParams, so it addresses only ids that were still active.
  if (voice_ && !b.Status(voice_).active) voice_ = 0;
  std::erase_if(oneShots_, [&](const OneShot& o) { return !b.Status(o.id).active; });
  PushParams();
}

// ---------------------------------------------------------------- lifecycle

void AudioSource::OnEnable() {
  // Room for a few one-shots at once, so that a sound played during play allocates nothing.
  oneShots_.reserve(kRoomForOneShots);
  Attach();
  if (playOnCreate_) Play();
}

// Voices are stopped, not paused: enabling again starts the clip from its beginning, and only if
// playOnCreate_ is set.
void AudioSource::OnDisable() { StopAll(); }

void AudioSource::OnDestroy() {
  StopAll();
  if (attached_)
    if (AudioModule* m = Module()) m->Detach(*this);
  attached_ = false;
}

}  // namespace eng
