#pragma once
// Rasterised glyphs packed into alpha textures, shared by every text widget of a widget module.
//
// A glyph is rasterised once per font and whole pixel size, on first use, into a 1024 × 1024
// page (rows of glyphs, one pixel apart); a full page starts another. After kMaxPages pages the
// atlas is cleared at the start of the next draw-list build and fills again, so a run that keeps
// meeting new sizes cannot grow without bound.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_draw.h"

namespace eng {

class UiFont;

class UiGlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 8;
  static constexpr int kMaxPixelSize = 512;

  struct Glyph {
    uint32_t texture = kUiWhiteTexture;
    glm::vec2 uvMin{0}, uvMax{0};  // uvMin at the bitmap's top-left corner
    int width = 0, height = 0, left = 0, top = 0;
    bool drawable = false;  // false for glyphs without a shape (spaces)
  };

  explicit UiGlyphAtlas(UiTextureStore& store) : store_(store) {}
  // The glyph at a pixel size (1..kMaxPixelSize), rasterised on first use; null when the atlas
  // is full for this build.
  const Glyph* Get(const UiFont& font, int glyph, int pixelSize);
  // Clears a full atlas (call between builds).
  void BeginBuild();
  size_t glyphCount() const { return glyphs_.size(); }
  const std::vector<uint32_t>& pages() const { return pages_; }

 private:
  bool Place(int w, int h, uint32_t& page, int& x, int& y);
  UiTextureStore& store_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint32_t> pages_;
  std::vector<uint32_t> spare_;  // cleared pages waiting to be filled again
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  bool full_ = false;
};

}  // namespace eng
