#pragma once
// What the widget layer hands to a renderer: boxes in screen pixels, the mapping from a
// widget's own units to the screen, the per-frame draw list and the textures it refers to.
//
// Screen pixels follow the input convention: origin at the bottom-left corner of the drawable
// area, x right, y up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/value.h"

namespace eng {

// An axis-aligned box. Contains() takes the min edges as inside and the max edges as outside,
// so two boxes that share an edge never both hold a point on it.
struct UiBox {
  glm::vec2 min{0};
  glm::vec2 max{0};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  bool finite() const {
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y);
  }
  bool operator==(const UiBox&) const = default;
};

// Widgets neither rotate nor shear, so a widget's space maps to the screen by a scale and an
// offset: screen = offset + scale * local. Scales may be negative (mirrored) or zero.
struct UiMapping {
  glm::vec2 scale{1};
  glm::vec2 offset{0};
  glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
  // The box that a local box covers on screen (min and max re-ordered for mirrored scales).
  UiBox Apply(const UiBox& b) const {
    glm::vec2 a = Apply(b.min), c = Apply(b.max);
    return {glm::min(a, c), glm::max(a, c)};
  }
  // This mapping followed by a child's: child local -> this local -> screen.
  UiMapping Then(const UiMapping& child) const { return {scale * child.scale, Apply(child.offset)}; }
};

// Texture id 0 is plain white: a quad with it draws its colour alone.
inline constexpr uint32_t kUiWhiteTexture = 0;

// One textured, coloured quad. uvMin goes with the box's min corner; v grows upwards, so a
// texture stored top row first maps with uvMin.y = 1 and uvMax.y = 0.
struct UiQuad {
  UiBox box;
  glm::vec2 uvMin{0};
  glm::vec2 uvMax{1};
  Color color;  // straight (not premultiplied) alpha; already multiplied by opacity groups
  uint32_t texture = kUiWhiteTexture;
};

// Everything the widgets draw in one frame, back to front, in the one global order that hit
// tests also follow (in reverse).
struct UiDrawList {
  std::vector<UiQuad> quads;
  glm::vec2 screenSize{0};
  void Clear() { quads.clear(); }
};

// Pixel data behind texture ids. Renderers upload a texture again whenever its version moved.
struct UiTexture {
  enum class Format : uint8_t { Rgba8, Alpha8 };
  int width = 0;
  int height = 0;
  Format format = Format::Rgba8;
  std::vector<uint8_t> pixels;  // rows top first; 4 bytes (RGBA) or 1 byte (alpha) per pixel
  uint64_t version = 1;

  // A change of the pixels in a rectangle (a new glyph on an atlas page): moves the version on
  // and widens the changed area, so the renderer sends only that area. A version moved any
  // other way sends the whole texture.
  void MarkChanged(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (changedVersions == 0) changed = {x, y, x + w, y + h};
    else changed = {std::min(changed.x, x), std::min(changed.y, y), std::max(changed.z, x + w), std::max(changed.w, y + h)};
    ++changedVersions;
    ++version;
  }
  // Read and reset by the renderer when it uploads: the area (x0, y0, x1, y1) changed by the
  // last `changedVersions` version moves.
  mutable glm::ivec4 changed{0};
  mutable uint64_t changedVersions = 0;
};

class UiTextureStore {
 public:
  // Adds a texture and returns its id (never kUiWhiteTexture).
  uint32_t Add(UiTexture texture) {
    textures_.push_back(std::move(texture));
    return static_cast<uint32_t>(textures_.size());
  }
  // The texture of an id, or null (kUiWhiteTexture and unknown ids).
  const UiTexture* Get(uint32_t id) const {
    return id >= 1 && id <= textures_.size() ? &textures_[id - 1] : nullptr;
  }
  UiTexture* GetMutable(uint32_t id) { return id >= 1 && id <= textures_.size() ? &textures_[id - 1] : nullptr; }
  // Ids run from 1 to count().
  uint32_t count() const { return static_cast<uint32_t>(textures_.size()); }

 private:
  std::vector<UiTexture> textures_;
};

}  // namespace eng
