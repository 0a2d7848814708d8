#pragma once
// The base of widgets that draw (images, texts): a colour, whether pointers hit it, and the
// colour tint that buttons, toggles and sliders lay over their target graphic.
#include <cstdint>

#include "engine/core/registry.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_part.h"

namespace eng {

class UiSystem;

// Where graphics write their quads during a draw-list build.
struct UiEmitter {
  UiDrawList& list;
  UiSystem& system;
  // Adds a quad unless it is invisible (alpha <= 0), empty or not finite.
  void Quad(const UiBox& screenBox, glm::vec2 uvMin, glm::vec2 uvMax, Color color, uint32_t texture);
};

class UiGraphic : public UiPart {
 public:
  static void Reflect(TypeBuilder<UiGraphic>& t);

  Color color;
  bool hitTarget = true;

  // The transition tint at unscaled time `now` (white unless a selectable set one).
  Color TintAt(double now) const;
  // Fades the tint from its value at `now` to `target` over `duration` seconds (at once for 0).
  void FadeTint(Color target, float duration, double now);

  // Writes this graphic's quads: `local` is its rectangle in its own units, `map` takes them to
  // screen pixels, `alpha` is the product of the opacity groups above it.
  virtual void Emit(UiEmitter& out, const UiMapping& map, const UiBox& local, float alpha) = 0;

  // Where the latest layout pass put this graphic: its rectangle in its own units and the mapping
  // to screen pixels. False when that pass did not reach it (inactive, outside every canvas).
  bool LaidOut(UiMapping& map, UiBox& local) const;

 protected:
  UiGraphic() : UiPart(Kind::Graphic) {}
  // color × tint, with alpha multiplied by `alpha`.
  Color FinalColor(float alpha) const;

 private:
  Color tintFrom_, tintTo_;
  double tintStart_ = 0;
  float tintDuration_ = 0;
  double now_ = 0;  // the time of the build in progress, for FinalColor
  UiMapping laidMap_;
  UiBox laidLocal_;
  uint64_t laidPass_ = 0;
  friend class UiSystem;
};

}  // namespace eng
