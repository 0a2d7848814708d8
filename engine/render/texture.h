#pragma once
// Textures: images loaded from PNG (or JPEG, BMP, TGA) files under the asset folder, or made in
// code. Pixels are kept on the CPU as RGBA8 rows, top row first; the renderer uploads them on
// first use and again whenever the version moves on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace eng {

class Texture : public Asset {
 public:
  enum class Filter : uint8_t { Smooth, Pixel };
  enum class Wrap : uint8_t { Repeat, Clamp };

  static std::shared_ptr<Texture> LoadAsset(AssetDB& db, const std::string& path,
                                            std::vector<std::string>& errors);
  // A texture of one colour, or a checker board (for tests and placeholders).
  static std::shared_ptr<Texture> Solid(int width, int height, uint32_t rgba);
  static std::shared_ptr<Texture> Checker(int size, int cells, uint32_t rgbaA, uint32_t rgbaB);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Replaces the pixels (width x height x 4 bytes, top row first); false if the sizes disagree
  // or are not positive.
  bool SetPixels(int width, int height, std::vector<uint8_t> rgba);
  uint64_t version() const { return version_; }

  Filter filter = Filter::Smooth;
  Wrap wrap = Wrap::Repeat;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace eng
