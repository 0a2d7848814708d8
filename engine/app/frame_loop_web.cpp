#include <emscripten/emscripten.h>

#include <string>

#include "engine/app/frame_loop.h"

namespace eng {

namespace {

struct Loop {
  std::function<FrameResult()> frame;
  std::function<int()> finish;
  std::function<std::string()> inspect;
  std::string lastDump;
  double frames = 0;
};

Loop* theLoop = nullptr;

void OneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  // The page may hold the game between two frames: with Module.holdAt = N no frame runs after
  // the Nth until it changes (to step the game frame by frame from the console, or a test).
  if (EM_ASM_INT({ return Module['holdAt'] >= 0 && Module['frames'] >= Module['holdAt']; })) return;
  const double start = emscripten_get_now();
  FrameResult result = loop->frame();
  if (result == FrameResult::Waiting) return;  // the canvas keeps the last frame
  if (result == FrameResult::Ran) {
    // Frames run so far (with a fixed frame time, the game's clock) and the last one's cost in
    // milliseconds, for the page.
    EM_ASM(
        {
          Module['frames'] = $0;
          Module['frameMs'] = $1;
        },
        ++loop->frames, emscripten_get_now() - start);
    return;
  }
  emscripten_cancel_main_loop();
  int status = loop->finish();
  // The run is torn down as the desktop's is when its loop returns: the scenes unloaded, with
  // the saves of their destroy hooks (a won level, the level record). The canvas keeps its last
  // frame. Then the page is told the status.
  loop->frame = nullptr;
  loop->finish = nullptr;
  loop->inspect = nullptr;
  EM_ASM(
      {
        if (Module['onRunEnd']) Module['onRunEnd']($0);
      },
      status);
}

}  // namespace

// The page's view of the running game: the --inspect dump as JSON text (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* traproad_inspect() {
  if (!theLoop || !theLoop->inspect) return "null";
  theLoop->lastDump = theLoop->inspect();
  return theLoop->lastDump.c_str();
}

// The page sets Module.dataReady once the data it fetches after the start is in its files.
bool PageDataReady() { return EM_ASM_INT({ return Module['dataReady'] !== false; }) != 0; }

int RunFrameLoop(std::function<FrameResult()> frame, std::function<int()> finish,
                 std::function<std::string()> inspect) {
  // Lives as long as the page: the browser calls it after this function has returned.
  auto* loop = new Loop{std::move(frame), std::move(finish), std::move(inspect), {}};
  theLoop = loop;
  EM_ASM({ Module['frames'] = 0; });
  // 0 frames per second: on every animation frame. No simulated infinite loop: the caller
  // returns, and main with it, while everything the loop uses is on the heap.
  emscripten_set_main_loop_arg(OneFrame, loop, 0, 0);
  return 0;
}

}  // namespace eng
