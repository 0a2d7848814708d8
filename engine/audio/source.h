#pragma once
// Audio sources: the component that plays clips from an object.
//
// A source has one main clip, played by Play (always from the start), and any number of one-shots
// (PlayOneShot) that overlap whatever it plays. isPlaying and time() describe the main clip only.
// Stop, Pause and UnPause act on the main clip and the one-shots alike. Disabling the source or
// deactivating its object stops everything; a disabled source does not play.
//
// What a listener hears from a source, per clip:
//   volume x volumeScale (one-shots) x the output group's mixer gain x distance gain
// where the distance gain applies in proportion to spatialBlend (0: a plain 2D sound, 1: fully
// positional) and is 1 within minDistance. Roll-off past minDistance:
//   Logarithmic  minDistance / distance, held at its value at maxDistance beyond it
//   Linear       falls in a straight line from 1 at minDistance to 0 at maxDistance
//   Custom       rolloffCurve: keys (distance / maxDistance, gain), straight lines between keys,
//                end values held outside them; no keys gives 1
// Positional sounds also pan by their direction from the listener (engine.mainCamera's object,
// see AudioModule), and get a Doppler pitch shift from the relative motion of source and listener,
// scaled by dopplerLevel. Stereo clips are not panned.
//
// Sources need an AudioModule in their engine; without one they stay silent and never play.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/backend.h"
#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace eng {

class AudioModule;
class Engine;

enum class AudioRolloff { Logarithmic, Linear, Custom };

class AudioSource : public Component {
 public:
  static void Reflect(TypeBuilder<AudioSource>& t);

  // ---- playback
  // Plays the clip from the beginning; a source that is playing or paused restarts.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;  // the main clip is playing (false while paused and once it ended)
  bool isPaused() const;
  // Play position of the main clip in seconds; 0 when it is not playing or paused.
  float time() const;
  // Moves the main clip's play position (limited to the clip) when it plays or is paused.
  void SetTime(float seconds);
  // Plays `clip` once over whatever the source plays, at the source's level times volumeScale
  // (negative or NaN scales count as 0). Without a clip nothing happens.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
  int oneShotsPlaying() const;
  // A fire-and-forget positional sound: a temporary object at `position` with a fully positional
  // source plays the clip once at `volume` and is destroyed after it ended. Default output, default
  // distance settings. Returns the temporary object, or null when nothing can play.
  static Object* PlayClipAtPoint(Engine& engine, const std::shared_ptr<AudioClip>& clip, glm::vec3 position,
                                 float volume = 1);

  // ---- settings (setters limit their argument to the range given; NaN counts as the low end)
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);  // a different clip stops the main clip
  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // 0.01..4
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool playOnCreate() const { return playOnCreate_; }
  void SetPlayOnCreate(bool play) { playOnCreate_ = play; }
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  const MixerGroupRef& output() const { return output_; }
  void SetOutput(MixerGroupRef output);

  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);  // 0..1
  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }
  // min >= 0, max >= min.
  void SetDistances(float minDistance, float maxDistance);
  AudioRolloff rolloff() const { return rolloff_; }
  void SetRolloff(AudioRolloff mode) { rolloff_ = mode; }
  const std::vector<glm::vec2>& rolloffCurve() const { return rolloffCurve_; }
  void SetRolloffCurve(std::vector<glm::vec2> keys);  // sorted by distance here
  float dopplerLevel() const { return dopplerLevel_; }
  void SetDopplerLevel(float level);  // 0..5
  float spread() const { return spread_; }
  void SetSpread(float degrees);  // 0..360
  // Hands the source to a spatializer plugin of the output (before, or also after, its effects).
  // The built-in outputs have none and play such a source as any other positional source.
  bool spatialize() const { return spatialize_; }
  void SetSpatialize(bool on) { spatialize_ = on; }
  bool spatializePostEffects() const { return spatializePostEffects_; }
  void SetSpatializePostEffects(bool on) { spatializePostEffects_ = on; }

  // Distance gain at `distance` under the roll-off settings (before spatialBlend applies).
  float DistanceGain(float distance) const;
  // What the backend is given for the main clip right now.
  VoiceParams currentParams() const;
  VoiceId voice() const { return voice_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnValidate() override;

 private:
  friend class AudioModule;
  struct OneShot {
    VoiceId id;
    float scale;
  };
  AudioModule* Module() const;
  AudioModule* Attach();
  void StopAll();
  void PushParams();
  // Called by the module once a frame: motion, finished voices, parameters.
  void Tick(AudioModule& module, float dt);
  bool anyVoice() const { return voice_ != 0 || !oneShots_.empty(); }

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnCreate_ = false;
  bool mute_ = false;
  MixerGroupRef output_;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;
  AudioRolloff rolloff_ = AudioRolloff::Logarithmic;
  std::vector<glm::vec2> rolloffCurve_;
  float dopplerLevel_ = 1;
  float spread_ = 0;
  bool spatialize_ = false;
  bool spatializePostEffects_ = false;

  VoiceId voice_ = 0;
  static constexpr size_t kRoomForOneShots = 4;
  std::vector<OneShot> oneShots_;
  bool attached_ = false;
  bool temporary_ = false;
  bool havePosition_ = false;
  glm::vec3 lastPosition_{0};
  glm::vec3 velocity_{0};
};

}  // namespace eng

ENG_ENUM(eng::AudioRolloff, {eng::AudioRolloff::Logarithmic, "Logarithmic"},
         {eng::AudioRolloff::Linear, "Linear"}, {eng::AudioRolloff::Custom, "Custom"});
