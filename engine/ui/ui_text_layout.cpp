/*
 * Breaks decoded text into lines and places each glyph's pen in the box. LayoutText normalises the
 * code points, hands each newline-separated paragraph to Breaker, and only then aligns, because
 * the block's height and the lines' widths are known once breaking is over. Breaker appends to the
 * output directly, with pens measured from the line's own start; the last loop adds the alignment
 * offset and the baseline.
 */
#include "engine/ui/ui_text_layout.h"

#include <cmath>

#include "engine/ui/ui_font.h"

namespace eng {

std::string UiTextLayout::LineText(size_t line) const {
  std::string s;
  if (line >= lines.size()) return s;
  const UiTextLine& l = lines[line];
  uint32_t end = l.first + l.count;
  while (end > l.first && glyphs[end - 1].codepoint == ' ') --end;
  for (uint32_t i = l.first; i < end; ++i) AppendUtf8(glyphs[i].codepoint, s);
  return s;
}

namespace {

class Breaker {
 public:
  Breaker(const UiFont& font, float size, float width, bool wrap, UiTextLayout& out)
      : font_(font), size_(size), width_(width), wrap_(wrap), out_(out) {}

  // An empty paragraph still finishes one line with no glyphs, so two newlines between a and b
  // give three lines and the blank one keeps its height.
  void Paragraph(const char32_t* cps, size_t n) {
    lineStart_ = Count();
    x_ = 0;
    prev_ = 0;
    breakAt_ = kNone;
    afterSpace_ = false;
    for (size_t i = 0; i < n; ++i) Add(cps[i]);
    FinishLine(Count());
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t Count() const { return static_cast<uint32_t>(out_.glyphs.size()); }

  void Add(char32_t cp) {
    const bool space = cp == ' ';
    const int g = font_.GlyphIndex(cp);
    const float adv = font_.Advance(g) * size_;
    float kern = prev_ ? font_.Kerning(prev_, g) * size_ : 0.f;
    if (!space && afterSpace_ && Count() > lineStart_) breakAt_ = Count();
    if (!space) afterSpace_ = false;
    // Spaces may overhang the edge, and a line takes its first glyph whatever its width, so a box
    // narrower than one letter still gets one letter per line.
    if (wrap_ && !space && Count() > lineStart_ && x_ + kern + adv > width_ + 1e-4f) {
      if (breakAt_ != kNone && breakAt_ > lineStart_) {
        // Carry the word in progress over to a new line.
        const float shift = breakAt_ < Count() ? out_.glyphs[breakAt_].pen.x : x_;
        FinishLine(breakAt_);
        // With width 10 and advances of 2, "aaa bbb" has its first b at 8 when the second would
        // end at 12: shift is 8, that b moves to 0 and the second goes to 2. If the letter being
        // added itself begins the word, nothing is carried and x_ returns to 0.
        for (uint32_t i = breakAt_; i < Count(); ++i) out_.glyphs[i].pen.x -= shift;
        lineStart_ = breakAt_;
        x_ -= shift;
        if (Count() == lineStart_) kern = 0;
      }
      breakAt_ = kNone;
      if (Count() > lineStart_ && x_ + kern + adv > width_ + 1e-4f) {
        // The word alone is wider than the box: cut it here.
        FinishLine(Count());
        lineStart_ = Count();
        x_ = 0;
        kern = 0;
      }
    }
    x_ += kern;
    UiTextGlyph tg;
    tg.codepoint = static_cast<uint32_t>(cp);
    tg.glyph = g;
    tg.pen = {x_, 0};
    tg.advance = adv;
    out_.glyphs.push_back(tg);
    x_ += adv;
    prev_ = g;
    if (space) afterSpace_ = true;
  }

  void FinishLine(uint32_t end) {
    UiTextLine line;
    line.first = lineStart_;
    line.count = end - lineStart_;
    uint32_t last = end;
    while (last > lineStart_ && out_.glyphs[last - 1].codepoint == ' ') --last;
    // Pens are still relative to the line's start here, so the right end of the last visible glyph
    // is the width.
    if (last > lineStart_) line.width = out_.glyphs[last - 1].pen.x + out_.glyphs[last - 1].advance;
    const auto index = static_cast<uint32_t>(out_.lines.size());
    for (uint32_t i = lineStart_; i < end; ++i) out_.glyphs[i].line = index;
    out_.lines.push_back(line);
  }

  const UiFont& font_;
  float size_, width_;
  bool wrap_;
  UiTextLayout& out_;
  uint32_t lineStart_ = 0;
  float x_ = 0;
  int prev_ = 0;
  uint32_t breakAt_ = kNone;
  bool afterSpace_ = false;
};

}  // namespace

void LayoutText(const UiFont& font, std::string_view text, const UiTextStyle& style, glm::vec2 box,
                UiTextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.lineHeight = 0;
  out.blockSize = {0, 0};
  const float size = style.size;
  if (!std::isfinite(size) || size <= 0 || size > 1e6f || text.empty()) return;
  const float spacing = std::isfinite(style.lineSpacing) ? style.lineSpacing : 1.f;
  const float W = std::isfinite(box.x) ? box.x : 0.f;
  const float H = std::isfinite(box.y) ? box.y : 0.f;

  thread_local std::u32string cps;
  cps.clear();
  DecodeUtf8(text, cps);
  for (char32_t& c : cps)
    if (c == '\t') c = ' ';

  Breaker breaker(font, size, W, style.wrap && W > 0, out);
  size_t start = 0;
  std::u32string& s = cps;
  // '\r' is dropped in place so that paragraphs stay contiguous.
  size_t w = 0;
  for (size_t r = 0; r < s.size(); ++r)
    if (s[r] != '\r') s[w++] = s[r];
  s.resize(w);
  // The extra step at i == s.size() ends the last paragraph, so text that ends in a newline gets
  // an empty last line.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      breaker.Paragraph(s.data() + start, i - start);
      start = i + 1;
    }
  }

  const float asc = font.ascent() * size, desc = font.descent() * size;
  out.lineHeight = (font.ascent() - font.descent() + font.lineGap()) * size * spacing;
  const auto n = static_cast<float>(out.lines.size());
  const float blockH = (asc - desc) + (n - 1) * out.lineHeight;
  float widest = 0;
  for (auto& l : out.lines) widest = std::fmax(widest, l.width);
  out.blockSize = {widest, blockH};

  float top = H;
  switch (style.align) {
    case UiTextAlign::Left:
    case UiTextAlign::Center:
    case UiTextAlign::Right: top = (H + blockH) * 0.5f; break;
    case UiTextAlign::BottomLeft:
    case UiTextAlign::Bottom:
    case UiTextAlign::BottomRight: top = blockH; break;
    default: break;
  }
  for (size_t li = 0; li < out.lines.size(); ++li) {
    UiTextLine& l = out.lines[li];
    // With ascent 0.8, descent -0.2, no gap, size 10 and two lines, blockH is 20; centred in a
    // height of 40, top is 30 and the baselines fall at 22 and 12.
    l.baseline = top - asc - static_cast<float>(li) * out.lineHeight;
    float x0 = 0;
    // A line wider than the box gets a negative x0 when centred or right-aligned: width 14 in a
    // box of 10 starts at -2 or -4.
    switch (style.align) {
      case UiTextAlign::Top:
      case UiTextAlign::Center:
      case UiTextAlign::Bottom: x0 = (W - l.width) * 0.5f; break;
      case UiTextAlign::TopRight:
      case UiTextAlign::Right:
      case UiTextAlign::BottomRight: x0 = W - l.width; break;
      default: break;
    }
    for (uint32_t i = l.first; i < l.first + l.count; ++i) {
      out.glyphs[i].pen.x += x0;
      out.glyphs[i].pen.y = l.baseline;
    }
  }
}

}  // namespace eng
