/*
 * Wraps single widget properties as tweens by giving the tween system a getter and a setter. The
 * lambdas capture nothing and receive the widget as their argument, so they hold no reference to
 * it themselves.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_opacity_group.h"
#include "engine/ui/ui_rect.h"

namespace eng {

Tween TweenGroupAlpha(UiOpacityGroup& g, float to, float duration) {
  return Tweens().To(
      g, [](UiOpacityGroup& x) { return x.alpha; }, [](UiOpacityGroup& x, float v) { x.alpha = v; }, to, duration);
}

Tween TweenAnchoredPosition(UiRect& r, glm::vec2 to, float duration) {
  return Tweens().To(
      r, [](UiRect& x) { return x.anchoredPosition; }, [](UiRect& x, glm::vec2 v) { x.anchoredPosition = v; }, to,
      duration);
}

Tween TweenRectScale(UiRect& r, glm::vec3 to, float duration) {
  return Tweens().To(
      r, [](UiRect& x) { return x.localScale(); }, [](UiRect& x, glm::vec3 v) { x.SetLocalScale(v); }, to, duration);
}

Tween TweenColor(UiGraphic& g, Color to, float duration) {
  return Tweens().To(
      g, [](UiGraphic& x) { return x.color; }, [](UiGraphic& x, Color v) { x.color = v; }, to, duration);
}

// Sets only the alpha channel and leaves red, green and blue as they are at that moment.
// TweenColor writes all four, so both running on one graphic overwrite each other's alpha.
Tween TweenColorAlpha(UiGraphic& g, float to, float duration) {
  return Tweens().To(
      g, [](UiGraphic& x) { return x.color.a; }, [](UiGraphic& x, float v) { x.color.a = v; }, to, duration);
}

Tween TweenFillAmount(UiImage& img, float to, float duration) {
  return Tweens().To(
      img, [](UiImage& x) { return x.fillAmount; }, [](UiImage& x, float v) { x.fillAmount = v; }, to, duration);
}

}  // namespace eng
