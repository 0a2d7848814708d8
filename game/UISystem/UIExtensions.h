#pragma once
// Shortcuts for screens that need a dialog, and a find-or-add for components.
//
// ShowMessageBox opens MessageBoxPanel through the screen manager with a title, a message, an
// "OK" button and no cancel button; onComplete runs when the box has finished opening, or at
// once when it cannot open (no manager, no registered MessageBoxPanel: the manager's warning
// "Panel not found: MessageBoxPanel", or a box that is already showing, which keeps its record).
// ShowConfirmDialog opens it with confirm and cancel buttons; onResult gets true for confirm
// and false for cancel, once per click.
#include <functional>
#include <string>

#include "engine/core/object.h"

namespace GameUI {

class UIExtensions {
 public:
  static void ShowMessageBox(const std::string& title, const std::string& message,
                             std::function<void()> onConfirm = {}, std::function<void()> onComplete = {});
  static void ShowConfirmDialog(const std::string& title, const std::string& message,
                                std::function<void(bool)> onResult);

  // The object's component of type T, or a new one added to it when it has none.
  template <class T>
  static T* GetOrAddComponent(eng::Object& object) {
    if (T* c = object.GetComponent<T>()) return c;
    return object.AddComponent<T>();
  }
};

}  // namespace GameUI
