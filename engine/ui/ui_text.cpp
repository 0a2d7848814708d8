/*
 * Turns a label's string into glyph quads and reports where the text lies on screen. Emit is the
 * drawing path: it takes the lines from Layout, which reuses its result until font, box, style or
 * text changes, then fetches each glyph's bitmap from the atlas and adds a quad. Measured runs a
 * separate layout of its own and leaves that cache alone, so it can be const.
 */
#include "engine/ui/ui_text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_glyph_atlas.h"
#include "engine/ui/ui_system.h"

namespace eng {

void UiText::Reflect(TypeBuilder<UiText>& t) {
  t.Menu("UI/Text");
  t.Base<UiGraphic>();
  t.Field("text", &UiText::text);
  t.Field("font", &UiText::font);
  t.Field("fontSize", &UiText::fontSize);
  t.Field("alignment", &UiText::alignment);
  t.Field("lineSpacing", &UiText::lineSpacing);
  t.Field("wrap", &UiText::wrap);
  t.Method("SetText", &UiText::SetTextMethod);
  t.Getter("textMin", [](const UiText& x) { return x.Measured().screen.min; });
  t.Getter("textMax", [](const UiText& x) { return x.Measured().screen.max; });
  t.Getter("lineCount", [](const UiText& x) { return x.Measured().lines; });
}

UiText::Measure UiText::Measured() const {
  Measure m;
  UiMapping map;
  UiBox local;
  if (text.empty() || !LaidOut(map, local)) return m;
  const std::shared_ptr<UiFont> f = EffectiveFont();
  UiTextLayout lay;
  LayoutText(*f, text, {fontSize, alignment, lineSpacing, wrap}, local.size(), lay);
  if (lay.lines.empty()) return m;
  float left = INFINITY, right = -INFINITY;
  for (const UiTextLine& l : lay.lines) {
    if (l.count == 0) continue;
    const float x0 = lay.glyphs[l.first].pen.x;
    left = std::fmin(left, x0);
    right = std::fmax(right, x0 + l.width);
  }
  // Lines without glyphs are skipped above, so text such as a lone newline leaves left at
  // +infinity and right at -infinity; the box then gets zero width but keeps its height.
  if (!(left <= right)) left = right = 0;
  const float top = lay.lines.front().baseline + f->ascent() * fontSize;
  const float bottom = lay.lines.back().baseline + f->descent() * fontSize;
  m.screen = map.Apply(UiBox{local.min + glm::vec2(left, bottom), local.min + glm::vec2(right, top)});
  m.lines = static_cast<int>(lay.lines.size());
  return m;
}

const UiTextLayout& UiText::Layout(glm::vec2 box) {
  std::shared_ptr<UiFont> f = EffectiveFont();
  const UiTextStyle style{fontSize, alignment, lineSpacing, wrap};
  if (laidFont_ != f->serial() || laidBox_ != box || !(laidStyle_ == style) || laidText_ != text) {
    LayoutText(*f, text, style, box, layout_);
    laidFont_ = f->serial();
    // Holds the font whose glyph indices layout_ stores. Emit reads it right after Layout, so it
    // must change together with layout_.
    laidFontRef_ = f;
    laidBox_ = box;
    laidStyle_ = style;
    laidText_ = text;
  }
  return layout_;
}

void UiText::Emit(UiEmitter& out, const UiMapping& map, const UiBox& local, float alpha) {
  const Color c = FinalColor(alpha);
  if (!(c.a > 0) || text.empty()) return;
  const UiTextLayout& lay = Layout(local.size());
  const UiFont& f = *laidFontRef_;
  if (!f.hasOutlines()) return;
  const float unitsToPx = std::fabs(map.scale.y);
  const float exact = fontSize * unitsToPx;
  if (!std::isfinite(exact) || exact < 0.5f) return;
  const int px = static_cast<int>(std::clamp(std::round(exact), 1.f, float(UiGlyphAtlas::kMaxPixelSize)));
  // At fontSize 32 and scale 1.5, exact and px are both 48 and k is 1; at 1024 pixels px stops at
  // 512 and k is 2, which stretches the bitmap.
  const float k = exact / static_cast<float>(px);  // bitmap pixels to screen pixels
  UiGlyphAtlas& atlas = out.system.glyphAtlas();
  for (const UiTextGlyph& g : lay.glyphs) {
    if (g.codepoint == ' ') continue;
    const UiGlyphAtlas::Glyph* a = atlas.Get(f, g.glyph, px);
    if (!a || !a->drawable) continue;
    glm::vec2 pen = map.Apply(local.min + g.pen);
    if (k == 1) pen = glm::round(pen);  // whole pixels keep glyphs sharp
    UiBox b;
    b.min = {pen.x + float(a->left) * k, pen.y + float(a->top - a->height) * k};
    b.max = {b.min.x + float(a->width) * k, pen.y + float(a->top) * k};
    // v is swapped: the box's lower edge samples uvMax.y, its upper edge uvMin.y.
    out.Quad(b, {a->uvMin.x, a->uvMax.y}, {a->uvMax.x, a->uvMin.y}, c, a->texture);
  }
}

}  // namespace eng
