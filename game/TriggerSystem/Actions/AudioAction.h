#pragma once
// The action that sounds a trap directly on audio sources of its own object (not through the
// sound manager): when fired it plays a one-shot, plays, stops, pauses, resumes, fades in,
// fades out or cross-fades a clip. A reset stops the primary source and gives it back the
// volume it had when the action was set up.
//
// Set-up (the first frame, or the first firing or reset when that comes earlier): without an
// assigned audioSource the action takes its object's audio source, adding one (not playing on
// creation) when there is none, and records that source's volume as originalVolume.
//
// Each firing picks its clip once, whatever the kind: a uniformly random entry of randomClips
// when useRandomClip is set and the list is not empty, else audioClip. The pitch is pitchRange
// (both ends included) when randomPitch is set, else pitch, picked anew whenever a kind sets it.
//
//   PlayOneShot  nothing without a clip; sets the primary's pitch, then plays the clip once over
//                whatever the primary plays (volume scale `volume`), or, with playAtPosition and
//                a soundPosition, at that object's world position as a temporary positional
//                sound at `volume` (which does not take the pitch)
//   Play         the clip (when there is one) becomes the primary's, with `volume` and the
//                pitch, and plays from the start
//   Stop, Pause, Resume   the primary source's own
//   FadeIn       volume to 0, starts the primary when it is not playing (with what it has),
//                then tweens the volume to `volume` over fadeDuration with fadeEase
//   FadeOut      tweens the volume to 0; when that completes, stops the source that is the
//                primary then
//   CrossFade    adds a secondary source when there is none, swaps primary and secondary, starts
//                the clip (possibly none) on the new primary at volume 0 with the pitch, and
//                tweens it up to `volume` while the former primary goes to 0 and is stopped
//                when it gets there; successive cross-fades alternate between the two sources
// A new fade or cross-fade cuts the running one short where it stands (its completion does not
// run, so it stops nothing). A firing or reset while the primary source is gone does nothing to
// it.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/math_traits.h"
#include "engine/math/ease.h"

namespace TriggerSystem {

enum class AudioActionType {
  PlayOneShot = 0,
  Play = 1,
  Stop = 2,
  Pause = 3,
  Resume = 4,
  FadeIn = 5,
  FadeOut = 6,
  CrossFade = 7,
};

class AudioAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<AudioAction>& t);

  // The primary source's volume recorded at set-up.
  float originalVolume() const { return originalVolume_; }

  // ---- designer settings ----
  AudioActionType actionType = AudioActionType::PlayOneShot;
  eng::Ref<eng::AudioSource> audioSource;      // primary; empty: taken or added at set-up
  eng::Ref<eng::AudioSource> secondarySource;  // cross-fade partner; empty: added by the first
  bool useRandomClip = false;
  std::shared_ptr<eng::AudioClip> audioClip;
  std::vector<std::shared_ptr<eng::AudioClip>> randomClips;
  float volume = 1;  // 0..1: play, fade-in and cross-fade target; one-shot volume scale
  bool randomPitch = false;
  float pitch = 1;
  glm::vec2 pitchRange{0.9f, 1.1f};  // (min, max) of the random pitch
  float fadeDuration = 1;
  eng::Ease fadeEase = eng::Ease::Linear;
  bool playAtPosition = false;
  eng::Ref<eng::Object> soundPosition;  // where positioned one-shots play

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  void SetUp();
  std::shared_ptr<eng::AudioClip> ChooseClip();
  float ChoosePitch();
  void StopFade();
  void FadeIn(eng::AudioSource& source);
  void FadeOut(eng::AudioSource& source);
  void CrossFade(const std::shared_ptr<eng::AudioClip>& clip);

  bool setUp_ = false;
  float originalVolume_ = 1;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::AudioActionType, {TriggerSystem::AudioActionType::PlayOneShot, "PlayOneShot"},
         {TriggerSystem::AudioActionType::Play, "Play"}, {TriggerSystem::AudioActionType::Stop, "Stop"},
         {TriggerSystem::AudioActionType::Pause, "Pause"}, {TriggerSystem::AudioActionType::Resume, "Resume"},
         {TriggerSystem::AudioActionType::FadeIn, "FadeIn"}, {TriggerSystem::AudioActionType::FadeOut, "FadeOut"},
         {TriggerSystem::AudioActionType::CrossFade, "CrossFade"});
