/*
 * Computes a canvas's units-to-pixels factor, finds the canvas enclosing it, and joins or leaves
 * the UiSystem as it is enabled or disabled. The parent and layer answers are not cached: each
 * call walks the hierarchy again.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

void UiCanvas::Reflect(TypeBuilder<UiCanvas>& t) {
  t.Menu("UI/Canvas");
  t.Field("sortOrder", &UiCanvas::sortOrder);
  t.Field("overrideSorting", &UiCanvas::overrideSorting);
  t.Field("receivesPointers", &UiCanvas::receivesPointers);
  t.Field("scaleMode", &UiCanvas::scaleMode);
  t.Field("scaleFactor", &UiCanvas::scaleFactor);
  t.Field("referenceResolution", &UiCanvas::referenceResolution);
  t.Field("matchHeight", &UiCanvas::matchHeight);
}

static bool Positive(float v) { return std::isfinite(v) && v > 0; }

float UiCanvas::ScaleFor(glm::vec2 screen) const {
  if (scaleMode == UiScaleMode::ConstantPixelSize) return Positive(scaleFactor) ? scaleFactor : 1.f;
  if (!Positive(referenceResolution.x) || !Positive(referenceResolution.y) || !Positive(screen.x) ||
      !Positive(screen.y))
    return 1.f;
  float s;
  if (scaleMode == UiScaleMode::FitReference) {
    s = std::fmin(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  } else {
    float m = std::isfinite(matchHeight) ? std::clamp(matchHeight, 0.f, 1.f) : 0.f;
    // Blending logarithms weighs the ratios geometrically: ratios 2 and 8 have logs 1 and 3, so m
    // = 0.5 gives 2^2 = 4, not the average 5.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    s = std::exp2(lw + (lh - lw) * m);
  }
  // Finite, positive inputs can still divide to infinity or zero, hence this second check.
  return Positive(s) ? s : 1.f;
}

UiCanvas* UiCanvas::parentCanvas() const {
  for (Object* o = object().parent(); o; o = o->parent()) {
    // An inactive ancestor ends the search, even with a canvas further up, so this canvas then
    // counts as a root.
    if (!o->activeInHierarchy()) return nullptr;
    for (auto& c : o->components())
      if (auto* cv = dynamic_cast<UiCanvas*>(c.get()); cv && cv->enabled()) return cv;
  }
  return nullptr;
}

bool UiCanvas::startsLayer() const { return overrideSorting || !parentCanvas(); }

void UiCanvas::OnEnable() { UiSystem::Of(engine()).AddCanvas(*this); }

void UiCanvas::OnDisable() {
  // Does nothing when the engine holds no UiSystem.
  if (UiSystem* ui = engine().GetModule<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace eng
