#pragma once
// A toggle: a click flips it. onValueChanged runs with the new state, and only when the state
// really changes (SetIsOn with the current state runs nothing). The graphic (a check mark) is
// enabled exactly while the toggle is on.
#include "engine/core/registry.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace eng {

class UiToggle : public UiSelectable {
 public:
  static void Reflect(TypeBuilder<UiToggle>& t);

  Ref<UiGraphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnCreate() override;

 protected:
  void Clicked(const PointerEvent&) override { SetIsOn(!isOn_); }

 private:
  void ShowGraphic();
  bool isOn_ = false;
};

}  // namespace eng
