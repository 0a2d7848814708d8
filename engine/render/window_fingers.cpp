#include "engine/input/input.h"
#include "engine/render/window.h"

namespace eng {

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
