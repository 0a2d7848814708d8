/*
 * Calls the frame function back to back, Waiting included, then returns the finish status.
 */
#include "engine/app/frame_loop.h"

namespace eng {

bool PageDataReady() { return true; }

int RunFrameLoop(std::function<FrameResult()> frame, std::function<int()> finish,
                 std::function<std::string()>) {
  while (frame() != FrameResult::Over) {
  }
  return finish();
}

}  // namespace eng
