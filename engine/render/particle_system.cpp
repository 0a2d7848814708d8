/*
 * Emits, moves and retires particles on the CPU. Each frame's step ages and moves the living,
 * drops the expired, then turns the emission rate into whole new particles while the system is
 * emitting. Play, Stop and Clear first gather their target systems and then change each one's
 * state directly. Values set from outside are made finite and clamped where they are used, so the
 * fields themselves keep what was written.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace eng {

namespace {
constexpr int kParticleLimit = 100000;
// Added to the seed of each new system, so systems differ from one another, yet the same order of
// construction repeats the same sequences.
uint64_t g_systemCount = 0;

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
float Finite(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}
}  // namespace

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Menu("Effects/Particle System");
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("duration", &ParticleSystem::duration);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("endSize", &ParticleSystem::endSize);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("burst", &ParticleSystem::burst);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("coneAngle", &ParticleSystem::coneAngle);
  t.Getter("particleCount", [](const ParticleSystem& p) { return p.particleCount(); });
  t.Getter("isEmitting", [](const ParticleSystem& p) { return p.isEmitting(); });
  t.Method("Play", &ParticleSystem::PlayAll);
  t.Method("Stop", &ParticleSystem::StopAll);
  t.Method("Clear", &ParticleSystem::ClearAll);
  t.Method("Emit", &ParticleSystem::Emit);
}

// Each system draws from its own sequence, so particles never disturb the game's random numbers.
ParticleSystem::ParticleSystem() : random_(0x5eed0000ull + ++g_systemCount) {}

void ParticleSystem::OnEnable() {
  LiveList<ParticleSystem>::Add(this);
  // Only the first enabling can start play by itself; disabling and enabling again leaves the
  // emission state as it was.
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) Play(false);
  }
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  if (!withChildren) return {this};
  auto all = object().GetComponentsInChildren<ParticleSystem>(false);
  // The search covers active objects only, so this system may be missing from its own result; it
  // is put in front so that a call always reaches it.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(all.begin(), this);
  return all;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Targets(withChildren)) {
    // A system already emitting is left alone, so a repeated Play neither restarts its time nor
    // fires a second burst.
    if (p->emitting_) continue;
    p->emitting_ = true;
    p->playTime_ = 0;
    p->emitCarry_ = 0;
    if (p->burst > 0) p->Emit(p->burst);
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleStop behaviour) {
  for (ParticleSystem* p : Targets(withChildren)) {
    p->emitting_ = false;
    if (behaviour == ParticleStop::StopEmittingAndClear) p->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Targets(withChildren)) p->particles_.clear();
}

int ParticleSystem::Capacity() const {
  return std::clamp(maxParticles, 0, kParticleLimit);
}

void ParticleSystem::Emit(int count) {
  // Room goes negative when maxParticles is lowered below the living count; the loop then runs
  // zero times and the surplus dies of age.
  int room = Capacity() - particleCount();
  count = std::min(count, room);
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  Transform& t = transform();
  float radius = std::fmax(Finite(shapeRadius, 0), 0);
  float cone = std::clamp(Finite(coneAngle, 0), 0.f, 180.f);
  // A direction inside the cone around +y: pick cos(theta) uniformly over the cap.
  float cosMax = std::cos(cone * 3.14159265f / 180.f);
  // Equal steps in the cosine cover equal areas of the sphere, so directions do not crowd around
  // the axis. At 25 degrees cosMax is about 0.906 and cosT runs from 1 down to that; at 180 it
  // runs down to -1.
  float cosT = 1 - random_.Value() * (1 - cosMax);
  float sinT = std::sqrt(std::fmax(0.f, 1 - cosT * cosT));
  float phi = random_.Value() * 6.2831853f;
  glm::vec3 local(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
  Particle p;
  p.position = t.position() + random_.InsideUnitSphere() * radius;
  p.velocity = t.TransformDirection(local) * Finite(startSpeed, 0);
  // The floor keeps lifetime above zero, since SizeOf and ColorOf divide by it.
  p.lifetime = std::fmax(Finite(startLifetime, 0), 1e-3f);
  particles_.push_back(p);
}

void ParticleSystem::OnFrame() {
  Simulate(Time().deltaTime);
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  float pull = -9.81f * Finite(gravity, 0);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y += pull * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  // Comes after the ageing above, so particles already out fly on and expire once emission has
  // stopped.
  if (!emitting_) return;
  playTime_ += dt;
  float rate = std::fmax(Finite(emissionRate, 0), 0);
  // The cap keeps the conversion to int in range under a huge rate or a long step.
  emitCarry_ = std::fmin(emitCarry_ + rate * dt, static_cast<float>(kParticleLimit));
  // The fraction carries over between frames: at rate 10 and steps of 0.016 s each frame adds
  // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
  int n = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(n);
  Emit(n);
  // Tested after emitting, so the step that reaches the duration still gives its particles.
  if (!looping && playTime_ >= Finite(duration, 0)) emitting_ = false;
}

float ParticleSystem::SizeOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
  return std::fmax(Lerp(Finite(startSize, 0), Finite(endSize, 0), t), 0);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
  return {Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t),
          Lerp(startColor.b, endColor.b, t), Lerp(startColor.a, endColor.a, t)};
}

}  // namespace eng
