// UTF-8 decoding, text layout with the built-in font, and text in the draw list.
#include <set>

#include "engine/ui/ui_font.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_text_layout.h"
#include "ui_test_support.h"

using namespace eng;

namespace ui_test {
namespace {

TEST(Utf8, DecodesWellFormedTextAndReplacesEachMalformedSequence) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  const char32_t B = 0xFFFD;
  const Case cases[] = {
      {"a", U"a"},
      {"\xC4\x9F\xC4\xB0\xC4\xB1\xC5\x9E", {0x11F, 0x130, 0x131, 0x15E}},  // ğ İ ı Ş
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\x80z", {B, 'z'}},                   // stray continuation byte
      {"\xC4", {B}},                          // truncated at the end
      {"\xE2\x82z", {B, 'z'}},               // truncated before a new character
      {"\xC0\xAF", {B, B}},                   // overlong two-byte form
      {"\xE0\x80\xAF", {B}},                  // overlong three-byte form
      {"\xED\xA0\x80", {B}},                  // surrogate
      {"\xF4\x90\x80\x80", {B}},              // above U+10FFFF
      {"\xFF", {B}},
  };
  for (const Case& c : cases) {
    std::u32string got;
    DecodeUtf8(c.in, got);
    EXPECT_EQ(got, c.out) << c.in;
  }
  std::string back;
  for (char32_t cp : std::u32string{0x11F, 'a', 0x1F600}) AppendUtf8(cp, back);
  EXPECT_EQ(back, "\xC4\x9F" "a" "\xF0\x9F\x98\x80");
}

class TextTest : public UiTest {
 protected:
  std::shared_ptr<UiFont> font = UiFont::Default();
  UiTextLayout lay;
  void Lay(const std::string& text, glm::vec2 box, UiTextAlign align = UiTextAlign::TopLeft, bool wrap = true,
           float spacing = 1) {
    LayoutText(*font, text, {40, align, spacing, wrap}, box, lay);
  }
};

TEST_F(TextTest, TheBuiltInFontHasEveryTurkishLetter) {
  ASSERT_TRUE(font->hasOutlines()) << "DejaVu Sans is expected at " << UiFont::kDebianPath;
  std::u32string letters;
  DecodeUtf8("ÇĞİÖŞÜçğıöşüIi", letters);
  std::set<int> glyphs;
  for (char32_t c : letters) {
    int g = font->GlyphIndex(c);
    EXPECT_NE(g, 0) << static_cast<uint32_t>(c);
    glyphs.insert(g);
  }
  EXPECT_EQ(glyphs.size(), letters.size());  // dotted and dotless i are four different letters
}

TEST_F(TextTest, TurkishTextBreaksAtSpacesAndAtLineBreaks) {
  Lay("Bölüm Geçildi", {2000, 100});
  ASSERT_EQ(lay.lines.size(), 1u);
  EXPECT_EQ(lay.LineText(0), "Bölüm Geçildi");
  EXPECT_EQ(lay.glyphs.size(), 13u);  // code points, not bytes
  const float oneLine = lay.lines[0].width;

  Lay("Bölüm Geçildi", {oneLine - 1, 100});
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_EQ(lay.LineText(0), "Bölüm");
  EXPECT_EQ(lay.LineText(1), "Geçildi");
  EXPECT_FLOAT_EQ(lay.glyphs[lay.lines[1].first].pen.x, 0);
  EXPECT_FLOAT_EQ(lay.lines[0].baseline - lay.lines[1].baseline, lay.lineHeight);
  EXPECT_NEAR(lay.lineHeight, (font->ascent() - font->descent() + font->lineGap()) * 40, 1e-3);

  Lay("Şu an\nçıkış", {2000, 100});
  ASSERT_EQ(lay.lines.size(), 2u);
  EXPECT_EQ(lay.LineText(1), "çıkış");

  Lay("a\n\nb", {2000, 100});
  ASSERT_EQ(lay.lines.size(), 3u);
  EXPECT_EQ(lay.lines[1].count, 0u);

  // A word wider than the box is cut between letters; no line is wider than the box.
  std::string word;
  for (int i = 0; i < 30; ++i) word += "İ";
  Lay(word, {100, 100});
  EXPECT_GT(lay.lines.size(), 2u);
  for (auto& l : lay.lines) {
    EXPECT_LE(l.width, 100.001f);
    EXPECT_GT(l.count, 0u);
  }
  // Without wrapping everything stays on one line.
  Lay("Bölüm Geçildi", {10, 100}, UiTextAlign::TopLeft, false);
  EXPECT_EQ(lay.lines.size(), 1u);
}

TEST_F(TextTest, AlignmentPlacesLinesAndTheBlockInTheBox) {
  const glm::vec2 box{600, 300};
  const float asc = font->ascent() * 40, desc = font->descent() * 40;
  struct Case {
    UiTextAlign align;
    float left;      // 0 left, 0.5 centre, 1 right: where the line's free space goes
    float baseline;  // of the only line
  };
  const Case cases[] = {
      {UiTextAlign::TopLeft, 0, 300 - asc},
      {UiTextAlign::Top, 0.5f, 300 - asc},
      {UiTextAlign::Right, 1, (300 + asc - desc) / 2 - asc},
      {UiTextAlign::Center, 0.5f, (300 + asc - desc) / 2 - asc},
      {UiTextAlign::BottomLeft, 0, -desc},
      {UiTextAlign::BottomRight, 1, -desc},
  };
  for (const Case& c : cases) {
    Lay("Güneş", box, c.align);
    ASSERT_EQ(lay.lines.size(), 1u);
    const float x0 = (box.x - lay.lines[0].width) * c.left;
    EXPECT_NEAR(lay.glyphs[0].pen.x, x0, 1e-3) << static_cast<int>(c.align);
    EXPECT_NEAR(lay.lines[0].baseline, c.baseline, 1e-3) << static_cast<int>(c.align);
  }
  // Bad sizes lay out nothing instead of reaching the arithmetic.
  for (float bad : {0.f, -3.f, NAN, INFINITY}) {
    LayoutText(*font, "x", {bad, UiTextAlign::TopLeft, 1, true}, box, lay);
    EXPECT_TRUE(lay.lines.empty());
  }
}

TEST_F(TextTest, TextDrawsOneQuadPerVisibleGlyphFromTheAtlas) {
  Object& canvas = Canvas("Canvas");
  Object& label = Rect("Label", canvas, {50, 100}, {400, 100});
  auto* text = label.AddComponent<UiText>();
  text->text = "Çık  ığ";
  text->fontSize = 40;
  text->color = {0, 0, 1, 1};
  const UiDrawList& dl = ui->BuildDrawList();
  ASSERT_EQ(dl.quads.size(), 5u);  // two spaces draw nothing
  const UiTexture* page = ui->textures().Get(dl.quads[0].texture);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->format, UiTexture::Format::Alpha8);
  float lastX = 0;
  for (const UiQuad& q : dl.quads) {
    EXPECT_EQ(q.color, (Color{0, 0, 1, 1}));
    EXPECT_GE(q.box.min.x, 48);
    EXPECT_LE(q.box.max.x, 450);
    EXPECT_GT(q.box.min.x, lastX);  // left to right
    EXPECT_GT(q.box.max.y, 150);    // in the upper part of the rectangle (top-aligned)
    lastX = q.box.min.x;
  }
  // Labels take no pointers unless asked to.
  EXPECT_EQ(ui->HitTest({60, 190}), nullptr);
  text->hitTarget = true;
  EXPECT_EQ(ui->HitTest({60, 190}), &label);
  // The same glyphs twice at another size: the atlas keeps both sizes.
  size_t glyphs = ui->glyphAtlas().glyphCount();
  text->fontSize = 20;
  ui->BuildDrawList();
  EXPECT_GT(ui->glyphAtlas().glyphCount(), glyphs);
}

TEST_F(TextTest, AMissingFontFileIsAnErrorNamingItAndTheTextStillShows) {
  WriteAsset("scenes/t.json", R"({"name": "T", "objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
      {"id": 2, "name": "Label", "components": [{"type": "UiRect", "sizeOffset": [300, 80]},
        {"type": "UiText", "text": "Seviye 1", "font": "fonts/yok.ttf", "alignment": "Center"}]}]}]})");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/t.json"), nullptr);
  EXPECT_TRUE(log->Contains("fonts/yok.ttf"));
  EXPECT_EQ(ui->BuildDrawList().quads.size(), 7u);
  Frames(2);
}

TEST_F(TextTest, WithoutTheBuiltInFontTextStillLaysOutAndNothingIsDrawn) {
  UiFont::SetDefaultFontFile(assets.str() + "/no-such-font.ttf");
  std::shared_ptr<UiFont> f = UiFont::Default();
  UiFont::Default();
  EXPECT_FALSE(f->hasOutlines());
  EXPECT_EQ(log->Count(LogLevel::Error), 1);  // reported once
  EXPECT_TRUE(log->Contains("no-such-font.ttf"));
  Object& canvas = Canvas("Canvas");
  Object& label = Rect("Label", canvas, {0, 0}, {100, 100});
  auto* text = label.AddComponent<UiText>();
  text->text = "iki satır";
  text->fontSize = 30;
  const UiTextLayout& l = text->Layout({100, 100});
  EXPECT_EQ(l.lines.size(), 2u);
  EXPECT_TRUE(ui->BuildDrawList().quads.empty());
  UiFont::SetDefaultFontFile("");
  EXPECT_TRUE(UiFont::Default()->hasOutlines());
}

}  // namespace
}  // namespace ui_test
