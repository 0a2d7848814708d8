/*
 * Gives experience points to the level manager when a chosen trigger fires: the first frame, a
 * timer, destruction, or a 2D or 3D contact. The lifecycle and contact hooks only decide whether
 * their trigger is the configured one, then call GrantXP. That asks CanGrantXP, records the grant,
 * adds the points, notifies listeners, plays feedback and may remove the object. GrantCustomXP
 * passes the same gate with an amount chosen by the caller.
 */
#include "LevelSystem/Components/XPSource.h"

#include "LevelSystem/Core/LevelManager.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics2d/physics2d.h"
#include "engine/tween/tween.h"

namespace LevelSystem::Components {

void XPSource::Reflect(eng::TypeBuilder<XPSource>& t) {
  t.Menu("Level System/XP Source");
  t.Field("xpAmount", &XPSource::xpAmount);
  t.Field("grantType", &XPSource::grantType);
  t.Field("cooldownTime", &XPSource::cooldownTime);
  t.Field("triggerType", &XPSource::triggerType);
  t.Field("timerInterval", &XPSource::timerInterval);
  t.Field("targetTag", &XPSource::targetTag);
  t.Field("useVisualFeedback", &XPSource::useVisualFeedback);
  t.Field("collectEffectTemplate", &XPSource::collectEffectTemplate);
  t.Field("scaleOnCollect", &XPSource::scaleOnCollect);
  t.Field("scaleDuration", &XPSource::scaleDuration);
  t.Field("collectSound", &XPSource::collectSound);
  t.Field("OnXPGranted", &XPSource::OnXPGranted);
  t.Field("OnXPAmountGranted", &XPSource::OnXPAmountGranted);
  t.State("hasBeenCollected", &XPSource::hasBeenCollected);
  t.State("lastGrantTime", &XPSource::lastGrantTime);
  t.State("timerAccumulator", &XPSource::timerAccumulator);
  t.Method("GrantXP", &XPSource::GrantXP);
  t.Method("GrantCustomXP", &XPSource::GrantCustomXP);
  t.Method("SetXPAmount", &XPSource::SetXPAmount);
  t.Method("ResetSource", &XPSource::ResetSource);
}

// ---------------------------------------------------------------- lifecycle

void XPSource::OnCreate() {
  audioSource = object().GetComponent<eng::AudioSource>();
  // An audio source already on the object is reused; one is added only when there is a sound to
  // play, with play-on-create off so that it stays silent until a grant.
  if (!audioSource && collectSound) {
    eng::AudioSource* s = object().AddComponent<eng::AudioSource>();
    s->SetPlayOnCreate(false);
    audioSource = s;
  }
}

void XPSource::OnFirstFrame() {
  if (triggerType == TriggerType::OnEnable) GrantXP();
}

void XPSource::OnFrame() {
  if (triggerType != TriggerType::Timer) return;
  timerAccumulator += engine().time().deltaTime;
  // The accumulator restarts at zero, so a frame grants at most once and overshoot is dropped:
  // with an interval of 1, 0.98 + 0.04 grants and the extra 0.02 is lost.
  if (timerAccumulator >= timerInterval) {
    timerAccumulator = 0;
    GrantXP();
  }
}

void XPSource::OnDestroy() {
  if (triggerType != TriggerType::OnDestroy) return;
  const eng::Scene* scene = object().scene();
  // Unloading a scene destroys its objects too, and that must not count as the player earning
  // points.
  if (scene && scene->unloading()) return;
  GrantXP();
}

// ---------------------------------------------------------------- contacts

bool XPSource::Accepts(const eng::Object& other) const { return targetTag.empty() || other.CompareTag(targetTag); }

// 2D and 3D hooks share the same two kinds, so one trigger setting serves both physics worlds. An
// empty targetTag accepts every object.
void XPSource::Contact(TriggerType kind, const eng::Object& other) {
  if (triggerType == kind && Accepts(other)) GrantXP();
}

void XPSource::OnTriggerEnter(eng::Collider& other) { Contact(TriggerType::OnTriggerEnter, other.object()); }
void XPSource::OnTriggerEnter2D(eng::Collider2D& other) { Contact(TriggerType::OnTriggerEnter, other.object()); }
void XPSource::OnCollisionEnter(const eng::Collision& c) { Contact(TriggerType::OnCollisionEnter, c.object()); }
void XPSource::OnCollisionEnter2D(const eng::Collision2D& c) { Contact(TriggerType::OnCollisionEnter, c.object()); }

// ---------------------------------------------------------------- granting

bool XPSource::CanGrantXP() const {
  switch (grantType) {
    case XPGrantType::OneTime:
      return !hasBeenCollected;
    case XPGrantType::Repeatable:
      return true;
    case XPGrantType::Cooldown:
      // With a last grant at 12 and a cooldown of 5, a request at 16.9 is refused and one at 17
      // passes.
      return engine().time().time >= static_cast<double>(lastGrantTime) + cooldownTime;
  }
  return false;
}

void XPSource::GrantXP() {
  if (!CanGrantXP()) return;
  // Recorded before the listeners run, so a one-time source whose listener calls GrantXP again is
  // refused instead of granting twice.
  if (grantType == XPGrantType::Cooldown) lastGrantTime = static_cast<float>(engine().time().time);
  else if (grantType == XPGrantType::OneTime) hasBeenCollected = true;
  if (Core::LevelManager* m = Core::LevelManager::Instance()) m->AddXP(xpAmount);
  OnXPGranted.Invoke();
  OnXPAmountGranted.Invoke(xpAmount);
  if (useVisualFeedback) PlayVisualFeedback();
  // A source destroyed already (an OnDestroy grant) has nothing left to remove.
  if (grantType == XPGrantType::OneTime && triggerType != TriggerType::Manual && !destroyRequested()) {
    // Removal waits for the shrink to finish, or for 0.1 seconds without one; meanwhile
    // hasBeenCollected turns further contacts away.
    if (scaleOnCollect) {
      eng::Tweens()
          .Scale(transform(), 0.f, scaleDuration)
          .SetEase(eng::Ease::InBack)
          .OnComplete(this, [this] { engine().Destroy(&object()); });
    } else {
      engine().Destroy(&object(), 0.1f);
    }
  }
}

void XPSource::GrantCustomXP(int amount) {
  if (!CanGrantXP()) return;
  // Zero or a negative amount falls back to the configured one: with xpAmount 10, a request for 0
  // grants 10.
  if (amount <= 0) amount = xpAmount;
  if (Core::LevelManager* m = Core::LevelManager::Instance()) m->AddXP(amount);
  OnXPGranted.Invoke();
  OnXPAmountGranted.Invoke(amount);
}

void XPSource::SetXPAmount(int amount) { xpAmount = amount < 1 ? 1 : amount; }

void XPSource::ResetSource() {
  hasBeenCollected = false;
  // Far enough in the past that a cooldown of up to 999 seconds is over at once, even at time
  // zero.
  lastGrantTime = -999;
  timerAccumulator = 0;
}

void XPSource::PlayVisualFeedback() {
  if (collectEffectTemplate)
    if (eng::Object* fx = eng::Instantiate(engine(), *collectEffectTemplate, transform().position(),
                                           glm::quat(1, 0, 0, 0)))
      engine().Destroy(fx, 5.f);
  // One-time sources skip the punch because GrantXP may be shrinking the same transform. A punch
  // still running is ended first, so two never work on one scale.
  if (scaleOnCollect && grantType != XPGrantType::OneTime && !destroyRequested()) {
    punch.Kill(true);
    punch = eng::Tweens().PunchScale(transform(), glm::vec3(0.2f), scaleDuration, 10, 0.5f);
  }
  if (collectSound)
    if (eng::AudioSource* s = audioSource.get()) s->PlayOneShot(collectSound);
}

}  // namespace LevelSystem::Components
