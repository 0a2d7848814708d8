#include "engine/ui/ui_rect.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace eng {

void UiRect::Reflect(TypeBuilder<UiRect>& t) {
  t.Menu("UI/Rect");
  t.Field("anchorMin", &UiRect::anchorMin);
  t.Field("anchorMax", &UiRect::anchorMax);
  t.Field("pivot", &UiRect::pivot);
  t.Field("anchoredPosition", &UiRect::anchoredPosition);
  t.Field("sizeOffset", &UiRect::sizeOffset);
  t.Getter("screenMin", [](const UiRect& r) { return r.screenBox_.min; });
  t.Getter("screenMax", [](const UiRect& r) { return r.screenBox_.max; });
}

void UiRect::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeOffset = {0, 0};
  anchoredPosition = {0, 0};
}

UiBox UiRect::LocalBox(glm::vec2 parentSize) const {
  glm::vec2 size = (anchorMax - anchorMin) * parentSize + sizeOffset;
  return {-pivot * size, (glm::vec2(1) - pivot) * size};
}

glm::vec2 UiRect::PivotInParent(const UiBox& parent) const {
  glm::vec2 ps = parent.size();
  glm::vec2 lo = parent.min + anchorMin * ps;
  glm::vec2 hi = parent.min + anchorMax * ps;
  return lo + (hi - lo) * pivot + anchoredPosition;
}

bool UiRect::laidOut() const {
  const UiSystem* ui = engine().GetModule<UiSystem>();
  return ui && pass_ != 0 && pass_ == ui->layoutPass();
}

}  // namespace eng
