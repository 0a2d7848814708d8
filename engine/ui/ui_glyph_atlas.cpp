/*
 * Packs glyph bitmaps into texture pages row by row and remembers where each one went. Get looks a
 * glyph up by font, size and index, and on a miss rasterises it, has Place find room and copies
 * the pixels in. When the last page is full, new glyphs are refused until BeginBuild empties the
 * atlas.
 */
#include "engine/ui/ui_glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/ui/ui_font.h"

namespace eng {

// Does nothing unless the atlas is full. Clearing invalidates the pointers Get returned and the
// texture coordinates taken from them, hence the call between builds.
void UiGlyphAtlas::BeginBuild() {
  if (!full_) return;
  glyphs_.clear();
  for (uint32_t id : pages_)
    if (UiTexture* t = store_.GetMutable(id)) {
      std::fill(t->pixels.begin(), t->pixels.end(), 0);
      ++t->version;
    }
  // Keep the first page; the others are reused as the atlas fills again.
  penX_ = penY_ = rowHeight_ = 0;
  full_ = false;
  // Already empty here, because Place uses up the spare pages before pages_ can reach kMaxPages.
  spare_.clear();
  if (pages_.size() > 1) {
    spare_.assign(pages_.begin() + 1, pages_.end());
    pages_.erase(pages_.begin() + 1, pages_.end());
  }
}

bool UiGlyphAtlas::Place(int w, int h, uint32_t& page, int& x, int& y) {
  // Too large even for an empty page. full_ stays unset, as clearing would not help.
  if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
  if (pages_.empty() || penX_ + w + 1 > kPageSize) {
    if (!pages_.empty()) {
      penX_ = 0;
      // On a fresh page a 10 × 12 glyph lands at (1, 1) and the next at (12, 1); the following row
      // then starts at y = 14.
      penY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
  }
  if (pages_.empty() || penY_ + h + 1 > kPageSize) {
    if (static_cast<int>(pages_.size()) >= kMaxPages) {
      full_ = true;
      return false;
    }
    if (!spare_.empty()) {
      pages_.push_back(spare_.back());
      spare_.pop_back();
    } else {
      UiTexture t;
      t.width = t.height = kPageSize;
      t.format = UiTexture::Format::Alpha8;
      t.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
      pages_.push_back(store_.Add(std::move(t)));
    }
    penX_ = penY_ = rowHeight_ = 0;
  }
  page = pages_.back();
  x = penX_ + 1;
  y = penY_ + 1;
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

const UiGlyphAtlas::Glyph* UiGlyphAtlas::Get(const UiFont& font, int glyph, int px) {
  if (glyph < 0 || glyph > 0xFFFF || px < 1 || px > kMaxPixelSize) return nullptr;
  // The range check keeps the three parts from overlapping: serial 3, size 24 and glyph 65 give
  // 0x300180041.
  const uint64_t key = (uint64_t(font.serial()) << 32) | (uint64_t(px) << 16) | uint64_t(glyph);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (full_) return nullptr;
  Glyph g;
  UiGlyphBitmap bmp;
  if (font.Rasterize(glyph, static_cast<float>(px), bmp)) {
    uint32_t page = 0;
    int x = 0, y = 0;
    if (!Place(bmp.width, bmp.height, page, x, y)) return nullptr;
    UiTexture* t = store_.GetMutable(page);
    for (int row = 0; row < bmp.height; ++row)
      std::memcpy(&t->pixels[static_cast<size_t>(y + row) * kPageSize + static_cast<size_t>(x)],
                  &bmp.alpha[static_cast<size_t>(row) * static_cast<size_t>(bmp.width)], static_cast<size_t>(bmp.width));
    t->MarkChanged(x, y, bmp.width, bmp.height);
    g.texture = page;
    g.uvMin = {float(x) / kPageSize, float(y) / kPageSize};
    g.uvMax = {float(x + bmp.width) / kPageSize, float(y + bmp.height) / kPageSize};
    g.width = bmp.width;
    g.height = bmp.height;
    g.left = bmp.left;
    g.top = bmp.top;
    g.drawable = true;
  }
  // Shapeless glyphs are stored too, so a space is not rasterised again. The map's elements do not
  // move when it grows, so the pointer holds until the atlas is cleared.
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace eng
