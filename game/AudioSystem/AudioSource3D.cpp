/*
 * Lets an object in the world make sound, either from its own clips on its own source or by asking
 * SoundManager for a named sound at its position. OnCreate finds or adds the source and copies the
 * settings to it; the first frame fetches the manager and may start playback. Play chooses between
 * the two ways, and the auto-play routine calls it again after random waits. The fades and
 * UpdateVolumeByDistance all write the volume of that one source, so the last write counts.
 */
#include "AudioSystem/AudioSource3D.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/math/random.h"

namespace GameAudio {

void AudioSource3D::Reflect(eng::TypeBuilder<AudioSource3D>& t) {
  t.Menu("Audio/Audio Source 3D");
  t.Field("soundName", &AudioSource3D::soundName);
  t.Field("playOnStart", &AudioSource3D::playOnStart);
  t.Field("loopSound", &AudioSource3D::loopSound);
  t.Field("minDistance", &AudioSource3D::minDistance);
  t.Field("maxDistance", &AudioSource3D::maxDistance);
  t.Field("rolloffMode", &AudioSource3D::rolloffMode);
  t.Field("dopplerLevel", &AudioSource3D::dopplerLevel);
  t.Field("spread", &AudioSource3D::spread);
  t.Field("spatialize", &AudioSource3D::spatialize);
  t.Field("useRandomSounds", &AudioSource3D::useRandomSounds);
  t.Field("randomClips", &AudioSource3D::randomClips);
  t.Field("minPitch", &AudioSource3D::minPitch);
  t.Field("maxPitch", &AudioSource3D::maxPitch);
  t.Field("autoPlayInterval", &AudioSource3D::autoPlayInterval);
  t.Field("minInterval", &AudioSource3D::minInterval);
  t.Field("maxInterval", &AudioSource3D::maxInterval);
  t.State("audioSource", &AudioSource3D::audioSource);
  t.State("soundManager", &AudioSource3D::soundManager);
  t.Getter("isAutoPlaying", [](const AudioSource3D& e) { return e.IsAutoPlaying(); });
  t.Method("Play", &AudioSource3D::Play);
  t.Method("Stop", &AudioSource3D::Stop);
  t.Method("Pause", &AudioSource3D::Pause);
  t.Method("UnPause", &AudioSource3D::UnPause);
  t.Method("FadeIn", &AudioSource3D::FadeInMethod);
  t.Method("FadeOut", &AudioSource3D::FadeOutMethod);
  t.Method("StopAutoPlay", &AudioSource3D::StopAutoPlay);
  t.Method("UpdateVolumeByDistance", &AudioSource3D::UpdateVolumeByDistance);
}

// ---------------------------------------------------------------- life cycle

void AudioSource3D::OnCreate() {
  eng::AudioSource* s = object().GetComponent<eng::AudioSource>();
  // The emitter needs a source of its own; an object placed without one gets it here.
  if (!s) s = object().AddComponent<eng::AudioSource>();
  audioSource = s;
  ConfigureAudioSource();
}

// Copies the fields once, so a later change to one does not reach the source's settings until this
// runs again. With spatialize off, the two switches are left as the source has them, not turned
// off.
void AudioSource3D::ConfigureAudioSource() {
  eng::AudioSource* s = audioSource.get();
  if (!s) return;
  s->SetSpatialBlend(1);
  s->SetDistances(minDistance, maxDistance);
  s->SetRolloff(rolloffMode);
  s->SetDopplerLevel(dopplerLevel);
  s->SetSpread(spread);
  s->SetLoop(loopSound);
  if (spatialize) {
    s->SetSpatialize(true);
    s->SetSpatializePostEffects(true);
  }
}

void AudioSource3D::OnFirstFrame() {
  // Fetched before Play, because a named sound falls back to the source's own clip when there is
  // no manager.
  soundManager = SoundManager::Instance();
  if (playOnStart) Play();
  if (autoPlayInterval) StartAutoPlay();
}

void AudioSource3D::OnDestroy() { StopAutoPlay(); }

bool AudioSource3D::IsAutoPlaying() const { return autoPlayRoutine && engine().IsRoutineRunning(autoPlayRoutine); }

// ---------------------------------------------------------------- playing

void AudioSource3D::Play() {
  // Random clips win. With useRandomSounds on but no clips, the named sound is used, and with
  // neither nothing plays.
  if (useRandomSounds && !randomClips.empty()) PlayRandomSound();
  else if (!soundName.empty()) PlayNamedSound();
}

void AudioSource3D::PlayRandomSound() {
  eng::AudioSource* s = audioSource.get();
  if (randomClips.empty() || !s) return;
  eng::Random& random = engine().random();
  // Used directly as an index, so the integer Range has to leave out its upper bound: three clips
  // give Range(0, 3) and need 0 to 2.
  const int index = random.Range(0, static_cast<int>(randomClips.size()));
  s->SetClip(randomClips[static_cast<size_t>(index)]);
  s->SetPitch(random.Range(minPitch, maxPitch));
  s->Play();
}

void AudioSource3D::PlayNamedSound() {
  SoundManager* sm = soundManager.get();
  if (sm && !soundName.empty()) {
    if (sm->IsPlaying(soundName)) sm->Stop(soundName);
    sm->PlayAtPosition(soundName, transform().position());
    return;
  }
  if (eng::AudioSource* s = audioSource.get(); s && s->clip()) s->Play();
}

void AudioSource3D::PlayOneShot(const std::shared_ptr<eng::AudioClip>& clip, float volumeScale) {
  if (eng::AudioSource* s = audioSource.get()) s->PlayOneShot(clip, volumeScale);
}

void AudioSource3D::Stop() {
  if (eng::AudioSource* s = audioSource.get()) s->Stop();
}

void AudioSource3D::Pause() {
  if (eng::AudioSource* s = audioSource.get()) s->Pause();
}

void AudioSource3D::UnPause() {
  if (eng::AudioSource* s = audioSource.get()) s->UnPause();
}

// ---------------------------------------------------------------- auto play

void AudioSource3D::StartAutoPlay() {
  // Without this, a second start would leave two loops running, and the handle could stop only the
  // newer one.
  if (autoPlayRoutine) StopRoutine(autoPlayRoutine);
  autoPlayRoutine = StartRoutine(AutoPlayRoutine());
}

void AudioSource3D::StopAutoPlay() {
  if (!autoPlayRoutine) return;
  StopRoutine(autoPlayRoutine);
  autoPlayRoutine = {};
}

eng::Routine AudioSource3D::AutoPlayRoutine() {
  while (true) {
    // The wait comes first, so the first automatic sound is one interval away, and each round
    // draws a new length from the current limits.
    co_await eng::Wait::Seconds(engine().random().Range(minInterval, maxInterval));
    eng::AudioSource* s = audioSource.get();
    // A round that finds the source still playing is skipped, not queued. With no source Play is
    // still called, as a named sound can go through the manager.
    if (!s || !s->isPlaying()) Play();
  }
}

// ---------------------------------------------------------------- fades

void AudioSource3D::FadeIn(float duration) { StartRoutine(FadeInRoutine(duration)); }
void AudioSource3D::FadeOut(float duration) { StartRoutine(FadeOutRoutine(duration)); }

// Rises from 0 to the volume the source has when the routine starts: with 0.8 over 2 s it reaches
// 0.4 after 1 s. A duration of 0 or less skips the loop, and with it the division, and sets the
// target at once.
eng::Routine AudioSource3D::FadeInRoutine(float duration) {
  eng::AudioSource* first = audioSource.get();
  if (!first) co_return;
  const float target = first->volume();
  first->SetVolume(0);
  first->Play();
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    // The source is looked up again each frame, since it can be destroyed while the routine waits.
    if (eng::AudioSource* s = audioSource.get()) s->SetVolume(target * std::clamp(elapsed / duration, 0.f, 1.f));
    co_await eng::Wait::NextFrame();
  }
  if (eng::AudioSource* s = audioSource.get()) s->SetVolume(target);
}

eng::Routine AudioSource3D::FadeOutRoutine(float duration) {
  eng::AudioSource* first = audioSource.get();
  if (!first) co_return;
  const float start = first->volume();
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    // The last frame can overshoot the duration; the clamp keeps the factor from going below 0.
    if (eng::AudioSource* s = audioSource.get()) s->SetVolume(start * (1 - std::clamp(elapsed / duration, 0.f, 1.f)));
    co_await eng::Wait::NextFrame();
  }
  if (eng::AudioSource* s = audioSource.get()) {
    s->SetVolume(0);
    s->Stop();
  }
}

// ---------------------------------------------------------------- distance

void AudioSource3D::UpdateVolumeByDistance(const eng::Transform* listener) {
  eng::AudioSource* s = audioSource.get();
  if (!listener || !s) return;
  const float d = glm::distance(transform().position(), listener->position());
  const float range = maxDistance - minDistance;
  // An empty (or inverted) range is a step at minDistance instead of a division by zero.
  float t = range > 0 ? (d - minDistance) / range : (d > minDistance ? 1.f : 0.f);
  // std::clamp would let a NaN through, so it is caught first and treated as the far end, t = 1.
  t = std::isnan(t) ? 1.f : std::clamp(t, 0.f, 1.f);
  switch (rolloffMode) {
    case eng::AudioRolloff::Logarithmic:
      // With minDistance 2, maxDistance 10 and a listener 6 away, t is 0.5 and 1 - log10(5.5)
      // gives about 0.26, where the linear branch gives 0.5. Both curves run from 1 at t = 0 to 0
      // at t = 1.
      s->SetVolume(std::clamp(1 - std::log10(1 + 9 * t), 0.f, 1.f));
      break;
    case eng::AudioRolloff::Linear:
    case eng::AudioRolloff::Custom:
      s->SetVolume(1 - t);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- design aid

void AudioSource3D::OnDrawDebug(eng::DebugDraw& draw) {
  const eng::Transform& t = transform();
  const glm::vec3 p = t.position();
  draw.WireSphere(p, minDistance, eng::Color{0, 1, 0, 1});
  draw.WireSphere(p, maxDistance, eng::Color{1, 0.92156863f, 0.015686275f, 1});
  if (spread < 360) {
    const glm::vec3 up = t.up(), forward = t.forward();
    for (float sign : {-1.f, 1.f}) {
      // For a spread of 90 the two lines turn 45 degrees to either side of forward, about the
      // object's own up axis, so they tilt with it.
      const glm::quat turn = glm::angleAxis(glm::radians(sign * spread / 2), up);
      draw.Line(p, p + turn * forward * minDistance, eng::Color{0, 1, 1, 1});
    }
  }
}

}  // namespace GameAudio
