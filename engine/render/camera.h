#pragma once
// Cameras. Every enabled camera on an active object draws the scene, in order of `depth` (lower
// first, later ones over earlier ones), looking along its object's forward (+z) axis with its
// up (+y) axis up.
//
// The main camera: a camera with `main` set takes the engine's mainCamera slot when it becomes
// enabled; when it stops being enabled the slot passes to another enabled main camera, or
// empties. Camera::Main() reads the slot.
//
// Scene entry:
//   {"type": "Camera", "fieldOfView": 60, "orthographic": false, "orthographicSize": 5,
//    "nearClipPlane": 0.3, "farClipPlane": 500, "depth": 0, "clear": "Sky",
//    "backgroundColor": "#87CEEB", "main": true}
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/live_list.h"

namespace eng {

enum class CameraClear { Sky, SolidColor, DepthOnly };

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
};

class Camera : public Component {
 public:
  static void Reflect(TypeBuilder<Camera>& t);
  // The engine's main camera, or null.
  static Camera* Main();

  // Vertical field of view in degrees, kept within [1, 179]; NaN is refused.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool o) { orthographic_ = o; }
  // Half the height of the view in world units for orthographic cameras; kept >= 0.0001.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size);
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  // Keeps 0 < near < far; values that break it are refused.
  void SetClipPlanes(float nearPlane, float farPlane);

  // World to view space (right-handed view space, looking down -z, as the GPU expects).
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  glm::mat4 ViewProjection(float aspect) const { return ProjectionMatrix(aspect) * ViewMatrix(); }
  // Screen pixels (origin bottom-left) and depth in world units in front of the camera; the
  // screen is Screen::Width() x Screen::Height().
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  Ray ScreenPointToRay(glm::vec2 screen) const;

  float depth = 0;
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor{0.53f, 0.75f, 0.92f, 1};
  bool main = true;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override { LiveList<Camera>::Remove(this); }

 private:
  friend class LiveList<Camera>;
  float fieldOfView_ = 60;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float near_ = 0.3f;
  float far_ = 1000;
  int liveIndex_ = -1;
};

}  // namespace eng

ENG_ENUM(eng::CameraClear, {eng::CameraClear::Sky, "Sky"}, {eng::CameraClear::SolidColor, "SolidColor"},
         {eng::CameraClear::DepthOnly, "DepthOnly"});
