#pragma once
// A positional sound emitter. It configures the audio source on its own object once, at
// creation, for fully positional playback (adding a source when the object has none), and plays
// either a clip drawn at random from randomClips, at a random pitch between minPitch and
// maxPitch, or the SoundManager sound soundName as a positional one-shot at the object's
// position (a copy of that sound playing on the manager's own source is stopped first). With
// autoPlayInterval it re-triggers itself after random waits of minInterval..maxInterval seconds
// of game time whenever its own source is silent (the first play comes after the first wait).
//
// The emitter keeps the SoundManager it found on its first frame (SoundManager::Instance, which
// makes an empty one when there is none). Fades run on the own source and are not recorded, so
// fades of one emitter can overlap. UpdateVolumeByDistance has no caller of its own: the scene
// decides which listener it passes and how often.
//
// On the debug overlay the emitter shows a green sphere of minDistance, a yellow one of
// maxDistance and, when spread is below 360, two cyan lines of minDistance along its forward
// direction turned by -spread/2 and +spread/2 degrees about its up axis.
#include <memory>
#include <string>
#include <vector>

#include "AudioSystem/SoundManager.h"
#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/render/debug_draw.h"

namespace GameAudio {

class AudioSource3D : public eng::Component, public eng::DebugDrawable {
 public:
  static void Reflect(eng::TypeBuilder<AudioSource3D>& t);

  // A random clip (useRandomSounds with clips), else the named sound, else nothing.
  void Play();
  // The clip once over whatever the own source plays, at its volume times volumeScale.
  void PlayOneShot(const std::shared_ptr<eng::AudioClip>& clip, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  void FadeIn(float duration = 1);
  void FadeOut(float duration = 1);
  void StopAutoPlay();
  // The own source's volume from the distance to the listener: 1 within minDistance, 0 at
  // maxDistance and beyond; logarithmic 1 - log10(1 + 9t), linear and custom 1 - t, where t is
  // the distance's place between the two. Without a listener nothing.
  void UpdateVolumeByDistance(const eng::Transform* listener);

  eng::AudioSource* Source() const { return audioSource.get(); }
  SoundManager* Manager() const { return soundManager.get(); }
  bool IsAutoPlaying() const;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;
  void OnDrawDebug(eng::DebugDraw& draw) override;

 private:
  void ConfigureAudioSource();
  void StartAutoPlay();
  void PlayRandomSound();
  void PlayNamedSound();
  eng::Routine AutoPlayRoutine();
  eng::Routine FadeInRoutine(float duration);
  eng::Routine FadeOutRoutine(float duration);
  void FadeInMethod(float duration) { FadeIn(duration); }
  void FadeOutMethod(float duration) { FadeOut(duration); }

  // Sound Settings
  std::string soundName;
  bool playOnStart = false;
  bool loopSound = false;
  // 3D Audio Settings
  float minDistance = 1;
  float maxDistance = 500;
  eng::AudioRolloff rolloffMode = eng::AudioRolloff::Logarithmic;
  float dopplerLevel = 1;
  float spread = 0;
  bool spatialize = true;
  // Random Playback
  bool useRandomSounds = false;
  std::vector<std::shared_ptr<eng::AudioClip>> randomClips;
  float minPitch = 0.9f;
  float maxPitch = 1.1f;
  // Auto Play Settings
  bool autoPlayInterval = false;
  float minInterval = 5;
  float maxInterval = 10;

  eng::Ref<eng::AudioSource> audioSource;
  eng::Ref<SoundManager> soundManager;
  eng::RoutineHandle autoPlayRoutine;
};

}  // namespace GameAudio
