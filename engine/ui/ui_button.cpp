/*
 * Registers onClick beside the selectable's own fields and lets code fire it, subject to
 * IsInteractable().
 */
#include "engine/ui/ui_button.h"

namespace eng {

void UiButton::Reflect(TypeBuilder<UiButton>& t) {
  t.Menu("UI/Button");
  t.Base<UiSelectable>();
  t.Field("onClick", &UiButton::onClick);
}

bool UiButton::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace eng
