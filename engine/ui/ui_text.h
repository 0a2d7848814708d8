#pragma once
// A text label: UTF-8 text drawn in its rectangle with a font, a size, a colour, an alignment,
// a line spacing and word wrapping (see ui_text_layout.h for how lines are made).
//
// fontSize is in canvas units per em; glyphs are rasterised at the whole number of screen
// pixels nearest to it (1 to 512), so text stays sharp under any canvas scale. Labels do not
// catch pointers unless hitTarget is turned on.
#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_text_layout.h"

namespace eng {

class UiText : public UiGraphic {
 public:
  UiText() { hitTarget = false; }
  static void Reflect(TypeBuilder<UiText>& t);

  std::string text;
  std::shared_ptr<UiFont> font;  // empty: the built-in font
  float fontSize = 32;
  UiTextAlign alignment = UiTextAlign::TopLeft;
  float lineSpacing = 1;
  bool wrap = true;

  void SetText(std::string s) { text = std::move(s); }
  // The font in use: `font`, else the built-in one.
  std::shared_ptr<UiFont> EffectiveFont() const { return font ? font : UiFont::Default(); }
  // The layout of the current text in a box of `boxSize` units (kept until something changes).
  const UiTextLayout& Layout(glm::vec2 boxSize);

  void Emit(UiEmitter& out, const UiMapping& map, const UiBox& local, float alpha) override;

  // The text as the latest layout pass placed it (for --inspect and tests): the box its lines
  // cover on screen, in pixels (from the first line's ascent to the last line's descent, from the
  // leftmost line start to the rightmost line end), and the number of lines. Empty text, or a
  // label the pass did not reach, gives a zero box and no lines.
  struct Measure {
    UiBox screen;
    int lines = 0;
  };
  Measure Measured() const;

 private:
  void SetTextMethod(const std::string& s) { text = s; }
  UiTextLayout layout_;
  std::string laidText_;
  UiTextStyle laidStyle_;
  glm::vec2 laidBox_{-1};
  uint32_t laidFont_ = 0;
  std::shared_ptr<UiFont> laidFontRef_;
};

}  // namespace eng

ENG_ENUM(eng::UiTextAlign, {eng::UiTextAlign::TopLeft, "TopLeft"}, {eng::UiTextAlign::Top, "Top"},
         {eng::UiTextAlign::TopRight, "TopRight"}, {eng::UiTextAlign::Left, "Left"},
         {eng::UiTextAlign::Center, "Center"}, {eng::UiTextAlign::Right, "Right"},
         {eng::UiTextAlign::BottomLeft, "BottomLeft"}, {eng::UiTextAlign::Bottom, "Bottom"},
         {eng::UiTextAlign::BottomRight, "BottomRight"});
