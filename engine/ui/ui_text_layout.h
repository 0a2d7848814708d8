#pragma once
// Text layout: UTF-8 text broken into lines inside a box and aligned.
//
// Decoding: well-formed UTF-8 gives its code points; every malformed sequence (a stray
// continuation byte, a truncated sequence, an overlong form, a surrogate, a value above
// U+10FFFF) gives one U+FFFD and decoding goes on after it. '\r' is dropped, a tab counts as a
// space, '\n' ends a line.
//
// Breaking: with wrapping on and a box wider than 0, a line ends before the word that would
// cross the box's right edge, at the spaces before it (which are not drawn at the line's end
// and do not count in its width). A word wider than the box on its own is cut between letters.
// Spaces never start a break of their own.
//
// Placement: positions are in the box's units, relative to its bottom-left corner, y up. Each
// line's pen starts at x = 0, the box's centre or its right edge minus the line's width, as the
// alignment says. The first baseline lies one ascent below the top of the text block; the next
// ones follow at (ascent - descent + line gap) × size × lineSpacing. The block (from the first
// line's ascent to the last line's descent) is put at the box's top, middle or bottom.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/utf8.h"  // DecodeUtf8, AppendUtf8

namespace eng {

class UiFont;

enum class UiTextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct UiTextStyle {
  float size = 32;  // units per em
  UiTextAlign align = UiTextAlign::TopLeft;
  float lineSpacing = 1;
  bool wrap = true;
  bool operator==(const UiTextStyle&) const = default;
};

struct UiTextGlyph {
  uint32_t codepoint = 0;
  int glyph = 0;        // the font's glyph index (0: the font lacks the code point)
  glm::vec2 pen{0};     // pen position on the baseline
  float advance = 0;
  uint32_t line = 0;
};

struct UiTextLine {
  uint32_t first = 0;  // index of its first glyph
  uint32_t count = 0;  // glyphs, trailing spaces included
  float width = 0;     // without trailing spaces
  float baseline = 0;
};

struct UiTextLayout {
  std::vector<UiTextGlyph> glyphs;
  std::vector<UiTextLine> lines;
  float lineHeight = 0;
  glm::vec2 blockSize{0};  // width of the widest line, height of the block
  // The text of a line as UTF-8 (trailing spaces dropped), for tests and tools.
  std::string LineText(size_t line) const;
};

// Lays `text` out in a box of `boxSize` units. A size that is not positive and finite gives an
// empty layout.
void LayoutText(const UiFont& font, std::string_view text, const UiTextStyle& style, glm::vec2 boxSize,
                UiTextLayout& out);

}  // namespace eng
