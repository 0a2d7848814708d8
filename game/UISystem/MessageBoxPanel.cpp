/*
 * Fills a message box from its data and ties its two buttons to the callbacks that came with it.
 * Each new set of data first undoes the button bindings of the last one. Every widget reference
 * may be unset, and that part is then skipped.
 */
#include "UISystem/MessageBoxPanel.h"

namespace GameUI {

void MessageBoxData::Reflect(eng::TypeBuilder<MessageBoxData>& t) {
  t.Field("title", &MessageBoxData::title);
  t.Field("message", &MessageBoxData::message);
  t.Field("confirmText", &MessageBoxData::confirmText);
  t.Field("cancelText", &MessageBoxData::cancelText);
  t.Field("showCancel", &MessageBoxData::showCancel);
}

void MessageBoxPanel::Reflect(eng::TypeBuilder<MessageBoxPanel>& t) {
  t.Base<UIPanel>();
  t.Menu("UI/Message Box Panel");
  t.Field("titleText", &MessageBoxPanel::titleText);
  t.Field("messageText", &MessageBoxPanel::messageText);
  t.Field("confirmButton", &MessageBoxPanel::confirmButton);
  t.Field("cancelButton", &MessageBoxPanel::cancelButton);
  t.Field("confirmButtonText", &MessageBoxPanel::confirmButtonText);
  t.Field("cancelButtonText", &MessageBoxPanel::cancelButtonText);
}

void MessageBoxPanel::OnDataSet(const MessageBoxData& d) {
  if (eng::UiText* l = titleText.get()) l->text = d.title;
  if (eng::UiText* l = messageText.get()) l->text = d.message;
  if (eng::UiText* l = confirmButtonText.get()) l->text = d.confirmText;
  if (eng::UiText* l = cancelButtonText.get()) l->text = d.cancelText;
  if (eng::UiButton* b = cancelButton.get()) b->object().SetActive(d.showCancel);

  // Without this, a reused panel would also run the callbacks of earlier messages on one click.
  // The bound references remember which button holds the listener, even if confirmButton or
  // cancelButton has been changed since.
  if (eng::UiButton* b = boundConfirm_.get()) b->onClick.RemoveListener(confirmToken_);
  if (eng::UiButton* b = boundCancel_.get()) b->onClick.RemoveListener(cancelToken_);
  boundConfirm_.reset();
  boundCancel_.reset();
  confirmToken_ = {};
  cancelToken_ = {};

  if (eng::UiButton* b = confirmButton.get()) {
    boundConfirm_ = b;
    confirmToken_ = b->onClick.AddListener(
        [this, onConfirm = d.onConfirm] {
          // The callback may free this panel; the reference then reads as null and Close is
          // skipped. An empty callback just closes the panel.
          eng::Ref<UIPanel> self(this);
          if (onConfirm) onConfirm();
          if (self) Close();
        },
        this);
  }
  // With showCancel false nothing is bound, and the old listener is already gone.
  if (eng::UiButton* b = cancelButton.get(); b && d.showCancel) {
    boundCancel_ = b;
    cancelToken_ = b->onClick.AddListener(
        [this, onCancel = d.onCancel] {
          eng::Ref<UIPanel> self(this);
          if (onCancel) onCancel();
          if (self) Close();
        },
        this);
  }
}

}  // namespace GameUI
