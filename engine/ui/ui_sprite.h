#pragma once
// Sprites: images for image widgets, loaded from PNG (or any format stb_image reads) under the
// asset folder. A sprite field in a scene names the asset path; a file that is missing or cannot
// be decoded is an error naming the file (and the field), and the field stays empty, so the image
// draws its plain colour.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace eng {

class UiSprite : public Asset {
 public:
  static std::shared_ptr<UiSprite> LoadAsset(AssetDB& db, const std::string& path,
                                             std::vector<std::string>& errors);
  // Decodes an image file's bytes; null with `error` set when they are not an image.
  static std::shared_ptr<UiSprite> Decode(const std::string& name, const std::vector<uint8_t>& bytes,
                                          std::string& error);
  // A sprite from RGBA pixels, rows top first. Null unless width × height × 4 bytes are given.
  static std::shared_ptr<UiSprite> FromPixels(std::string name, int width, int height,
                                              std::vector<uint8_t> rgba);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return rgba_; }

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgba_;
};

}  // namespace eng
