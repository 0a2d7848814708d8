#pragma once
// A slider: a value between minValue and maxValue, set by code or by pressing and dragging.
//
// SetValue limits the value to the range (wholeNumbers rounds it, halves to even) and runs
// onValueChanged with the new value only when the stored value changes; NaN is refused. While a
// pointer that pressed the slider is held, the value follows it along the slider's rectangle in
// the slider's direction. The fill rectangle's anchors and the handle rectangle's anchors are
// set to show the value's fraction of the range.
#include "engine/core/registry.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_selectable.h"

namespace eng {

class UiRect;

enum class UiSliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiSlider : public UiSelectable {
 public:
  static void Reflect(TypeBuilder<UiSlider>& t);

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UiSliderDirection direction = UiSliderDirection::LeftToRight;
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // The value's place in the range, 0..1 (0 for an empty range).
  float normalizedValue() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float f);

  void OnCreate() override;
  void OnFrame() override;

 protected:
  void Pressed(const PointerEvent& e) override;
  void Released(const PointerEvent&) override { dragPointer_ = -1; }

 private:
  float Limit(float v) const;
  void ShowValue();
  void FollowPointer(glm::vec2 screenPoint);
  float value_ = 0;
  int dragPointer_ = -1;
};

}  // namespace eng

ENG_ENUM(eng::UiSliderDirection, {eng::UiSliderDirection::LeftToRight, "LeftToRight"},
         {eng::UiSliderDirection::RightToLeft, "RightToLeft"},
         {eng::UiSliderDirection::BottomToTop, "BottomToTop"},
         {eng::UiSliderDirection::TopToBottom, "TopToBottom"});
