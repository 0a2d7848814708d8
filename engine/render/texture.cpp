/*
 * Makes RGBA8 images from files or from code. Pixels enter through SetPixels, which checks the
 * buffer against the size and moves the version on. A file that cannot be read adds a message to
 * `errors` and yields null.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

namespace eng {

std::shared_ptr<Texture> Texture::LoadAsset(AssetDB& db, const std::string& path,
                                            std::vector<std::string>& errors) {
  std::string file = db.Resolve(path);
  if (file.empty()) {
    errors.push_back(path + ": not a path inside the asset folder");
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 makes the decoder expand grey or RGB images to RGBA; `channels` receives the
  // file's own count.
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    errors.push_back(path + ": cannot read image" + (why ? std::string(" (") + why + ")" : std::string()));
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->SetPixels(w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
  stbi_image_free(data);
  return t;
}

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // A refused call leaves the old pixels and version untouched. The sign tests come first, so the
  // casts to size_t never see a negative size.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

// Red is the top byte: 0xFF8000FF is stored as 255, 128, 0, 255, whatever the machine's byte
// order.
static void PutPixel(std::vector<uint8_t>& px, size_t i, uint32_t rgba) {
  px[i * 4 + 0] = static_cast<uint8_t>(rgba >> 24);
  px[i * 4 + 1] = static_cast<uint8_t>(rgba >> 16);
  px[i * 4 + 2] = static_cast<uint8_t>(rgba >> 8);
  px[i * 4 + 3] = static_cast<uint8_t>(rgba);
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, uint32_t rgba) {
  auto t = std::make_shared<Texture>();
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < px.size() / 4; ++i) PutPixel(px, i, rgba);
  t->SetPixels(width, height, std::move(px));
  return t;
}

std::shared_ptr<Texture> Texture::Checker(int size, int cells, uint32_t a, uint32_t b) {
  auto t = std::make_shared<Texture>();
  size = size < 1 ? 1 : size;
  cells = cells < 1 ? 1 : cells;
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  // With size 8 and 2 cells, x from 0 to 3 is cell 0 and 4 to 7 is cell 1; an odd sum of column
  // and row takes `b`, so the top left cell is `a`.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      PutPixel(px, static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x),
               ((x * cells / size) + (y * cells / size)) % 2 ? b : a);
  t->SetPixels(size, size, std::move(px));
  return t;
}

}  // namespace eng
