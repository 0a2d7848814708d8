/*
 * Holds what drawn widgets share: filtering quads on their way to the draw list, fading a tint
 * over time, and reporting the last layout result.
 */
#include "engine/ui/ui_graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

void UiGraphic::Reflect(TypeBuilder<UiGraphic>& t) {
  t.Field("color", &UiGraphic::color);
  t.Field("hitTarget", &UiGraphic::hitTarget);
}

void UiEmitter::Quad(const UiBox& b, glm::vec2 uvMin, glm::vec2 uvMax, Color c, uint32_t texture) {
  // The negated comparisons also turn away NaN, which would slip through a plain c.a <= 0.
  if (!(c.a > 0) || !b.finite() || !(b.max.x > b.min.x) || !(b.max.y > b.min.y)) return;
  if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) return;
  list.quads.push_back({b, uvMin, uvMax, c, texture});
}

Color UiGraphic::TintAt(double now) const {
  if (!(tintDuration_ > 0)) return tintTo_;
  double t = (now - tintStart_) / tintDuration_;
  // From 1 to 0.5 over 0.2 s, the tint is 0.875 after 0.05 s. A time before the start gives
  // tintFrom_.
  if (!(t < 1)) return tintTo_;
  float f = t > 0 ? static_cast<float>(t) : 0.f;
  return {tintFrom_.r + (tintTo_.r - tintFrom_.r) * f, tintFrom_.g + (tintTo_.g - tintFrom_.g) * f,
          tintFrom_.b + (tintTo_.b - tintFrom_.b) * f, tintFrom_.a + (tintTo_.a - tintFrom_.a) * f};
}

void UiGraphic::FadeTint(Color target, float duration, double now) {
  // Must come first, since TintAt reads the fields replaced below; a fade cut short thus continues
  // without a jump.
  tintFrom_ = TintAt(now);
  tintTo_ = target;
  tintStart_ = now;
  tintDuration_ = std::isfinite(duration) && duration > 0 ? duration : 0.f;
}

bool UiGraphic::LaidOut(UiMapping& map, UiBox& local) const {
  const UiSystem* ui = engine().GetModule<UiSystem>();
  // Pass 0 means never laid out. On false, map and local stay untouched.
  if (!ui || laidPass_ == 0 || laidPass_ != ui->layoutPass()) return false;
  map = laidMap_;
  local = laidLocal_;
  return true;
}

Color UiGraphic::FinalColor(float alpha) const {
  Color t = TintAt(now_);
  return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a * alpha};
}

}  // namespace eng
