#pragma once
// A canvas: the root of a widget tree and a drawing layer.
//
// A canvas with no canvas above it is drawn straight onto the screen: its rectangle is the
// whole screen and its scale factor turns canvas units into pixels. A canvas inside another
// canvas is laid out by its own rectangle like any widget and, with overrideSorting, starts a
// drawing layer of its own; without it, it simply belongs to the layer of the canvas above.
//
// Order: every drawing layer (each root canvas and each overriding canvas) has a sortOrder;
// layers draw from the lowest order to the highest, equal orders in the order they were met
// (root canvases in the order they were enabled, overriding canvases in hierarchy order inside
// their root). Inside a layer, widgets draw in hierarchy order: a parent before its children,
// earlier siblings before later ones. Hit tests walk the same order backwards, so what is drawn
// on top is hit first. A layer with receivesPointers off is never hit; pointers pass through it.
//
// Scaling (root canvases): ConstantPixelSize multiplies units by scaleFactor.
// ScaleWithScreen compares the screen with referenceResolution: the factor is the screen's
// width ratio blended towards its height ratio by matchHeight (0 width, 1 height; blended on a
// logarithmic scale, so halfway between ratios 0.5 and 2 is 1). FitReference takes the smaller
// of the two ratios: the whole reference area always fits on the screen, and the canvas is the
// reference area grown in one direction (wider on a squat screen, taller on a long one), so
// widgets anchored to the canvas's edges keep at least their reference distances from each other.
// Bad values (not finite, not positive) give a factor of 1.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/registry.h"
#include "engine/ui/ui_part.h"

namespace eng {

enum class UiScaleMode { ConstantPixelSize, ScaleWithScreen, FitReference };

class UiCanvas : public UiPart {
 public:
  UiCanvas() : UiPart(Kind::Canvas) {}
  static void Reflect(TypeBuilder<UiCanvas>& t);

  int sortOrder = 0;
  bool overrideSorting = false;
  bool receivesPointers = true;
  UiScaleMode scaleMode = UiScaleMode::ScaleWithScreen;
  float scaleFactor = 1;
  glm::vec2 referenceResolution{540, 960};
  float matchHeight = 0.5f;

  // Units-to-pixels factor of this canvas as a root canvas on a screen of `screen` pixels.
  float ScaleFor(glm::vec2 screen) const;
  // True when this canvas starts a drawing layer of its own (a root, or overriding).
  bool startsLayer() const;
  // The enabled canvas on an active ancestor, or null for a root canvas.
  UiCanvas* parentCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  uint64_t enableSerial_ = 0;  // order among root canvases of equal sortOrder
};

}  // namespace eng

ENG_ENUM(eng::UiScaleMode, {eng::UiScaleMode::ConstantPixelSize, "ConstantPixelSize"},
         {eng::UiScaleMode::ScaleWithScreen, "ScaleWithScreen"}, {eng::UiScaleMode::FitReference, "FitReference"});
