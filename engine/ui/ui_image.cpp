/*
 * Draws a rectangle as a single quad, cutting the box and the texture coordinates by the same
 * fraction so that a partly filled sprite keeps its scale.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

namespace eng {

void UiImage::Reflect(TypeBuilder<UiImage>& t) {
  t.Menu("UI/Image");
  t.Base<UiGraphic>();
  t.Field("sprite", &UiImage::sprite);
  t.Field("fill", &UiImage::fill);
  t.Field("fillAmount", &UiImage::fillAmount);
}

void UiImage::Emit(UiEmitter& out, const UiMapping& map, const UiBox& local, float alpha) {
  UiBox box = local;
  // Texture rows are stored top first: the box's bottom edge shows v = 1.
  glm::vec2 uvMin{0, 1}, uvMax{1, 0};
  const float f = std::isnan(fillAmount) ? 0.f : std::clamp(fillAmount, 0.f, 1.f);
  const glm::vec2 size = local.size();
  switch (fill) {
    case UiFill::None: break;
    // With a width of 200 and f = 0.25, the box is 50 wide and u ends at 0.25. At f = 0 the box is
    // empty and Quad drops it.
    case UiFill::LeftToRight:
      box.max.x = local.min.x + size.x * f;
      uvMax.x = f;
      break;
    case UiFill::RightToLeft:
      box.min.x = local.max.x - size.x * f;
      uvMin.x = 1 - f;
      break;
    case UiFill::BottomToTop:
      box.max.y = local.min.y + size.y * f;
      // v runs downwards, so the bottom quarter spans v from 1 to 0.75.
      uvMax.y = 1 - f;
      break;
    case UiFill::TopToBottom:
      box.min.y = local.max.y - size.y * f;
      uvMin.y = f;
      break;
  }
  uint32_t tex = sprite ? out.system.SpriteTexture(sprite) : kUiWhiteTexture;
  out.Quad(map.Apply(box), uvMin, uvMax, FinalColor(alpha), tex);
}

}  // namespace eng
