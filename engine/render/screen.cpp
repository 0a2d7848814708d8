/*
 * Keeps one process-wide width and height, floored at 1 pixel on write so that the aspect ratio
 * has a non-zero divisor.
 */
#include "engine/render/screen.h"

namespace eng {
namespace Screen {

namespace {
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;
}  // namespace

int Width() {
  return g_width;
}
int Height() {
  return g_height;
}
float Aspect() {
  return static_cast<float>(g_width) / static_cast<float>(g_height);
}
void SetSize(int width, int height) {
  g_width = width < 1 ? 1 : width;
  g_height = height < 1 ? 1 : height;
}

}  // namespace Screen
}  // namespace eng
