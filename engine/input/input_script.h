#pragma once
// Scripted input: a text file that plays keys and pointer presses at given times, so tests and
// demos drive the game exactly as a player would.
//
// One event per line: TIME VERB ARG
//   TIME  seconds of real (unscaled) time since start, a finite number >= 0
//   VERB  key-down | key-up | key-press          ARG: a key name (Up, Down, Left, Right, Space,
//                                                      Escape, LeftShift, F1, A..Z, 0..9, ...)
//         pointer-down | pointer-up | click      ARG: the scene path of an object, e.g.
//                                                      Canvas/ControlsPanel/JumpButton (the rest
//                                                      of the line, so names may hold spaces)
// Blank lines and lines starting with '#' are ignored. Events fire on the first frame whose time
// has reached TIME, in time order, lines with equal times in file order. key-press holds the key
// for one frame; click presses a pointer on the object and releases it on the next frame.
// pointer-down presses a new finger on the object, so several can be held at once; pointer-up
// releases the finger that has been down on that path longest.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keys.h"

namespace eng {

enum class ScriptVerb { KeyDown, KeyUp, KeyPress, PointerDown, PointerUp, Click };

struct ScriptEvent {
  double time = 0;
  ScriptVerb verb = ScriptVerb::KeyDown;
  Key key = Key::None;  // key verbs
  std::string path;     // pointer verbs
  int line = 0;         // 1-based line in the file
};

class InputScript {
 public:
  // Parses a script. Each bad line adds "FILE:LINE: message" to `errors` and is skipped; the
  // good lines still play.
  static InputScript Parse(std::string_view text, std::string fileName, std::vector<std::string>& errors);

  const std::string& fileName() const { return fileName_; }
  const std::vector<ScriptEvent>& events() const { return events_; }  // sorted by time
  // "FILE:LINE" of an event, for messages.
  std::string Where(const ScriptEvent& e) const;

 private:
  std::string fileName_;
  std::vector<ScriptEvent> events_;
};

}  // namespace eng
