/*
 * Ages and records trail points once per frame, appending at the back so the oldest stay in front.
 * Expiry comes before the `emitting` test, so a trail that stops emitting still fades away.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace eng {

namespace {
constexpr size_t kMaxPoints = 2000;
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
  t.Menu("Effects/Trail Renderer");
  t.Field("time", &TrailRenderer::time);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Field("startWidth", &TrailRenderer::startWidth);
  t.Field("endWidth", &TrailRenderer::endWidth);
  t.Field("startColor", &TrailRenderer::startColor);
  t.Field("endColor", &TrailRenderer::endColor);
  t.Field("emitting", &TrailRenderer::emitting);
  t.Getter("positionCount", [](const TrailRenderer& r) { return r.positionCount(); });
  t.Method("Clear", &TrailRenderer::Clear);
}

float TrailRenderer::AgeFraction(const Point& p, double now) const {
  // The floor on the lifetime avoids dividing by zero. With `time` 0.5, a point 0.2 seconds old
  // gives 0.4.
  double life = std::isfinite(time) && time > 1e-4f ? time : 1e-4;
  return static_cast<float>(std::clamp((now - p.time) / life, 0.0, 1.0));
}

void TrailRenderer::OnAfterFrame() {
  double now = Time().time;
  double life = std::isfinite(time) ? std::max(0.0, static_cast<double>(time)) : 0.0;
  // The first living point ends the expired run; a lifetime of 0 clears every point.
  auto firstAlive =
      std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time < life; });
  points_.erase(points_.begin(), firstAlive);
  if (!emitting) return;
  glm::vec3 here = transform().position();
  float minStep = std::isfinite(minVertexDistance) ? std::max(minVertexDistance, 0.f) : 0.f;
  if (hasLast_ && glm::distance(last_, here) < minStep) return;
  // A minimum step of 0 records a point every frame, so the oldest makes room at the cap.
  if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
  points_.push_back({here, now});
  last_ = here;
  hasLast_ = true;
}

}  // namespace eng
