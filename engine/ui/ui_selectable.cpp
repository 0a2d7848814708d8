#include "engine/ui/ui_selectable.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_opacity_group.h"

namespace eng {

void UiSelectable::Reflect(TypeBuilder<UiSelectable>& t) {
  t.Field("interactable", &UiSelectable::interactable);
  t.Field("transition", &UiSelectable::transition);
  t.Field("targetGraphic", &UiSelectable::targetGraphic);
  t.Field("normalColor", &UiSelectable::normalColor);
  t.Field("pressedColor", &UiSelectable::pressedColor);
  t.Field("disabledColor", &UiSelectable::disabledColor);
  t.Field("fadeDuration", &UiSelectable::fadeDuration);
  t.State("pressed", &UiSelectable::pressed_);
}

bool UiSelectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && UiOpacityGroup::InteractableAt(object());
}

UiGraphic* UiSelectable::TargetGraphic() const {
  if (UiGraphic* g = targetGraphic.get()) return g;
  return object().GetComponent<UiGraphic>();
}

void UiSelectable::OnPointerDown(const PointerEvent& e) {
  if (!IsInteractable()) return;
  pressed_ = true;
  pressPointer_ = e.pointerId;
  Pressed(e);
}

void UiSelectable::OnPointerUp(const PointerEvent& e) {
  if (!pressed_ || e.pointerId != pressPointer_) return;
  pressed_ = false;
  pressPointer_ = -1;
  Released(e);
}

void UiSelectable::OnPointerClick(const PointerEvent& e) {
  if (!IsInteractable()) return;
  Clicked(e);
}

void UiSelectable::OnDisable() {
  pressed_ = false;
  pressPointer_ = -1;
}

void UiSelectable::RefreshLook(bool groupsAllow, double now, UiGraphic* ownGraphic) {
  UiGraphic* g = targetGraphic.get();
  if (!g) g = ownGraphic;
  if (transition == UiTransition::None) {
    if (look_ != Look::Unset) {
      if (UiGraphic* old = tinted_.get()) old->FadeTint({1, 1, 1, 1}, 0, now);
      look_ = Look::Unset;
      tinted_.reset();
    }
    return;
  }
  const bool can = interactable && groupsAllow;
  const Look want = !can ? Look::Disabled : pressed_ ? Look::Pressed : Look::Normal;
  if (want == look_ && g == tinted_.get()) return;
  const Color c = want == Look::Disabled ? disabledColor : want == Look::Pressed ? pressedColor : normalColor;
  // The first look and a change of graphic apply at once; state changes fade.
  const float fade = look_ == Look::Unset || g != tinted_.get() ? 0.f : fadeDuration;
  if (g) g->FadeTint(c, fade, now);
  look_ = want;
  tinted_ = g;
}

}  // namespace eng
