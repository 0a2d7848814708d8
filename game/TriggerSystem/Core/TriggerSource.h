#pragma once
// A trap's trigger: notices something in the level and fires its list of targets.
//
// One source watches one thing, chosen by triggerType:
//   Collision  other objects entering, staying in or leaving the trigger collider on the
//              source's object (the level template supplies the collider and, on one side, a
//              body, so that the physics world reports the contacts);
//   Time       a countdown of game seconds from the first frame (and from every reset);
//   Distance   one watched object coming within (or going beyond) triggerDistance;
//   Manual     nothing: it fires only when called.
// Each firing makes one record (source, cause object, the source's world position) and hands it
// to every target in list order. The walk goes over a copy of the list taken when the firing
// starts, so targets that add or remove targets of this source while it walks do not disturb
// it; their change applies from the next firing.
//
// With triggerOnce the source fires once and then stays silent (firings, countdown and
// distance watch held) until ResetTrigger. With autoReset every firing schedules ResetTrigger
// resetDelay game seconds later.
//
// A target that fires or resets this source again (an event action calling its ManualTrigger)
// nests inside the firing; a loop of that kind is stopped by the engine's call chain
// (engine/core/event_list.h) with one error naming its objects, and `--validate` warns of it.
//
// Contact reports of the 2D physics world are handled exactly like the 3D ones.
//
// On the debug overlay a Distance source shows its sphere (green when it fires on entering,
// red when on leaving), and every source a cyan line and a small sphere to each target.
//
// Nothing re-arms a Time countdown without repeat: once it has run out it stays at or below 0,
// so such a source fires on every later frame until ResetTrigger arms it again (with
// triggerOnce it fires once and then holds).
#include <string>
#include <vector>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/registry.h"
#include "engine/render/debug_draw.h"

namespace TriggerSystem {

enum class TriggerType { Collision = 0, Time = 1, Manual = 2, Distance = 3 };

class TriggerSource : public eng::Component, public eng::DebugDrawable {
 public:
  static void Reflect(eng::TypeBuilder<TriggerSource>& t);

  // Fires regardless of triggerType; triggeredBy may be null.
  void FireTrigger(eng::Object* triggeredBy);
  // Re-arms the source (the countdown starts again from triggerAfterSeconds) and resets every
  // target, triggered or not.
  void ResetTrigger();
  // Fires with no cause object, only when triggerType is Manual.
  void ManualTrigger();
  // Appends a target unless the list holds it already (null is ignored).
  void AddTarget(TriggerableBase* target);
  // Removes the first occurrence of a target.
  void RemoveTarget(TriggerableBase* target);

  bool hasTriggered() const { return hasTriggered_; }
  float timeTimer() const { return timeTimer_; }
  float stayTimer() const { return stayTimer_; }
  bool wasInRange() const { return wasInRange_; }

  void OnDrawDebug(eng::DebugDraw& draw) override;

  // ---- designer settings ----
  TriggerType triggerType = TriggerType::Collision;
  // Collision
  bool useTag = true;
  std::string targetTag = "Player";
  eng::LayerMask targetLayers = eng::LayerMask::All();
  bool triggerOnEnter = true;
  bool triggerOnExit = false;
  bool triggerOnStay = false;
  float stayInterval = 0.5f;
  // Time
  float triggerAfterSeconds = 1;
  bool repeat = false;
  float repeatInterval = 1;
  // Distance
  eng::Ref<eng::Object> distanceTarget;
  float triggerDistance = 5;
  bool triggerWhenInside = true;
  // Firing
  bool triggerOnce = false;
  bool autoReset = false;
  float resetDelay = 1;
  std::vector<eng::Ref<TriggerableBase>> targets;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void OnTriggerEnter2D(eng::Collider2D& other) override;
  void OnTriggerStay2D(eng::Collider2D& other) override;
  void OnTriggerExit2D(eng::Collider2D& other) override;

 private:
  // Fires; false when a target freed this source meanwhile.
  bool Fire(eng::Object* triggeredBy);
  // Calls visit on every live target of a copy of the list; false when this source was freed.
  template <class F>
  bool WalkTargets(F&& visit);
  bool IsValidTarget(const eng::Object& other) const;
  enum class Contact { Enter, Stay, Exit };
  void OnContact(Contact kind, eng::Object& other);
  void CountdownStep(float dt);
  void DistanceStep();
  // Editor aid: from green to red as the countdown runs out.
  eng::Color GetTimeColor() const;

  bool hasTriggered_ = false;
  float timeTimer_ = 0;
  float stayTimer_ = 0;
  bool wasInRange_ = false;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::TriggerType, {TriggerSystem::TriggerType::Collision, "Collision"},
         {TriggerSystem::TriggerType::Time, "Time"}, {TriggerSystem::TriggerType::Manual, "Manual"},
         {TriggerSystem::TriggerType::Distance, "Distance"});
