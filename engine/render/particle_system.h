#pragma once
// Particle systems: small round sprites that are emitted from the object, fly, fall and fade.
// Simulation runs in the frame hook in scaled time, with or without a renderer, so counts and
// states behave the same in headless runs; particles live in world space (they stay behind when
// the object moves).
//
// Scene entry (defaults shown):
//   {"type": "ParticleSystem", "playOnAwake": true, "looping": true, "duration": 2,
//    "startLifetime": 1, "startSpeed": 3, "startSize": 0.25, "endSize": 0.05,
//    "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0], "gravity": 0,
//    "emissionRate": 10, "burst": 0, "maxParticles": 200, "shapeRadius": 0.1, "coneAngle": 25}
// Particles leave inside a cone of `coneAngle` degrees around the object's up (+y) axis (180:
// every direction) from a ball of `shapeRadius`; `gravity` scales the world's 9.81 pull;
// `burst` particles leave at once whenever the system starts playing.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/math/random.h"
#include "engine/render/live_list.h"

namespace eng {

enum class ParticleStop { StopEmitting, StopEmittingAndClear };

struct Particle {
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  float age = 0;
  float lifetime = 1;
};

class ParticleSystem : public Component {
 public:
  static void Reflect(TypeBuilder<ParticleSystem>& t);
  ParticleSystem();

  // Each of these acts on this system and, with `withChildren`, on the systems of its active
  // descendants too.
  void Play(bool withChildren = true);
  // Stops emitting; the particles already out live on unless the stop also clears them.
  void Stop(bool withChildren = true, ParticleStop behaviour = ParticleStop::StopEmitting);
  void Clear(bool withChildren = true);  // removes the particles, keeps emitting if it was
  // Emits `count` particles now (at most up to maxParticles), playing or not.
  void Emit(int count);
  // The same with children and default behaviour (for designer event lists).
  void PlayAll() { Play(true); }
  void StopAll() { Stop(true); }
  void ClearAll() { Clear(true); }

  bool isEmitting() const { return emitting_; }
  // Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation by dt seconds (the frame hook calls it with the frame's scaled time).
  void Simulate(float dt);
  // Size and colour of a particle at its age.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  bool playOnAwake = true;
  bool looping = true;
  float duration = 2;
  float startLifetime = 1;
  float startSpeed = 3;
  float startSize = 0.25f;
  float endSize = 0.05f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float gravity = 0;
  float emissionRate = 10;
  int burst = 0;
  int maxParticles = 200;
  float shapeRadius = 0.1f;
  float coneAngle = 25;

  void OnEnable() override;
  void OnDisable() override { LiveList<ParticleSystem>::Remove(this); }
  void OnFrame() override;
  ~ParticleSystem() override { LiveList<ParticleSystem>::Remove(this); }

 private:
  friend class LiveList<ParticleSystem>;
  std::vector<ParticleSystem*> Targets(bool withChildren);
  int Capacity() const;
  void EmitOne();

  std::vector<Particle> particles_;
  Random random_;
  bool emitting_ = false;
  bool awoken_ = false;
  float playTime_ = 0;
  float emitCarry_ = 0;
  int liveIndex_ = -1;
};

}  // namespace eng
