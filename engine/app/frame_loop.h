#pragma once
// Who drives the frames. On the desktop a plain loop; in a browser the page's animation frames,
// which begin only once the start-up code has returned to the browser.
#include <functional>
#include <string>

namespace eng {

// What one call of the frame function did.
enum class FrameResult {
  Ran,      // a frame ran
  Waiting,  // no frame ran: the next scene's files are still on their way (see PageDataReady)
  Over,     // the run is over
};

// True once every file the game reads is in. The browser's page fetches the bulk of the data
// after the loading scene's: the engine's scene-load gate asks this. Always true on the desktop.
bool PageDataReady();

// Calls `frame` until it returns Over, then `finish`, whose result is the run's exit status.
// The desktop form returns that status. The browser form returns 0 at once, and the calls go on
// from the browser's animation frames; when the run ends, the page hears of it (see web/shell.html).
// `inspect` gives the --inspect dump of the running game; the browser form lets the page ask for
// it between frames (Module.inspect() in web/index.html), the desktop form has no use for it.
int RunFrameLoop(std::function<FrameResult()> frame, std::function<int()> finish,
                 std::function<std::string()> inspect);

}  // namespace eng
