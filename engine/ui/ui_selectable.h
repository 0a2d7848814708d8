#pragma once
// The base of widgets that react to pointers (buttons, toggles, sliders).
//
// A selectable is interactable when its own flag is on, it is enabled on an active object, and
// every opacity group above it allows interaction. Only then does a press make it pressed and
// does a click act; a release always ends the pressed state (it reaches the widget that got the
// press even when the pointer has moved off it).
//
// Transitions: with ColorTint the target graphic (targetGraphic, or else the graphic on the
// selectable's own object) is tinted normalColor, pressedColor or disabledColor by state,
// fading over fadeDuration seconds of real time; the tint multiplies the graphic's own colour,
// so colour tweens on the graphic still show. With None the graphic keeps a white tint.
// The state is looked at by every layout pass, so changes of interactable flags and opacity
// groups show in the next drawn frame.
#include "engine/core/registry.h"
#include "engine/input/pointer.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_part.h"

namespace eng {

enum class UiTransition { None, ColorTint };

class UiSelectable : public UiPart, public PointerHandler {
 public:
  static void Reflect(TypeBuilder<UiSelectable>& t);

  bool interactable = true;
  UiTransition transition = UiTransition::ColorTint;
  Ref<UiGraphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float fadeDuration = 0.1f;

  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  // The graphic that transitions act on (may be null).
  UiGraphic* TargetGraphic() const;

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;

 protected:
  UiSelectable() : UiPart(Kind::Selectable) {}
  // Called for presses and clicks that the interactable check let through.
  virtual void Pressed(const PointerEvent&) {}
  virtual void Released(const PointerEvent&) {}
  virtual void Clicked(const PointerEvent&) {}

 private:
  friend class UiSystem;
  enum class Look : uint8_t { Unset, Normal, Pressed, Disabled };
  // Brings the target graphic's tint to the current state. `groupsAllow` is what the opacity
  // groups above say; `now` is unscaled time; `ownGraphic` is the graphic on this object.
  void RefreshLook(bool groupsAllow, double now, UiGraphic* ownGraphic);
  bool pressed_ = false;
  int pressPointer_ = -1;
  Look look_ = Look::Unset;
  Ref<UiGraphic> tinted_;  // the graphic the current look was applied to
};

}  // namespace eng

ENG_ENUM(eng::UiTransition, {eng::UiTransition::None, "None"}, {eng::UiTransition::ColorTint, "ColorTint"});
