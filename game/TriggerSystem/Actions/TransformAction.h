#pragma once
// The action that moves the parts of a trap: when fired it moves, rotates, scales, turns
// towards, punches or shakes one object of the level, at once or as a tween, optionally
// looping and with a named movement sound that plays while the tween runs. A reset puts the
// object back to the pose it had when the action was set up (its first frame, or its first
// firing or reset when that comes earlier).
//
// Every tween the action starts carries the id "<component id>_<kind name>" (for example
// "5123_MoveTo"), so that a firing or a reset stops this action's own tweens, and only those:
// a new firing cuts the running tween short where it stands and starts from there.
//
// What each kind does (instant / tweened):
//   MoveTo        set / tween the position (local with useLocalSpace, else world) to targetValue
//   MoveBy        add targetValue to the position (local or world) / blendable move-by, always
//                 in world space
//   RotateTo      set / tween (the shortest way) the rotation to the Euler angles targetValue
//   RotateBy      turn by targetValue about the object's own axes / blendable rotate-by
//   ScaleTo       set / tween the local scale to targetValue
//   ScaleBy       multiply the local scale by targetValue / blendable scale-by, which ADDS
//                 targetValue (so (2, 2, 2) from 1 gives 2 instant, 3 tweened)
//   MoveToTarget  MoveTo with targetObject's world position read at the firing (nothing
//                 without targetObject); with useLocalSpace that position is used as a local one
//   LookAt        face targetObject's world position (world up); no loops
//   Punch, Shake  always tweened (punch of the position, shake of the position with randomness
//                 90 and fade-out); no ease, no loops
// The movement sound plays while a tween started by a firing or a tweened reset runs (never for
// instant firings, so not for an instant Punch or Shake either) and stops whenever that tween
// ends: completed, cut short by a new firing or a reset, or killed with the action.
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/math_traits.h"
#include "engine/math/ease.h"

namespace TriggerSystem {

enum class TransformActionType {
  MoveTo = 0,
  MoveBy = 1,
  RotateTo = 2,
  RotateBy = 3,
  ScaleTo = 4,
  ScaleBy = 5,
  MoveToTarget = 6,
  LookAt = 7,
  Punch = 8,
  Shake = 9,
};

// How a looping tween repeats: each pass from the start value, every other pass backwards, or
// each pass on from where the last one ended.
enum class TweenLoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

class TransformAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<TransformAction>& t);

  // The id of this action's tweens (empty until set up).
  const std::string& tweenId() const { return tweenId_; }
  // The pose saved at set-up (local position and rotation with useLocalSpace, else world).
  glm::vec3 originalPosition() const { return originalPosition_; }
  glm::quat originalRotation() const { return originalRotation_; }
  glm::vec3 originalScale() const { return originalScale_; }

  // The kind's name as the tween id and data files write it ("MoveTo"); "Value" for values
  // outside the list.
  static const char* KindName(TransformActionType type);

  // ---- designer settings ----
  TransformActionType actionType = TransformActionType::MoveTo;
  eng::Ref<eng::Object> targetTransform;  // empty: the action's own object
  eng::Ref<eng::Object> targetObject;     // MoveToTarget destination, LookAt focus
  glm::vec3 targetValue{0};
  bool useLocalSpace = false;
  bool instant = false;
  float duration = 1;
  eng::Ease easeType = eng::Ease::OutQuad;
  int vibrato = 10;       // punch and shake oscillations, used within 1..50
  float elasticity = 1;   // punch, used within 0..1
  int loops = 0;          // 0 and 1: once; negative: endless
  TweenLoopType loopType = TweenLoopType::Restart;
  bool canReset = true;
  std::string movementSound;

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  // Default target, tween id and saved pose; runs once, at the first frame or at an earlier
  // firing or reset.
  void SetUp();
  // Starts the kind's tween, or applies it at once; returns the tween (inactive when none).
  eng::Tween StartKind(eng::Transform& t);
  // Stops the running tween of this action where it stands.
  void StopOwnTween();
  // Plays the movement sound for `tween` and stops it when the tween ends.
  void PlayWhile(eng::Tween tween);
  // Editor aid: the caption of targetValue for the kind.
  static const char* GetValueLabel(TransformActionType type);

  bool setUp_ = false;
  std::string tweenId_;
  glm::vec3 originalPosition_{0};
  glm::quat originalRotation_{1, 0, 0, 0};
  glm::vec3 originalScale_{1};
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::TransformActionType, {TriggerSystem::TransformActionType::MoveTo, "MoveTo"},
         {TriggerSystem::TransformActionType::MoveBy, "MoveBy"},
         {TriggerSystem::TransformActionType::RotateTo, "RotateTo"},
         {TriggerSystem::TransformActionType::RotateBy, "RotateBy"},
         {TriggerSystem::TransformActionType::ScaleTo, "ScaleTo"},
         {TriggerSystem::TransformActionType::ScaleBy, "ScaleBy"},
         {TriggerSystem::TransformActionType::MoveToTarget, "MoveToTarget"},
         {TriggerSystem::TransformActionType::LookAt, "LookAt"},
         {TriggerSystem::TransformActionType::Punch, "Punch"},
         {TriggerSystem::TransformActionType::Shake, "Shake"});
ENG_ENUM(TriggerSystem::TweenLoopType, {TriggerSystem::TweenLoopType::Restart, "Restart"},
         {TriggerSystem::TweenLoopType::Yoyo, "Yoyo"},
         {TriggerSystem::TweenLoopType::Incremental, "Incremental"});
