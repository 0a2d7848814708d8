#pragma once
// Tweens of widget values, through the engine's tween system (engine/tween/tween.h). Each
// tween's target is the widget component: it stops silently when the widget is freed. The
// start value is read when the tween starts (after its delay, or when its sequence reaches it).
#include <glm/glm.hpp>

#include "engine/core/value.h"
#include "engine/tween/tween.h"

namespace eng {

class UiGraphic;
class UiImage;
class UiOpacityGroup;
class UiRect;

// An opacity group's alpha.
Tween TweenGroupAlpha(UiOpacityGroup& group, float to, float duration);
// A rectangle's anchored position.
Tween TweenAnchoredPosition(UiRect& rect, glm::vec2 to, float duration);
// A rectangle's local scale (the scale of its object).
Tween TweenRectScale(UiRect& rect, glm::vec3 to, float duration);
// A graphic's colour, all four channels; and its alpha alone.
Tween TweenColor(UiGraphic& graphic, Color to, float duration);
Tween TweenColorAlpha(UiGraphic& graphic, float to, float duration);
// An image's fill amount.
Tween TweenFillAmount(UiImage& image, float to, float duration);

}  // namespace eng
