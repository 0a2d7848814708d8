#pragma once
// The sound module: owns the backend, follows the listener and keeps every source's voices up to
// date. Add one per engine:
//   engine.AddModule(std::make_unique<eng::AudioModule>(std::make_unique<eng::NullAudioBackend>()));
//
// Frame points:
//   PollInput  the backend advances by the frame's real (unscaled) time; a loopback backend renders
//              that much sound here, so what a source starts in frame N is heard from frame N+1.
//   Update     a slice of the loaded effects still to decode is decoded (AudioClip::DecodePending),
//              and an effect that is complete goes to the backend (Prepare), as does every long
//              track loaded since the last update (AudioClip::NextLoadedStream); the listener takes
//              the pose of engine.mainCamera's object (the world origin, unrotated, without a
//              main camera); then every source updates its motion, drops its finished clips and
//              sends its gain, pitch and direction to the backend, and
//              temporary one-shot objects whose sound ended are destroyed (end of frame).
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/backend.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace eng {

class AudioSource;

class AudioModule : public EngineModule {
 public:
  static constexpr float kSpeedOfSound = 343.f;  // metres per second, for the Doppler shift
  // Effect frames decoded per update: about 0.4 s of mono sound, a fraction of a millisecond.
  static constexpr int64_t kDecodeFramesPerUpdate = 16384;

  explicit AudioModule(std::unique_ptr<AudioBackend> backend);
  ~AudioModule() override;

  AudioBackend& backend() const { return *backend_; }
  glm::vec3 listenerPosition() const { return listenerPosition_; }
  glm::quat listenerRotation() const { return listenerRotation_; }
  glm::vec3 listenerVelocity() const { return listenerVelocity_; }
  int sourceCount() const;

  void PollInput() override;
  void Update() override;

  // Engine-internal, used by AudioSource.
  void Attach(AudioSource& source);
  void Detach(AudioSource& source);
  // The parameters a clip of `source` gets, with an extra gain factor (one-shots' volume scale).
  VoiceParams ParamsFor(const AudioSource& source, float extraGain) const;

 private:
  void FollowListener(float dt);

  std::unique_ptr<AudioBackend> backend_;
  Engine* engine_ = nullptr;
  std::vector<Ref<AudioSource>> sources_;
  glm::vec3 listenerPosition_{0};
  glm::quat listenerRotation_{1, 0, 0, 0};
  glm::vec3 listenerVelocity_{0};
  bool haveListener_ = false;
};

}  // namespace eng
