/*
 * Drives up to two audio sources from one trigger action, with every fade held in the single
 * activeTween. Firing and reset both run the set-up first, so they work before the first frame
 * too. A firing picks a clip, then dispatches on the action type; the fades hand over to tweens
 * that stop a source through their completion callbacks. Cross-fading exchanges the two source
 * references, so the other operations always address the source that was faded in last.
 */
#include "TriggerSystem/Actions/AudioAction.h"

#include "engine/audio/audio_tweens.h"
#include "engine/core/engine.h"
#include "engine/math/random.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

void AudioAction::Reflect(eng::TypeBuilder<AudioAction>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Actions/Audio Action");
  t.Field("actionType", &AudioAction::actionType);
  t.Field("audioSource", &AudioAction::audioSource);
  t.Field("secondarySource", &AudioAction::secondarySource);
  t.Field("useRandomClip", &AudioAction::useRandomClip);
  t.Field("audioClip", &AudioAction::audioClip);
  t.Field("randomClips", &AudioAction::randomClips);
  t.Field("volume", &AudioAction::volume);
  t.Field("randomPitch", &AudioAction::randomPitch);
  t.Field("pitch", &AudioAction::pitch);
  t.Field("pitchRange", &AudioAction::pitchRange);
  t.Field("fadeDuration", &AudioAction::fadeDuration);
  t.Field("fadeEase", &AudioAction::fadeEase);
  t.Field("playAtPosition", &AudioAction::playAtPosition);
  t.Field("soundPosition", &AudioAction::soundPosition);
  t.State("originalVolume", &AudioAction::originalVolume_);
}

void AudioAction::OnFirstFrame() {
  SetUp();
  TriggerableBase::OnFirstFrame();
}

// The flag makes this run once, although three methods call it. That matters for the recorded
// volume: a second pass could record a level that a firing or a half-finished fade had set, and a
// reset would then restore the wrong one.
void AudioAction::SetUp() {
  if (setUp_) return;
  setUp_ = true;
  if (!audioSource) {
    eng::AudioSource* own = object().GetComponent<eng::AudioSource>();
    if (!own) {
      own = object().AddComponent<eng::AudioSource>();
      own->SetPlayOnCreate(false);
    }
    audioSource = own;
  }
  if (eng::AudioSource* s = audioSource.get()) originalVolume_ = s->volume();
}

std::shared_ptr<eng::AudioClip> AudioAction::ChooseClip() {
  if (useRandomClip && !randomClips.empty()) {
    const int n = static_cast<int>(randomClips.size());
    // The draw has to stay below n to be a valid index: three clips allow 0, 1 and 2. The chosen
    // entry may itself be null, which the callers handle.
    return randomClips[static_cast<size_t>(engine().random().Range(0, n))];
  }
  return audioClip;
}

float AudioAction::ChoosePitch() {
  // A NaN bound gives a NaN pitch, which the source's setter takes as its lowest pitch.
  return randomPitch ? engine().random().Range(pitchRange.x, pitchRange.y) : pitch;
}

// Killing with false skips the completion callback. Otherwise cutting a fade-out short would stop
// the source that the next fade is about to use.
void AudioAction::StopFade() {
  activeTween.Kill(false);
  activeTween.reset();
}

void AudioAction::PerformTriggerAction(TriggerEventData&) {
  SetUp();
  // Picked before the dispatch, so with random clips even a Stop or Pause takes a number from the
  // engine's random generator.
  const std::shared_ptr<eng::AudioClip> clip = ChooseClip();
  eng::AudioSource* source = audioSource.get();
  switch (actionType) {
    case AudioActionType::PlayOneShot: {
      if (!clip) return;
      if (source) source->SetPitch(ChoosePitch());
      eng::Object* at = soundPosition.get();
      if (playAtPosition && at)
        eng::AudioSource::PlayClipAtPoint(engine(), clip, at->transform().position(), volume);
      else if (source)
        source->PlayOneShot(clip, volume);
      return;
    }
    case AudioActionType::Play:
      if (!source) return;
      // Without a clip the source keeps the one it already has and plays that.
      if (clip) source->SetClip(clip);
      source->SetVolume(volume);
      source->SetPitch(ChoosePitch());
      source->Play();
      return;
    case AudioActionType::Stop:
      if (source) source->Stop();
      return;
    case AudioActionType::Pause:
      if (source) source->Pause();
      return;
    case AudioActionType::Resume:
      if (source) source->UnPause();
      return;
    case AudioActionType::FadeIn:
      if (source) FadeIn(*source);
      return;
    case AudioActionType::FadeOut:
      if (source) FadeOut(*source);
      return;
    case AudioActionType::CrossFade:
      CrossFade(clip);
      return;
  }
}

void AudioAction::FadeIn(eng::AudioSource& source) {
  StopFade();
  // Silenced before playback starts, so that no sound is heard at the old level. A source that is
  // already playing is not restarted, but it does drop to 0 first.
  source.SetVolume(0);
  if (!source.isPlaying()) source.Play();
  activeTween = eng::FadeVolume(source, volume, fadeDuration).SetEase(fadeEase);
}

void AudioAction::FadeOut(eng::AudioSource& source) {
  StopFade();
  // The source is looked up again on completion instead of being captured, since the reference may
  // have become empty during the fade.
  activeTween = eng::FadeVolume(source, 0.f, fadeDuration).SetEase(fadeEase).OnComplete(this, [this] {
    if (eng::AudioSource* s = audioSource.get()) s->Stop();
  });
}

void AudioAction::CrossFade(const std::shared_ptr<eng::AudioClip>& clip) {
  if (!secondarySource) {
    eng::AudioSource* added = object().AddComponent<eng::AudioSource>();
    added->SetPlayOnCreate(false);
    secondarySource = added;
  }
  // If A is primary and B secondary, B now plays the new clip and A fades out; the next cross-fade
  // turns them round again. The callback below relies on this order when it stops secondarySource.
  std::swap(audioSource, secondarySource);
  eng::AudioSource* incoming = audioSource.get();
  eng::AudioSource* outgoing = secondarySource.get();
  if (incoming) {
    incoming->SetClip(clip);
    incoming->SetVolume(0);
    incoming->SetPitch(ChoosePitch());
    incoming->Play();
  }
  // The previous tween has to end before the new ones are built, or two tweens would drive the
  // volume of the same source.
  StopFade();
  eng::Sequence both = eng::Tweens().MakeSequence();
  if (incoming) both.Append(eng::FadeVolume(*incoming, volume, fadeDuration).SetEase(fadeEase));
  if (outgoing) {
    eng::Tween down = eng::FadeVolume(*outgoing, 0.f, fadeDuration).SetEase(fadeEase).OnComplete(this, [this] {
      if (eng::AudioSource* s = secondarySource.get()) s->Stop();
    });
    // Joined rather than appended, so both volumes change over the same period instead of one
    // after the other.
    both.Join(down);
  }
  activeTween = both;
}

void AudioAction::PerformResetAction() {
  SetUp();
  // Cut short before its completion can stop a source.
  StopFade();
  eng::AudioSource* source = audioSource.get();
  if (!source) return;
  source->Stop();
  source->SetVolume(originalVolume_);
}

}  // namespace TriggerSystem
