#include "engine/app/frame_loop.h"

namespace eng {

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish, std::function<std::string()>) {
  while (frame()) {
  }
  return finish();
}

}  // namespace eng
