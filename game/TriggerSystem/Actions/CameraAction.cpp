/*
 * Turns a firing into either a tween on the target camera, a per-frame follow or a switch between
 * two cameras. Tweens and following exclude each other: each firing that finds a camera, and each
 * reset, ends both before starting anything new, so two motions of this action never compete for
 * the same transform. The first frame records the camera's state, which the reset later tweens
 * back to. Following has no tween of its own; a flag set by the firing lets the after-frame step
 * do the work.
 */
#include "TriggerSystem/Actions/CameraAction.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/math/vecmath.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

namespace {

eng::Tween FieldOfView(eng::Camera& camera, float to, float duration) {
  return eng::Tweens().To(
      camera, [](eng::Camera& c) { return c.fieldOfView(); },
      [](eng::Camera& c, float v) { c.SetFieldOfView(v); }, to, duration);
}

eng::Tween OrthographicSize(eng::Camera& camera, float to, float duration) {
  return eng::Tweens().To(
      camera, [](eng::Camera& c) { return c.orthographicSize(); },
      [](eng::Camera& c, float v) { c.SetOrthographicSize(v); }, to, duration);
}

// The fraction of the way a follow step goes: followSmoothness x dt within 0..1 (0 for NaN).
float FollowFraction(float smoothness, float dt) {
  // With smoothness 5, a step of 0.02 s gives 0.1, while 0.25 s gives 1.25 and is held to 1 so
  // that the camera cannot overshoot. The comparison with 0 is false for NaN and for negative
  // products, which both end as 0.
  const float k = smoothness * dt;
  return k > 0 ? std::min(k, 1.f) : 0.f;
}

}  // namespace

void CameraAction::Reflect(eng::TypeBuilder<CameraAction>& t) {
  t.Base<TriggerableBase>();
  t.Menu("Trigger System/Actions/Camera Action");
  t.Field("actionType", &CameraAction::actionType);
  t.Field("targetCamera", &CameraAction::targetCamera);
  t.Field("newCamera", &CameraAction::newCamera);
  t.Field("targetTransform", &CameraAction::targetTransform);
  t.Field("targetPosition", &CameraAction::targetPosition);
  t.Field("targetRotation", &CameraAction::targetRotation);
  t.Field("targetFOV", &CameraAction::targetFOV);
  t.Field("targetOrthoSize", &CameraAction::targetOrthoSize);
  t.Field("shakeIntensity", &CameraAction::shakeIntensity);
  t.Field("shakeDuration", &CameraAction::shakeDuration);
  t.Field("shakeVibrato", &CameraAction::shakeVibrato);
  t.Field("followOffset", &CameraAction::followOffset);
  t.Field("followSmoothness", &CameraAction::followSmoothness);
  t.Field("followRotation", &CameraAction::followRotation);
  t.Field("duration", &CameraAction::duration);
  t.Field("easeType", &CameraAction::easeType);
  t.State("isFollowing", &CameraAction::isFollowing_);
  t.State("originalPosition", &CameraAction::originalPosition_);
  t.State("originalRotation", &CameraAction::originalRotation_);
  t.State("originalFOV", &CameraAction::originalFOV_);
  t.State("originalOrthoSize", &CameraAction::originalOrthoSize_);
}

void CameraAction::OnFirstFrame() {
  // The cast gives null when there is no main camera or when it is not an eng::Camera, and nothing
  // is recorded then.
  if (!targetCamera) targetCamera = dynamic_cast<eng::Camera*>(engine().mainCamera.get());
  if (eng::Camera* camera = targetCamera.get()) {
    originalPosition_ = camera->transform().position();
    originalRotation_ = camera->transform().rotation();
    originalFOV_ = camera->fieldOfView();
    originalOrthoSize_ = camera->orthographicSize();
  }
  // Runs last because the base may fire the action at start, and the recorded pose must be the one
  // from before that.
  TriggerableBase::OnFirstFrame();
}

void CameraAction::StopTween() {
  activeTween.Kill(false);
  activeTween.reset();
}

// Without a camera this returns before touching the tween or the follow flag, so such a firing
// changes nothing.
void CameraAction::PerformTriggerAction(TriggerEventData&) {
  eng::Camera* camera = targetCamera.get();
  if (!camera) return;
  StopTween();
  isFollowing_ = false;
  eng::TweenSystem& tweens = eng::Tweens();
  eng::Transform& t = camera->transform();
  switch (actionType) {
    case CameraActionType::MoveTo: {
      eng::Object* target = targetTransform.get();
      const glm::vec3 position = target ? target->transform().position() : targetPosition;
      const glm::vec3 euler = target ? target->transform().eulerAngles() : targetRotation;
      eng::Sequence move = tweens.MakeSequence();
      // The rotation is joined to the move, so both start together and end after the same
      // duration.
      move.Append(tweens.Move(t, position, duration).SetEase(easeType))
          .Join(tweens.Rotate(t, euler, duration, eng::RotateMode::Shortest).SetEase(easeType));
      activeTween = move;
      return;
    }
    case CameraActionType::LookAt: {
      eng::Object* target = targetTransform.get();
      // By this point the earlier tween and following have already ended, so a LookAt without a
      // target still halts the camera.
      if (!target) return;
      activeTween = tweens.LookAt(t, target->transform().position(), duration, eng::kWorldUp).SetEase(easeType);
      return;
    }
    case CameraActionType::Follow:
      // Only the flag is set here; the first movement comes from OnAfterFrame.
      isFollowing_ = true;
      return;
    case CameraActionType::Shake: {
      eng::ShakeOptions options;
      // A setting of 0 is used as 1, and 80 as 50.
      options.vibrato = std::clamp(shakeVibrato, 1, 50);
      options.randomness = 90;
      options.fadeOut = true;
      activeTween = tweens.ShakePosition(t, shakeIntensity, shakeDuration, options).SetEase(eng::Ease::Linear);
      return;
    }
    case CameraActionType::SetFOV:
      activeTween = FieldOfView(*camera, targetFOV, duration).SetEase(easeType);
      return;
    case CameraActionType::SetOrthographicSize:
      activeTween = OrthographicSize(*camera, targetOrthoSize, duration).SetEase(easeType);
      return;
    case CameraActionType::SwitchCamera:
      // Both changes sit behind this test, so a missing newCamera does not leave the target camera
      // switched off.
      if (eng::Camera* next = newCamera.get()) {
        camera->SetEnabled(false);
        next->SetEnabled(true);
      }
      return;
  }
}

void CameraAction::OnAfterFrame() {
  // A missing camera or target skips the step but keeps the flag, so following carries on if the
  // reference is set again.
  if (!isFollowing_) return;
  eng::Camera* camera = targetCamera.get();
  eng::Object* target = targetTransform.get();
  if (camera && target) UpdateFollow(*camera, *target);
}

void CameraAction::UpdateFollow(eng::Camera& camera, eng::Object& target) {
  eng::Transform& t = camera.transform();
  const float k = FollowFraction(followSmoothness, engine().time().deltaTime);
  const glm::vec3 focus = target.transform().position();
  const glm::vec3 desired = focus + followOffset;
  const glm::vec3 p = t.position();
  // With k = 0.1 and 10 units to go, the camera moves 1 unit, then 0.9, closing in ever more
  // slowly. At k = 1 the goal is assigned directly, which avoids rounding error from the
  // interpolation.
  t.SetPosition(k >= 1 ? desired : p + (desired - p) * k);
  if (!followRotation) return;
  // From the camera's new position; a camera on the target itself keeps its rotation.
  const glm::vec3 toward = focus - t.position();
  // The limit is on the squared length, so it corresponds to a distance of one millionth of a
  // unit. Below that there is no usable direction to build a rotation from.
  if (glm::dot(toward, toward) < 1e-12f) return;
  const glm::quat look = eng::LookRotation(toward, eng::kWorldUp);
  // Uses the same k as the position, so turning and moving settle at the same pace.
  t.SetRotation(eng::Slerp(t.rotation(), look, k));
}

// Restores everything in one sequence, so a later firing or reset can cut all four tweens through
// activeTween. Enabling the camera does not wait for the sequence: it takes effect at once, and
// the way back is visible.
void CameraAction::PerformResetAction() {
  StopTween();
  isFollowing_ = false;
  if (eng::Camera* camera = targetCamera.get()) {
    eng::TweenSystem& tweens = eng::Tweens();
    eng::Transform& t = camera->transform();
    eng::Sequence back = tweens.MakeSequence();
    back.Append(tweens.Move(t, originalPosition_, duration).SetEase(easeType))
        .Join(tweens.Rotate(t, originalRotation_, duration).SetEase(easeType))
        .Join(FieldOfView(*camera, originalFOV_, duration).SetEase(easeType))
        .Join(OrthographicSize(*camera, originalOrthoSize_, duration).SetEase(easeType));
    activeTween = back;
    camera->SetEnabled(true);
  }
  // Stands outside the camera check, so newCamera is disabled even when the target camera is gone.
  if (eng::Camera* next = newCamera.get()) next->SetEnabled(false);
}

}  // namespace TriggerSystem
