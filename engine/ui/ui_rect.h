#pragma once
// The layout rectangle of a widget.
//
// A rectangle sits inside its parent's rectangle (for a canvas that is drawn straight to the
// screen: the whole screen, in canvas units). Its anchors are fractions of the parent's size:
// anchorMin (0, 0) is the parent's bottom-left corner, anchorMax (1, 1) its top-right. The
// rectangle's size is the span between its anchors plus sizeOffset; with equal anchors (the
// default) sizeOffset is simply the size. The pivot is a fraction of the rectangle's own size;
// anchoredPosition places the pivot relative to the anchor point (the anchors' span, blended by
// the pivot). The object's local scale (x and y; z is kept but ignored) scales the rectangle and
// everything under it about the pivot. Rotation of widget objects is ignored.
//
// All values are in canvas units; a canvas turns units into pixels by its scale factor.
// Objects without a rectangle under a canvas pass their parent's rectangle on unchanged.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/registry.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_part.h"

namespace eng {

class UiSystem;

class UiRect : public UiPart {
 public:
  UiRect() : UiPart(Kind::Rect) {}
  static void Reflect(TypeBuilder<UiRect>& t);

  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0, 0};
  glm::vec2 sizeOffset{100, 100};

  // The object's local scale, the rectangle's scale.
  glm::vec3 localScale() const { return transform().localScale(); }
  void SetLocalScale(glm::vec3 s) { transform().SetLocalScale(s); }

  // Fills the parent: anchors (0, 0) and (1, 1), no size offset, no anchored offset.
  void Stretch();

  // The rectangle in its own units, relative to its pivot, inside a parent of `parentSize`.
  UiBox LocalBox(glm::vec2 parentSize) const;
  // Where the pivot lands in the parent's box (parent units, relative to the parent's pivot).
  glm::vec2 PivotInParent(const UiBox& parentBox) const;

  // Results of the latest layout pass: the rectangle on screen, in pixels, and how many screen
  // pixels one unit of anchoredPosition moves it (the scale of the parent's mapping). Both are
  // zero until a layout pass has reached the rectangle; `laidOut` says whether the latest pass
  // did (it does not for inactive objects and rectangles outside every canvas).
  const UiBox& screenBox() const { return screenBox_; }
  glm::vec2 pixelsPerUnit() const { return pixelsPerUnit_; }
  bool laidOut() const;

 private:
  friend class UiSystem;
  UiBox screenBox_;
  glm::vec2 pixelsPerUnit_{0};
  uint64_t pass_ = 0;
};

}  // namespace eng
