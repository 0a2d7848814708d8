#pragma once
// Gives XP through the level manager when something happens to its object: a trigger zone is
// entered, a collision begins (3D or 2D; only objects tagged targetTag, any object when it is
// empty), the object is destroyed inside a loaded scene (unloading a scene grants nothing), the
// first frame, every timerInterval game seconds, or when code calls GrantXP.
//
// grantType limits grants: OneTime once (until ResetSource), Repeatable always, Cooldown once per
// cooldownTime game seconds. A OneTime source that fires by itself removes its object after the
// grant: it shrinks away over scaleDuration (scaleOnCollect) or is destroyed 0.1 s later.
// Feedback after a grant (useVisualFeedback): a copy of collectEffectTemplate at the source
// (destroyed 5 s later), a scale punch (Repeatable and Cooldown sources with scaleOnCollect) and
// collectSound played once. A new punch first finishes the one still running, so quick grants never
// leave the object at a different size.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_event.h"

namespace LevelSystem::Components {

class XPSource : public eng::Component {
 public:
  enum class XPGrantType { OneTime = 0, Repeatable = 1, Cooldown = 2 };
  enum class TriggerType { Manual = 0, OnTriggerEnter = 1, OnCollisionEnter = 2, OnDestroy = 3, OnEnable = 4, Timer = 5 };
  static void Reflect(eng::TypeBuilder<XPSource>& t);

  // Grants xpAmount when the grant type allows it.
  void GrantXP();
  // Grants `amount` (xpAmount when 0 or less) when the grant type allows it; leaves the source
  // unmarked (no collected flag, no cooldown), plays no feedback and never removes the object.
  void GrantCustomXP(int amount);
  // xpAmount = amount, at least 1.
  void SetXPAmount(int amount);
  void ResetSource();

  int XPAmount() const { return xpAmount; }
  bool HasBeenCollected() const { return hasBeenCollected; }

  // ---- designer settings
  // XP Settings
  int xpAmount = 10;
  XPGrantType grantType = XPGrantType::OneTime;
  float cooldownTime = 1;
  // Trigger Settings
  TriggerType triggerType = TriggerType::Manual;
  float timerInterval = 1;
  std::string targetTag = "Player";
  // Visual Feedback
  bool useVisualFeedback = true;
  std::shared_ptr<eng::Template> collectEffectTemplate;
  bool scaleOnCollect = true;
  float scaleDuration = 0.3f;
  // Audio
  std::shared_ptr<eng::AudioClip> collectSound;
  // Events
  eng::UiEvent<> OnXPGranted;
  eng::UiEvent<int> OnXPAmountGranted;  // the XP requested

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerEnter2D(eng::Collider2D& other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 private:
  bool CanGrantXP() const;
  void PlayVisualFeedback();
  bool Accepts(const eng::Object& other) const;
  void Contact(TriggerType kind, const eng::Object& other);

  bool hasBeenCollected = false;
  float lastGrantTime = -999;
  float timerAccumulator = 0;
  eng::Ref<eng::AudioSource> audioSource;
  eng::Tween punch;  // the running scale punch
};

}  // namespace LevelSystem::Components

ENG_ENUM(LevelSystem::Components::XPSource::XPGrantType,
         {LevelSystem::Components::XPSource::XPGrantType::OneTime, "OneTime"},
         {LevelSystem::Components::XPSource::XPGrantType::Repeatable, "Repeatable"},
         {LevelSystem::Components::XPSource::XPGrantType::Cooldown, "Cooldown"});
ENG_ENUM(LevelSystem::Components::XPSource::TriggerType,
         {LevelSystem::Components::XPSource::TriggerType::Manual, "Manual"},
         {LevelSystem::Components::XPSource::TriggerType::OnTriggerEnter, "OnTriggerEnter"},
         {LevelSystem::Components::XPSource::TriggerType::OnCollisionEnter, "OnCollisionEnter"},
         {LevelSystem::Components::XPSource::TriggerType::OnDestroy, "OnDestroy"},
         {LevelSystem::Components::XPSource::TriggerType::OnEnable, "OnEnable"},
         {LevelSystem::Components::XPSource::TriggerType::Timer, "Timer"});
