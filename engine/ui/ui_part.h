#pragma once
// The common base of the widget components. The layout pass looks at every component of every
// object under a canvas; the kind lets it sort them with one cast per component.
#include <cstdint>

#include "engine/core/component.h"

namespace eng {

class UiPart : public Component {
 public:
  enum class Kind : uint8_t { Rect, Canvas, Graphic, Group, Selectable, Other };
  Kind uiKind() const { return kind_; }

 protected:
  explicit UiPart(Kind kind) : kind_(kind) {}

 private:
  Kind kind_;
};

}  // namespace eng
