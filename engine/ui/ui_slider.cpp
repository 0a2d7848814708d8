#include "engine/ui/ui_slider.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/ui_rect.h"

namespace eng {

void UiSlider::Reflect(TypeBuilder<UiSlider>& t) {
  t.Menu("UI/Slider");
  t.Base<UiSelectable>();
  t.Field("minValue", &UiSlider::minValue);
  t.Field("maxValue", &UiSlider::maxValue);
  t.Field("wholeNumbers", &UiSlider::wholeNumbers);
  t.Field("direction", &UiSlider::direction);
  t.Field("value", &UiSlider::value_);
  t.Field("fillRect", &UiSlider::fillRect);
  t.Field("handleRect", &UiSlider::handleRect);
  t.Field("onValueChanged", &UiSlider::onValueChanged);
  t.Method("SetValue", &UiSlider::SetValue);
}

float UiSlider::Limit(float v) const {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  if (!std::isfinite(lo)) lo = 0;
  if (!std::isfinite(hi) || hi < lo) hi = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::nearbyint(v);  // the default rounding mode: halves to even
  return v;
}

float UiSlider::normalizedValue() const {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  float span = hi - lo;
  if (!std::isfinite(span) || !(span > 0)) return 0;
  float f = (value_ - lo) / span;
  return std::isfinite(f) ? std::clamp(f, 0.f, 1.f) : 0.f;
}

void UiSlider::SetValueWithoutNotify(float v) {
  if (std::isnan(v)) return;
  value_ = Limit(v);
  ShowValue();
}

void UiSlider::SetValue(float v) {
  if (std::isnan(v)) return;
  float nv = Limit(v);
  if (nv == value_) return;
  value_ = nv;
  ShowValue();
  onValueChanged.Invoke(nv);
}

void UiSlider::SetNormalizedValue(float f) {
  if (std::isnan(f)) return;
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  SetValue(lo + (hi - lo) * std::clamp(f, 0.f, 1.f));
}

void UiSlider::OnCreate() {
  if (!std::isnan(value_)) value_ = Limit(value_);
  else value_ = Limit(minValue);
  ShowValue();
}

void UiSlider::ShowValue() {
  const float f = normalizedValue();
  const bool reversed = direction == UiSliderDirection::RightToLeft || direction == UiSliderDirection::TopToBottom;
  const int axis = direction == UiSliderDirection::LeftToRight || direction == UiSliderDirection::RightToLeft ? 0 : 1;
  if (UiRect* fill = fillRect.get()) {
    fill->anchorMin[axis] = reversed ? 1 - f : 0;
    fill->anchorMax[axis] = reversed ? 1 : f;
  }
  if (UiRect* h = handleRect.get()) {
    float at = reversed ? 1 - f : f;
    h->anchorMin[axis] = at;
    h->anchorMax[axis] = at;
  }
}

void UiSlider::FollowPointer(glm::vec2 p) {
  auto* rect = object().GetComponent<UiRect>();
  if (!rect || !rect->laidOut()) return;
  const UiBox& b = rect->screenBox();
  const int axis = direction == UiSliderDirection::LeftToRight || direction == UiSliderDirection::RightToLeft ? 0 : 1;
  const float len = b.max[axis] - b.min[axis];
  if (!(len > 0)) return;
  float f = (p[axis] - b.min[axis]) / len;
  if (direction == UiSliderDirection::RightToLeft || direction == UiSliderDirection::TopToBottom) f = 1 - f;
  SetNormalizedValue(f);
}

void UiSlider::Pressed(const PointerEvent& e) {
  dragPointer_ = e.pointerId;
  FollowPointer(e.position);
}

void UiSlider::OnFrame() {
  if (dragPointer_ < 0) return;
  Input* in = engine().GetModule<Input>();
  const Pointer* p = in ? in->FindPointer(dragPointer_) : nullptr;
  if (!p || !p->held || !IsInteractable()) {
    dragPointer_ = -1;
    return;
  }
  FollowPointer(p->position);
}

}  // namespace eng
