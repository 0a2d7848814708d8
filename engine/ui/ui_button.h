#pragma once
// A button: runs its click listeners when a press is released on it while it is interactable.
//
// onClick holds the calls bound in the scene file (persistent) and the listeners code adds;
// onClick.RemoveAllListeners() removes only the latter. Persistent calls run first.
#include "engine/core/registry.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace eng {

class UiButton : public UiSelectable {
 public:
  static void Reflect(TypeBuilder<UiButton>& t);

  UiEvent<> onClick;

  // Acts as a click by a player would: runs the listeners when the button is interactable.
  // Returns whether it did.
  bool Click();

 protected:
  void Clicked(const PointerEvent&) override { onClick.Invoke(); }
};

}  // namespace eng
