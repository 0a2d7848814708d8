#include "engine/ui/ui_sprite.h"

#include <fstream>
#include <iterator>

#include <stb_image.h>

namespace eng {

static bool ReadFileBytes(const std::string& file, std::vector<uint8_t>& out) {
  std::ifstream f(file, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

std::shared_ptr<UiSprite> UiSprite::LoadAsset(AssetDB& db, const std::string& path,
                                              std::vector<std::string>& errors) {
  std::string full = db.Resolve(path);
  if (full.empty()) {
    errors.push_back(path + ": not a valid asset path");
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(full, bytes)) {
    errors.push_back(path + ": cannot read the sprite file " + full);
    return nullptr;
  }
  std::string why;
  auto s = Decode(path, bytes, why);
  if (!s) errors.push_back(path + ": " + why);
  return s;
}

std::shared_ptr<UiSprite> UiSprite::Decode(const std::string& name, const std::vector<uint8_t>& bytes,
                                           std::string& error) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = bytes.empty() ? "the image file is empty" : "the image file is too large";
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    const char* r = stbi_failure_reason();
    error = std::string("not a readable image (") + (r ? r : "unknown format") + ")";
    return nullptr;
  }
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return FromPixels(name, w, h, std::move(px));
}

std::shared_ptr<UiSprite> UiSprite::FromPixels(std::string name, int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return nullptr;
  auto s = std::make_shared<UiSprite>();
  s->name_ = std::move(name);
  s->width_ = width;
  s->height_ = height;
  s->rgba_ = std::move(rgba);
  return s;
}

}  // namespace eng
