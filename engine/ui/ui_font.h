#pragma once
// Fonts for text widgets: TrueType files read with stb_truetype.
//
// The built-in font is DejaVu Sans (it covers Turkish and the rest of Latin, Greek and
// Cyrillic). It is read from the file set with SetDefaultFontFile, else from the file named by
// the environment variable TRAPROAD_FONT, else from the Debian path. A text widget may name
// another font file under the asset folder instead.
//
// A font file that is missing or unreadable is an error naming the file. For a text widget's
// own font the field stays empty and the built-in font is used; when the built-in font itself
// cannot be read, the error is logged once and text lays out with a stand-in font whose glyphs
// have widths but no shapes, so layout and hit tests go on and nothing is drawn.
//
// Metrics are given per em (multiply by the font size in units).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

struct stbtt_fontinfo;

namespace eng {

// A rasterised glyph: alpha coverage, rows top first, and where its top-left corner sits
// relative to the pen on the baseline (pixels, y up).
struct UiGlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // x of the bitmap's left edge relative to the pen
  int top = 0;   // y of the bitmap's top edge above the baseline
  std::vector<uint8_t> alpha;
};

class UiFont : public Asset {
 public:
  static constexpr const char* kDebianPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  UiFont();
  ~UiFont() override;

  static std::shared_ptr<UiFont> LoadAsset(AssetDB& db, const std::string& path,
                                           std::vector<std::string>& errors);
  // A font from a file path; null with `error` naming the file when it cannot be used.
  static std::shared_ptr<UiFont> FromFile(const std::string& file, std::string& error);
  static std::shared_ptr<UiFont> FromBytes(std::string name, std::vector<uint8_t> bytes, std::string& error);
  // The built-in font (see the top of this file); never null.
  static std::shared_ptr<UiFont> Default();
  // Chooses the built-in font's file; an empty name goes back to the environment and Debian
  // path. Takes effect at the next Default().
  static void SetDefaultFontFile(std::string file);
  // The shape-less stand-in.
  static std::shared_ptr<UiFont> Placeholder();

  const std::string& name() const { return name_; }
  // False for the stand-in.
  bool hasOutlines() const { return info_ != nullptr; }
  // Unique per font made in this process (cache keys).
  uint32_t serial() const { return serial_; }

  // The font's glyph for a code point, or 0 (its "missing" glyph) when it has none.
  int GlyphIndex(uint32_t codepoint) const;
  float Advance(int glyph) const;
  float Kerning(int left, int right) const;
  float ascent() const { return ascent_; }    // above the baseline, positive
  float descent() const { return descent_; }  // below the baseline, negative
  float lineGap() const { return lineGap_; }

  // Rasterises a glyph at `pixelsPerEm` (1..512). False (and an empty bitmap) for glyphs without
  // a shape, such as spaces, and for the stand-in.
  bool Rasterize(int glyph, float pixelsPerEm, UiGlyphBitmap& out) const;

 private:
  std::string name_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<stbtt_fontinfo> info_;
  float emScale_ = 0;  // font units to em
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;
  uint32_t serial_ = 0;
  mutable std::vector<int32_t> asciiGlyphs_;  // code points 0..127, -1 until looked up
};

}  // namespace eng
