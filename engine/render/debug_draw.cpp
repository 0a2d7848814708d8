/*
 * Collects world-space debug lines and spheres into two lists that grow until Clear. Wire shapes
 * are broken down into calls to Line, which drops input that is not finite, and
 * CollectDebugDrawing lets enabled components add theirs through the same object.
 */
#include "engine/render/debug_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {
bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

DebugDraw* DebugDraw::Active() {
  Engine* e = Engine::TryGet();
  Renderer* r = e ? e->GetModule<Renderer>() : nullptr;
  return r && r->debugOverlay() ? &r->debug() : nullptr;
}

void DebugDraw::Line(glm::vec3 a, glm::vec3 b, Color c) {
  // Both ends are checked before either is stored, so lines_ keeps its pairs.
  if (!Finite(a) || !Finite(b)) return;
  lines_.push_back({a, c});
  lines_.push_back({b, c});
}

void DebugDraw::WireSphere(glm::vec3 center, float radius, Color c, int segments) {
  if (!Finite(center) || !std::isfinite(radius)) return;
  radius = std::fabs(radius);
  segments = std::clamp(segments, 3, 256);
  const float step = 6.2831853f / static_cast<float>(segments);
  for (int axis = 0; axis < 3; ++axis) {
    auto at = [&](int i) {
      float a = step * static_cast<float>(i);
      float s = std::sin(a) * radius, k = std::cos(a) * radius;
      if (axis == 0) return center + glm::vec3(0, s, k);
      if (axis == 1) return center + glm::vec3(s, 0, k);
      return center + glm::vec3(s, k, 0);
    };
    // at(segments) comes back to the start, closing the circle; the default 24 pieces make 72
    // lines over the three axes.
    for (int i = 0; i < segments; ++i) Line(at(i), at(i + 1), c);
  }
}

void DebugDraw::Sphere(glm::vec3 center, float radius, Color c) {
  if (!Finite(center) || !std::isfinite(radius)) return;
  spheres_.push_back({center, std::fabs(radius), c});
}

void DebugDraw::WireBox(glm::vec3 center, glm::vec3 size, Color c) {
  glm::vec3 h = glm::abs(size) * 0.5f;
  glm::vec3 p[8];
  // The bits of i pick each corner's signs: 5 (binary 101) is +x, -y, +z. Each edge below joins
  // two corners that differ in one bit.
  for (int i = 0; i < 8; ++i)
    p[i] = center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
  const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                            {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : edges) Line(p[e[0]], p[e[1]], c);
}

void DebugDraw::Clear() {
  lines_.clear();
  spheres_.clear();
}

void CollectDebugDrawing(Engine& engine, DebugDraw& draw) {
  engine.ForEachObject(false, [&](Object& o) {
    for (auto& c : o.components())
      if (auto* d = dynamic_cast<DebugDrawable*>(c.get()); d && c->enabled() && !c->destroyRequested()) {
        // Restored after the call, so a colour set by one component does not reach the next.
        Color keep = draw.color;
        d->OnDrawDebug(draw);
        draw.color = keep;
      }
    return true;
  });
}

}  // namespace eng
