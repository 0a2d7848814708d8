#pragma once
// An image widget: its rectangle filled with a colour, or with a sprite tinted by that colour.
//
// fill cuts the image to a part of its rectangle: with fillAmount f (limited to 0..1, NaN 0)
// LeftToRight shows the left f of it, RightToLeft the right f, BottomToTop the bottom f and
// TopToBottom the top f; the sprite is cut, not squeezed. With fill None, fillAmount is kept
// but has no effect.
#include <memory>

#include "engine/core/registry.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_sprite.h"

namespace eng {

enum class UiFill { None, LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiImage : public UiGraphic {
 public:
  static void Reflect(TypeBuilder<UiImage>& t);

  std::shared_ptr<UiSprite> sprite;
  UiFill fill = UiFill::None;
  float fillAmount = 1;

  void Emit(UiEmitter& out, const UiMapping& map, const UiBox& local, float alpha) override;
};

}  // namespace eng

ENG_ENUM(eng::UiFill, {eng::UiFill::None, "None"}, {eng::UiFill::LeftToRight, "LeftToRight"},
         {eng::UiFill::RightToLeft, "RightToLeft"}, {eng::UiFill::BottomToTop, "BottomToTop"},
         {eng::UiFill::TopToBottom, "TopToBottom"});
