/*
 * Turns a firing into either an immediate change of the target's transform or one tween, and a
 * reset into a return to the saved pose. Both paths run set-up first, so the pose is recorded
 * before the action changes it, then stop the earlier tween and its sound. StartKind hands back an
 * inactive tween when nothing is left to run, which ends the firing there. Otherwise the tween
 * gets its id, is kept in activeTween for the next stop, and has its sound tied to its end.
 */
#include "TriggerSystem/Actions/TransformAction.h"

#include <algorithm>

#include "TriggerSystem/Core/SoundCalls.h"
#include "engine/core/engine.h"
#include "engine/data/format.h"
#include "engine/math/vecmath.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

namespace {

// Restart and any value outside the list both take the default branch.
eng::LoopType LibraryLoopType(TweenLoopType t) {
  switch (t) {
    case TweenLoopType::Yoyo: return eng::LoopType::Yoyo;
    case TweenLoopType::Incremental: return eng::LoopType::Incremental;
    default: return eng::LoopType::Restart;
  }
}

bool KindEases(TransformActionType t) {
  return t != TransformActionType::Punch && t != TransformActionType::Shake;
}
// LookAt is the one kind that eases but does not loop, so its loops setting is ignored.
bool KindLoops(TransformActionType t) {
  return KindEases(t) && t != TransformActionType::LookAt;
}

}  // namespace

void TransformAction::Reflect(eng::TypeBuilder<TransformAction>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Actions/Transform Action");
  t.Field("actionType", &TransformAction::actionType);
  t.Field("targetTransform", &TransformAction::targetTransform);
  t.Field("targetObject", &TransformAction::targetObject);
  t.Field("targetValue", &TransformAction::targetValue);
  t.Field("useLocalSpace", &TransformAction::useLocalSpace);
  t.Field("instant", &TransformAction::instant);
  t.Field("duration", &TransformAction::duration);
  t.Field("easeType", &TransformAction::easeType);
  t.Field("vibrato", &TransformAction::vibrato);
  t.Field("elasticity", &TransformAction::elasticity);
  t.Field("loops", &TransformAction::loops);
  t.Field("loopType", &TransformAction::loopType);
  t.Field("canReset", &TransformAction::canReset);
  t.Field("movementSound", &TransformAction::movementSound);
  t.State("originalPosition", &TransformAction::originalPosition_);
  t.State("originalRotation", &TransformAction::originalRotation_);
  t.State("originalScale", &TransformAction::originalScale_);
  t.State("tweenId", &TransformAction::tweenId_);
  t.Getter("valueLabel", [](const TransformAction& a) { return std::string(GetValueLabel(a.actionType)); });
}

// Searches the ENG_ENUM table in the header, so a new kind without an entry there would get a
// tween id ending in "_Value".
const char* TransformAction::KindName(TransformActionType type) {
  for (auto& [value, name] : eng::EnumNames<TransformActionType>::values)
    if (value == type) return name;
  return "Value";
}

// MoveToTarget and LookAt fall to the default caption because StartKind takes their goal from
// targetObject and never uses targetValue for them.
const char* TransformAction::GetValueLabel(TransformActionType type) {
  switch (type) {
    case TransformActionType::MoveTo:
    case TransformActionType::MoveBy: return "Position";
    case TransformActionType::RotateTo:
    case TransformActionType::RotateBy: return "Rotation";
    case TransformActionType::ScaleTo:
    case TransformActionType::ScaleBy: return "Scale";
    case TransformActionType::Punch: return "Punch Strength";
    case TransformActionType::Shake: return "Shake Strength";
    default: return "Value";
  }
}

// Set-up comes before the base's first frame, so whatever the base starts there finds the pose
// already recorded.
void TransformAction::OnFirstFrame() {
  SetUp();
  TriggerableBase::OnFirstFrame();
}

void TransformAction::SetUp() {
  // A second run would record the pose of an object already moved, and a reset would then return
  // it to the wrong place.
  if (setUp_) return;
  setUp_ = true;
  if (!targetTransform) targetTransform = &object();
  // The handle slot of the component: a number no other live object or component has.
  tweenId_ = eng::Format("{0}_{1}", static_cast<long long>(handleId().index), KindName(actionType));
  // With no live target the saved pose keeps its defaults: zero position, identity rotation, scale
  // one.
  if (eng::Object* o = targetTransform.get()) {
    eng::Transform& t = o->transform();
    // The numbers only make sense in the space they were read in, and a reset reads useLocalSpace
    // again, so the flag must not change after set-up. A child at local x 2 under an unrotated,
    // unscaled parent at x 10 saves 2 with the flag and 12 without.
    originalPosition_ = useLocalSpace ? t.localPosition() : t.position();
    originalRotation_ = useLocalSpace ? t.localRotation() : t.rotation();
    originalScale_ = t.localScale();
  }
}

void TransformAction::PerformTriggerAction(TriggerEventData&) {
  SetUp();
  StopOwnTween();
  StopSound(movementSound);
  eng::Object* o = targetTransform.get();
  if (!o) return;
  eng::Tween tween = StartKind(o->transform());
  // Inactive after an instant change or when targetObject is missing; no id, ease, loop or sound
  // applies then.
  if (!tween.IsActive()) return;
  tween.SetId(tweenId_);
  if (KindEases(actionType)) tween.SetEase(easeType);
  if (KindLoops(actionType)) tween.SetLoops(loops, LibraryLoopType(loopType));
  // Without this handle the next firing or reset could not stop the tween.
  activeTween = tween;
  // Punch and Shake reach this line even with instant set, since they always tween; the check
  // keeps them silent.
  if (!instant) PlayWhile(tween);
}

eng::Tween TransformAction::StartKind(eng::Transform& t) {
  eng::TweenSystem& tweens = eng::Tweens();
  const glm::vec3 v = targetValue;
  switch (actionType) {
    case TransformActionType::MoveToTarget:
    case TransformActionType::MoveTo: {
      glm::vec3 to = v;
      if (actionType == TransformActionType::MoveToTarget) {
        eng::Object* target = targetObject.get();
        if (!target) return {};
        to = target->transform().position();
      }
      if (instant) {
        useLocalSpace ? t.SetLocalPosition(to) : t.SetPosition(to);
        return {};
      }
      return useLocalSpace ? tweens.MoveLocal(t, to, duration) : tweens.Move(t, to, duration);
    }
    case TransformActionType::MoveBy:
      if (instant) {
        // The local sum is in the parent's units: under a parent scaled by 2, adding (1, 0, 0)
        // shifts the object 2 world units.
        useLocalSpace ? t.SetLocalPosition(t.localPosition() + v) : t.SetPosition(t.position() + v);
        return {};
      }
      return tweens.MoveBy(t, v, duration);
    case TransformActionType::RotateTo:
      if (instant) {
        useLocalSpace ? t.SetLocalEulerAngles(v) : t.SetEulerAngles(v);
        return {};
      }
      // Going from 10 to 350 degrees about one axis turns back by 20 rather than forward by 340.
      return useLocalSpace ? tweens.RotateLocal(t, v, duration, eng::RotateMode::Shortest)
                           : tweens.Rotate(t, v, duration, eng::RotateMode::Shortest);
    case TransformActionType::RotateBy:
      if (instant) {
        t.Rotate(v, /*worldSpace=*/false);
        return {};
      }
      return tweens.RotateBy(t, v, duration);
    case TransformActionType::ScaleTo:
      if (instant) {
        t.SetLocalScale(v);
        return {};
      }
      return tweens.Scale(t, v, duration);
    case TransformActionType::ScaleBy:
      if (instant) {
        // Multiplies per axis: (1, 2, 3) by (2, 2, 2) gives (2, 4, 6).
        t.SetLocalScale(t.localScale() * v);
        return {};
      }
      return tweens.ScaleBy(t, v, duration);
    case TransformActionType::LookAt: {
      eng::Object* target = targetObject.get();
      if (!target) return {};
      const glm::vec3 point = target->transform().position();
      if (instant) {
        t.LookAt(point, eng::kWorldUp);
        return {};
      }
      return tweens.LookAt(t, point, duration, eng::kWorldUp);
    }
    case TransformActionType::Punch:
      // Out-of-range settings are pulled in at use and the fields stay as set: vibrato 0 counts as
      // 1, elasticity 1.5 as 1.
      return tweens.PunchPosition(t, v, duration, std::clamp(vibrato, 1, 50),
                                  std::clamp(elasticity, 0.f, 1.f));
    case TransformActionType::Shake: {
      eng::ShakeOptions options;
      options.vibrato = std::clamp(vibrato, 1, 50);
      options.randomness = 90;
      options.fadeOut = true;
      return tweens.ShakePosition(t, v, duration, options);
    }
  }
  // Reached only by an actionType outside the list, which does nothing.
  return {};
}

void TransformAction::PerformResetAction() {
  SetUp();
  // Leaves before the stop below, so with canReset off a reset lets a running tween and its sound
  // go on.
  if (!canReset) return;
  eng::TweenSystem& tweens = eng::Tweens();
  StopOwnTween();
  StopSound(movementSound);
  eng::Object* o = targetTransform.get();
  if (!o) return;
  eng::Transform& t = o->transform();
  if (instant) {
    if (useLocalSpace) {
      t.SetLocalPosition(originalPosition_);
      t.SetLocalRotation(originalRotation_);
    } else {
      t.SetPosition(originalPosition_);
      t.SetRotation(originalRotation_);
    }
    t.SetLocalScale(originalScale_);
    return;
  }
  eng::Tween move = useLocalSpace ? tweens.MoveLocal(t, originalPosition_, duration)
                                  : tweens.Move(t, originalPosition_, duration);
  // Passes the saved quaternion itself, unlike the Euler angles used by RotateTo.
  eng::Tween turn = useLocalSpace ? tweens.RotateLocal(t, originalRotation_, duration)
                                  : tweens.Rotate(t, originalRotation_, duration);
  eng::Tween scale = tweens.Scale(t, originalScale_, duration);
  eng::Sequence back = tweens.MakeSequence();
  // Join runs the turn and the scale alongside the move, so the return takes duration once, not
  // three times. The ease sits on each part, and loops are not applied to a return.
  back.Append(move.SetEase(easeType)).Join(turn.SetEase(easeType)).Join(scale.SetEase(easeType));
  back.SetId(tweenId_);
  activeTween = back;
  PlayWhile(back);
}

void TransformAction::StopOwnTween() {
  // Every tween this action starts carries its id and is kept in activeTween until the next
  // one replaces it, so stopping that handle stops all of them (without a walk over every
  // running tween, as a stop by id would make).
  activeTween.Kill(false);
  activeTween.reset();
}

// The callback reads movementSound when it runs, so the name must stay the same while the tween
// plays for the right sound to stop.
void TransformAction::PlayWhile(eng::Tween tween) {
  if (movementSound.empty()) return;
  PlaySound(movementSound);
  tween.OnKill(this, [this] { StopSound(movementSound); });
}

}  // namespace TriggerSystem
