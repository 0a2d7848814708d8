#pragma once
// A general dialog: a title, a message and confirm and cancel buttons, filled from a
// MessageBoxData record when the panel is opened with one (UIManager::OpenPanel<MessageBoxPanel>
// (data), or the UIExtensions shortcuts).
//
// Opening with a record sets the four labels, shows the cancel button's object exactly when
// showCancel is on, and rebinds the buttons: confirm calls onConfirm (when given) and closes the
// box; cancel (only with showCancel) calls onCancel and closes it. The listeners of an earlier
// record are removed first; listeners bound in the scene file, and those other components (a
// UIButton's click feedback) added, stay. An Open that the panel refuses (it is already
// opening, open or closing) keeps the earlier record, texts and handlers.
#include <functional>
#include <string>

#include "UISystem/UIPanelOf.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"

namespace GameUI {

struct MessageBoxData {
  std::string title;
  std::string message;
  std::string confirmText = "OK";
  std::string cancelText = "Cancel";
  std::function<void()> onConfirm;
  std::function<void()> onCancel;
  bool showCancel = true;
  static void Reflect(eng::TypeBuilder<MessageBoxData>& t);
};

class MessageBoxPanel : public UIPanelOf<MessageBoxData> {
 public:
  static void Reflect(eng::TypeBuilder<MessageBoxPanel>& t);

  // The record of the last accepted open, if any.
  const std::optional<MessageBoxData>& Data() const { return data; }

 protected:
  void OnDataSet(const MessageBoxData& data) override;

 private:
  eng::Ref<eng::UiText> titleText;
  eng::Ref<eng::UiText> messageText;
  eng::Ref<eng::UiButton> confirmButton;
  eng::Ref<eng::UiButton> cancelButton;
  eng::Ref<eng::UiText> confirmButtonText;
  eng::Ref<eng::UiText> cancelButtonText;

  // The listeners the last record put on the buttons.
  eng::Ref<eng::UiButton> boundConfirm_, boundCancel_;
  eng::EventToken confirmToken_, cancelToken_;
};

}  // namespace GameUI
