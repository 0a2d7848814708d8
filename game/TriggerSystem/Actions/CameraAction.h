#pragma once
// The action that works one camera when a trap fires: it tweens the camera to a pose, turns it
// toward a target, makes it follow a target, shakes it, tweens its field of view or orthographic
// size, or hands over from it to another camera. A reset tweens the camera back to the pose,
// field of view and orthographic size recorded on its first frame, and undoes a hand-over.
//
// First frame: without an assigned targetCamera the action takes the engine's main camera, then
// records that camera's world pose, field of view and orthographic size (nothing without a
// camera), then runs the start trigger. A firing that comes earlier (on a copy spawned and fired
// at once) finds only an assigned camera.
//
// Every firing first cuts the running tween short where it stands and stops following; then:
//   MoveTo               world position and rotation (the shortest way) to targetTransform's
//                        pose, or to targetPosition / targetRotation without it, over duration
//   LookAt               turns to face targetTransform's world position taken now (world up);
//                        nothing without targetTransform
//   Follow               follows from the next after-frame step on (see below)
//   Shake                shakes the position by shakeIntensity on every axis for shakeDuration,
//                        shakeVibrato shakes (used within 1..50), randomness 90, fading out,
//                        no ease
//   SetFOV, SetOrthographicSize   tweens the field of view or orthographic size
//   SwitchCamera         disables targetCamera and enables newCamera; nothing without newCamera
// Tweens run over `duration` with easeType (the shake over shakeDuration, linear).
//
// Following, after every frame while on and targetTransform is set, with dt the frame's scaled
// step: the camera moves the fraction k = clamp(followSmoothness * dt, 0, 1) of the way to
// targetTransform's world position + followOffset (world axes); with followRotation its rotation
// turns the same fraction toward looking at the target (world up). It stops at the next firing
// of any kind and at a reset.
//
// A reset tweens the camera (when there is one) back to the recorded world position, rotation,
// field of view and orthographic size over `duration` with easeType, whatever kind was fired,
// and enables it; then disables newCamera when one is set, even if no hand-over happened.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/math_traits.h"
#include "engine/math/ease.h"
#include "engine/render/camera.h"

namespace TriggerSystem {

enum class CameraActionType {
  MoveTo = 0,
  LookAt = 1,
  Follow = 2,
  Shake = 3,
  SetFOV = 4,
  SetOrthographicSize = 5,
  SwitchCamera = 6,
};

class CameraAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<CameraAction>& t);

  bool isFollowing() const { return isFollowing_; }
  // Recorded on the first frame (world space).
  glm::vec3 originalPosition() const { return originalPosition_; }
  glm::quat originalRotation() const { return originalRotation_; }
  float originalFOV() const { return originalFOV_; }
  float originalOrthoSize() const { return originalOrthoSize_; }

  // ---- designer settings ----
  CameraActionType actionType = CameraActionType::MoveTo;
  eng::Ref<eng::Camera> targetCamera;  // empty: the main camera, taken on the first frame
  eng::Ref<eng::Camera> newCamera;     // enabled by SwitchCamera
  eng::Ref<eng::Object> targetTransform;  // MoveTo pose, LookAt focus, Follow target
  glm::vec3 targetPosition{0};
  glm::vec3 targetRotation{0};  // Euler degrees
  float targetFOV = 60;         // degrees, kept within 1..179 by the camera
  float targetOrthoSize = 5;
  float shakeIntensity = 0.5f;
  float shakeDuration = 0.5f;
  int shakeVibrato = 10;
  glm::vec3 followOffset{0, 5, -10};
  float followSmoothness = 5;  // per second
  bool followRotation = false;
  float duration = 1;
  eng::Ease easeType = eng::Ease::OutQuad;

 protected:
  void OnFirstFrame() override;
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;
  // The follow step.
  void OnAfterFrame() override;

 private:
  void UpdateFollow(eng::Camera& camera, eng::Object& target);
  void StopTween();

  bool isFollowing_ = false;
  glm::vec3 originalPosition_{0};
  glm::quat originalRotation_{1, 0, 0, 0};
  float originalFOV_ = 60;
  float originalOrthoSize_ = 5;
};

}  // namespace TriggerSystem

ENG_ENUM(TriggerSystem::CameraActionType, {TriggerSystem::CameraActionType::MoveTo, "MoveTo"},
         {TriggerSystem::CameraActionType::LookAt, "LookAt"}, {TriggerSystem::CameraActionType::Follow, "Follow"},
         {TriggerSystem::CameraActionType::Shake, "Shake"}, {TriggerSystem::CameraActionType::SetFOV, "SetFOV"},
         {TriggerSystem::CameraActionType::SetOrthographicSize, "SetOrthographicSize"},
         {TriggerSystem::CameraActionType::SwitchCamera, "SwitchCamera"});
