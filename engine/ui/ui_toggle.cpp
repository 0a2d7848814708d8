/*
 * Keeps a toggle's graphic in step with its state; both are updated before onValueChanged is
 * invoked, so listeners see the new state.
 */
#include "engine/ui/ui_toggle.h"

namespace eng {

void UiToggle::Reflect(TypeBuilder<UiToggle>& t) {
  t.Menu("UI/Toggle");
  t.Base<UiSelectable>();
  t.Field("isOn", &UiToggle::isOn_);
  t.Field("graphic", &UiToggle::graphic);
  t.Field("onValueChanged", &UiToggle::onValueChanged);
  t.Method("SetIsOn", &UiToggle::SetIsOn);
}

void UiToggle::OnCreate() { ShowGraphic(); }

void UiToggle::ShowGraphic() {
  if (UiGraphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void UiToggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void UiToggle::SetIsOn(bool on) {
  // An unchanged state still refreshes the graphic, which other code may have switched.
  if (on == isOn_) return ShowGraphic();
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

}  // namespace eng
