/*
 * Loads TrueType data through stb_truetype and answers glyph, metric and bitmap queries in em
 * units. LoadAsset resolves a path and hands it to FromFile, which reads the bytes for FromBytes,
 * where the checks and the scaling happen. Default picks the built-in font's file and keeps the
 * loaded font in a state shared by the whole process. A font without info_ is the placeholder, and
 * each query tests for that before it touches stb.
 */
#include "engine/ui/ui_font.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include <stb_truetype.h>

#include "engine/core/log.h"

namespace eng {

// Counts up from 1. The glyph atlas puts this number in its keys, so two fonts must not share one.
static uint32_t NextFontSerial() {
  static uint32_t next = 1;
  return next++;
}

UiFont::UiFont() : serial_(NextFontSerial()) {}
UiFont::~UiFont() = default;

std::shared_ptr<UiFont> UiFont::FromBytes(std::string name, std::vector<uint8_t> bytes, std::string& error) {
  // The bytes move into the font before stb sees them: stbtt_fontinfo keeps a pointer into this
  // buffer, so bytes_ must stay unchanged for as long as info_ is used.
  auto f = std::make_shared<UiFont>();
  f->name_ = std::move(name);
  f->bytes_ = std::move(bytes);
  // Bounds the size before stb reads any header, as stb is given only a pointer and no length.
  if (f->bytes_.size() < 12 || f->bytes_.size() > (1u << 30)) {
    error = f->name_ + ": not a TrueType font (" + std::to_string(f->bytes_.size()) + " bytes)";
    return nullptr;
  }
  const unsigned char* data = f->bytes_.data();
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  auto info = std::make_unique<stbtt_fontinfo>();
  if (offset < 0 || static_cast<size_t>(offset) >= f->bytes_.size() || !stbtt_InitFont(info.get(), data, offset)) {
    error = f->name_ + ": not a TrueType font";
    return nullptr;
  }
  f->info_ = std::move(info);
  // Factor from font units to em: with 2048 units per em it is 1/2048, so an advance of 1024 units
  // becomes 0.5. Zero units per em would give infinity, which the next check rejects.
  f->emScale_ = stbtt_ScaleForMappingEmToPixels(f->info_.get(), 1.f);
  if (!std::isfinite(f->emScale_) || f->emScale_ <= 0) {
    error = f->name_ + ": the font has no usable units per em";
    return nullptr;
  }
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(f->info_.get(), &a, &d, &g);
  f->ascent_ = static_cast<float>(a) * f->emScale_;
  f->descent_ = static_cast<float>(d) * f->emScale_;
  f->lineGap_ = static_cast<float>(g) * f->emScale_;
  return f;
}

std::shared_ptr<UiFont> UiFont::FromFile(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot read the font file";
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(file, std::move(bytes), error);
}

std::shared_ptr<UiFont> UiFont::LoadAsset(AssetDB& db, const std::string& path, std::vector<std::string>& errors) {
  std::string full = db.Resolve(path);
  if (full.empty()) {
    errors.push_back(path + ": not a valid asset path");
    return nullptr;
  }
  std::string why;
  auto f = FromFile(full, why);
  if (!f) {
    errors.push_back(path + ": " + why);
    return nullptr;
  }
  // FromFile named the font after the resolved file; callers of LoadAsset get the asset path back
  // as its name.
  f->name_ = path;
  return f;
}

namespace {
struct DefaultFontState {
  std::string chosen;  // SetDefaultFontFile
  // The file last tried, whether or not it could be loaded.
  std::string loadedFrom;
  std::shared_ptr<UiFont> font;
  std::string reported;  // the file whose failure was logged last
};
DefaultFontState& DefaultState() {
  static DefaultFontState s;
  return s;
}
}  // namespace

void UiFont::SetDefaultFontFile(std::string file) { DefaultState().chosen = std::move(file); }

// One shared instance that never gets info_, so it reports an advance of 0.5 em, no kerning and no
// bitmaps, with the default ascent and descent.
std::shared_ptr<UiFont> UiFont::Placeholder() {
  static std::shared_ptr<UiFont> p = [] {
    auto f = std::make_shared<UiFont>();
    f->name_ = "(no font)";
    return f;
  }();
  return p;
}

std::shared_ptr<UiFont> UiFont::Default() {
  DefaultFontState& s = DefaultState();
  // Called for every label every frame: choosing the file must not allocate.
  std::string_view file = s.chosen;
  if (file.empty())
    if (const char* env = std::getenv("TRAPROAD_FONT"); env && *env) file = env;
  if (file.empty()) file = kDebianPath;
  // Only a changed file name leads to a new load. A file replaced under the same name is not read
  // again.
  if (s.font && s.loadedFrom == file) return s.font;
  std::string why;
  auto f = FromFile(std::string(file), why);
  if (!f) {
    // Kept apart from loadedFrom so that going from a broken file to a good one and back does not
    // log the same failure twice.
    if (s.reported != file) {
      Log::Error("Font: " + why + "; text is laid out without glyph shapes");
      s.reported = file;
    }
    f = Placeholder();
  }
  s.font = f;
  // Recorded after a failure as well; otherwise a missing file would be opened again on every
  // call.
  s.loadedFrom = file;
  return f;
}

int UiFont::GlyphIndex(uint32_t cp) const {
  if (!info_ || cp > 0x10FFFF) return 0;
  if (cp < 128) {
    // The table is made on first use and filled one entry at a time. -1 marks an entry not looked
    // up yet, since 0 is a valid answer. This writes from a const method, so concurrent calls on
    // one font need a lock.
    if (asciiGlyphs_.empty()) asciiGlyphs_.assign(128, -1);
    int32_t& g = asciiGlyphs_[cp];
    if (g < 0) g = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(cp));
    return g;
  }
  return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(cp));
}

float UiFont::Advance(int glyph) const {
  if (!info_) return 0.5f;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(info_.get(), glyph, &adv, &lsb);
  return static_cast<float>(adv) * emScale_;
}

float UiFont::Kerning(int left, int right) const {
  // Glyph 0 and negative indices take no part in kerning.
  if (!info_ || left <= 0 || right <= 0) return 0;
  return static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), left, right)) * emScale_;
}

bool UiFont::Rasterize(int glyph, float pixelsPerEm, UiGlyphBitmap& out) const {
  // Cleared first, so every false return leaves an empty bitmap.
  out = {};
  if (!info_ || !std::isfinite(pixelsPerEm) || pixelsPerEm < 1 || pixelsPerEm > 512) return false;
  // Font units to pixels, by way of em.
  const float s = emScale_ * pixelsPerEm;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(info_.get(), glyph, s, s, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0 || w > 2048 || h > 2048) return false;
  out.width = w;
  out.height = h;
  out.left = x0;
  // A box starting at y0 = -12 has its top edge 12 pixels above the baseline.
  out.top = -y0;  // stb's y grows downwards
  out.alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  stbtt_MakeGlyphBitmap(info_.get(), out.alpha.data(), w, h, w, s, s, glyph);
  return true;
}

}  // namespace eng
