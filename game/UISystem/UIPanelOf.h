#pragma once
// A panel opened with a record of type T (the message box): Open(data) with a T stores it in
// `data` and calls OnDataSet; data of any other type, or none, is ignored without a message.
#include <any>
#include <optional>

#include "UISystem/UIPanel.h"

namespace GameUI {

template <class T>
class UIPanelOf : public UIPanel {
 public:
  void SetData(const std::any& d) override {
    if (const T* p = std::any_cast<T>(&d)) {
      data = *p;
      OnDataSet(*data);
    }
  }

 protected:
  virtual void OnDataSet(const T& data) = 0;
  std::optional<T> data;  // the last record accepted
};

}  // namespace GameUI
