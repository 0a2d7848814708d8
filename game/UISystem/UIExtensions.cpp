/*
 * Packs a title, a message and callbacks into a MessageBoxData and opens the MessageBoxPanel with
 * it, handed over inside the std::any that OpenPanel takes.
 */
#include "UISystem/UIExtensions.h"

#include <utility>

#include "UISystem/MessageBoxPanel.h"
#include "UISystem/UIManager.h"

namespace GameUI {

void UIExtensions::ShowMessageBox(const std::string& title, const std::string& message,
                                  std::function<void()> onConfirm, std::function<void()> onComplete) {
  MessageBoxData data;
  data.title = title;
  data.message = message;
  data.onConfirm = std::move(onConfirm);
  data.showCancel = false;
  UIManager* ui = UIManager::Instance();
  if (!ui) {
    if (onComplete) onComplete();
    return;
  }
  ui->OpenPanel<MessageBoxPanel>(std::move(data), std::move(onComplete));
}

void UIExtensions::ShowConfirmDialog(const std::string& title, const std::string& message,
                                     std::function<void(bool)> onResult) {
  MessageBoxData data;
  data.title = title;
  data.message = message;
  // Without a result handler both callbacks stay unset, since calling an empty std::function
  // throws. Each lambda holds its own copy of onResult, so it can outlive this call.
  if (onResult) {
    data.onConfirm = [onResult] { onResult(true); };
    data.onCancel = [onResult] { onResult(false); };
  }
  data.showCancel = true;
  if (UIManager* ui = UIManager::Instance()) ui->OpenPanel<MessageBoxPanel>(std::move(data));
}

}  // namespace GameUI
