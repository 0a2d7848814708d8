/*
 * Derives view and projection matrices from the object's pose and the lens fields, and uses their
 * product to carry points from world to screen and screen points back to rays. The setters keep
 * the lens fields in range, but reflection binds those fields directly, so OnEnable repairs them
 * and ProjectionMatrix works from repaired copies. Enabling and disabling keep the live camera
 * list and the engine's mainCamera slot in step.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/render/screen.h"

namespace eng {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Menu("Rendering/Camera");
  t.Field("fieldOfView", &Camera::fieldOfView_);
  t.Field("orthographic", &Camera::orthographic_);
  t.Field("orthographicSize", &Camera::orthographicSize_);
  t.Field("nearClipPlane", &Camera::near_);
  t.Field("farClipPlane", &Camera::far_);
  t.Field("depth", &Camera::depth);
  t.Field("clear", &Camera::clear);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("main", &Camera::main);
}

Camera* Camera::Main() {
  Engine* e = Engine::TryGet();
  return e ? dynamic_cast<Camera*>(e->mainCamera.get()) : nullptr;
}

void Camera::SetFieldOfView(float degrees) {
  // Tested first because fmax drops a NaN: without this line NaN would come out as 1 degree.
  if (std::isnan(degrees)) return;
  fieldOfView_ = std::fmin(std::fmax(degrees, 1.f), 179.f);
}

void Camera::SetOrthographicSize(float size) {
  if (std::isnan(size)) return;
  orthographicSize_ = std::fmin(std::fmax(size, 1e-4f), 1e6f);
}

void Camera::SetClipPlanes(float n, float f) {
  // The negated comparisons are true for NaN, so it is refused too; a refusal leaves both planes
  // as they were.
  if (!(n > 0) || !(f > n) || !std::isfinite(f)) return;
  near_ = n;
  far_ = f;
}

glm::mat4 Camera::ViewMatrix() const {
  glm::quat q = transform().rotation();
  glm::vec3 p = transform().position();
  glm::vec3 r = q * glm::vec3(1, 0, 0), u = q * glm::vec3(0, 1, 0), f = q * glm::vec3(0, 0, 1);
  // Rows: right, up, backward. The world is left-handed (z forward), view space right-handed.
  glm::mat4 v(1.f);
  // glm indexes the column first, so each of these lines fills one row.
  v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
  v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
  v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
  v[3][0] = -glm::dot(r, p);
  v[3][1] = -glm::dot(u, p);
  // Plus, since this row holds -f. A camera at z = -10 facing +z gives the origin a view z of -10:
  // ten units ahead.
  v[3][2] = glm::dot(f, p);
  return v;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  if (!(aspect > 1e-6f) || !std::isfinite(aspect)) aspect = 1;
  // Values set by name (tweens, files) skip the setters' checks: clamp here as well.
  float n = near_ > 1e-5f && std::isfinite(near_) ? near_ : 0.3f;
  // Builds on the repaired n: near 2000 with far 1000 gives far 3000.
  float f = far_ > n && std::isfinite(far_) ? far_ : n + 1000.f;
  if (orthographic_) {
    float s = std::isfinite(orthographicSize_) ? std::fmin(std::fmax(orthographicSize_, 1e-4f), 1e6f) : 5.f;
    return glm::ortho(-s * aspect, s * aspect, -s, s, n, f);
  }
  float fov = std::isfinite(fieldOfView_) ? std::fmin(std::fmax(fieldOfView_, 1.f), 179.f) : 60.f;
  return glm::perspective(glm::radians(fov), aspect, n, f);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  glm::vec4 c = ViewProjection(Screen::Aspect()) * glm::vec4(world, 1);
  // A point in the camera's own plane has w near 0; this floor keeps the division finite and keeps
  // the sign.
  float w = std::fabs(c.w) < 1e-7f ? (c.w < 0 ? -1e-7f : 1e-7f) : c.w;
  glm::vec2 ndc(c.x / w, c.y / w);
  // Negative behind the camera, where a perspective view still yields plausible x and y, so
  // callers must check it.
  float depthAlong = glm::dot(world - transform().position(), transform().forward());
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::Height()), depthAlong};
}

Ray Camera::ScreenPointToRay(glm::vec2 s) const {
  glm::mat4 inv = glm::inverse(ViewProjection(Screen::Aspect()));
  glm::vec2 ndc(s.x / static_cast<float>(Screen::Width()) * 2 - 1,
                s.y / static_cast<float>(Screen::Height()) * 2 - 1);
  // The pixel is unprojected at both ends of the depth range, so the ray starts on the near plane,
  // not at the camera.
  glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  glm::vec3 d = pb - pa;
  float len = glm::length(d);
  return {pa, len > 0 && std::isfinite(len) ? d / len : transform().forward()};
}

void Camera::OnEnable() {
  SetFieldOfView(fieldOfView_);
  SetOrthographicSize(orthographicSize_);
  if (!(near_ > 0) || !(far_ > near_) || !std::isfinite(far_)) near_ = 0.3f, far_ = 1000;
  LiveList<Camera>::Add(this);
  if (main) engine().mainCamera = this;
}

void Camera::OnDisable() {
  // Off the list first, so the search below cannot hand the slot back to this camera.
  LiveList<Camera>::Remove(this);
  if (engine().mainCamera.get() != this) return;
  engine().mainCamera.reset();
  for (Camera* c : LiveList<Camera>::All())
    if (c->main && &c->engine() == &engine()) {
      engine().mainCamera = c;
      break;
    }
}

}  // namespace eng
