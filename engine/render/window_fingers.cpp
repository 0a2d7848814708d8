#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/window.h"

namespace eng {

GameArea GameAreaOf(glm::ivec2 d) {
  const long long w = d.x > 1 ? d.x : 1, h = d.y > 1 ? d.y : 1;
  if (w * kWidestAspectH <= h * kWidestAspectW) return {{0, 0}, {static_cast<int>(w), static_cast<int>(h)}};
  const long long column = std::max(1LL, (h * kWidestAspectW + kWidestAspectH / 2) / kWidestAspectH);
  return {{static_cast<int>((w - column) / 2), 0}, {static_cast<int>(column), static_cast<int>(h)}};
}

glm::vec2 Window::ToGameArea(glm::vec2 p) const {
  const GameArea a = gameArea();
  return p - glm::vec2(a.origin);
}

// Shared by the window backends: fingers keep one pointer id from down to up.
int Window::FingerPointer(long long finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest touch id not in use.
  int id = kFirstTouchPointer;
  for (bool taken = true; taken;) {
    taken = false;
    for (auto& [f, p] : fingers_)
      if (p == id) taken = true, ++id;
  }
  fingers_[finger] = id;
  return id;
}

}  // namespace eng
