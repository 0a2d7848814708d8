#pragma once
// Widgets lay out from their rectangle's anchored position, not from their transform. Moving a
// widget's local position through MoveWidget moves its rectangle (when it has one) by the same
// amount, so animations written in local positions show on screen.
#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"

namespace CurrencySystem::UI {

inline void MoveWidget(eng::Object& widget, glm::vec3 localPosition) {
  const glm::vec3 delta = localPosition - widget.transform().localPosition();
  widget.transform().SetLocalPosition(localPosition);
  if (eng::UiRect* rect = widget.GetComponent<eng::UiRect>()) rect->anchoredPosition += glm::vec2(delta);
}

}  // namespace CurrencySystem::UI
