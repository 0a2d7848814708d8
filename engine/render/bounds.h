#pragma once
// Axis-aligned boxes for renderer and mesh bounds.
#include <algorithm>
#include <glm/glm.hpp>

namespace eng {

struct Bounds {
  glm::vec3 center{0};
  glm::vec3 extents{0};  // half the size on each axis, never negative

  static Bounds FromMinMax(glm::vec3 mn, glm::vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.f; }
  bool Contains(glm::vec3 p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& o) const {
    glm::vec3 d = glm::abs(o.center - center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
  }
  // Grows to hold a point or another box.
  void Encapsulate(glm::vec3 p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
  }
  // The box around this box carried through an affine matrix (exact for the transformed box's
  // corners, so a rotated box grows).
  Bounds Transformed(const glm::mat4& m) const {
    glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.f));
    glm::mat3 a(m);
    glm::vec3 e{0};
    for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * extents[col];
    return {c, e};
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace eng
