// Fuzz target for the input script reader (--input files).
//
// Checks, for any input bytes: parsing never crashes; every error names the file and a line that
// the text has; every event has a finite time >= 0 and a line of the text, events are in time
// order with equal times in line order, key events carry a key and pointer events a path.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_script.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsKeyVerb(eng::ScriptVerb v) {
  return v == eng::ScriptVerb::KeyDown || v == eng::ScriptVerb::KeyUp || v == eng::ScriptVerb::KeyPress;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  std::vector<std::string> errors;
  const eng::InputScript script = eng::InputScript::Parse(text, "fuzz.txt", errors);
  for (const std::string& e : errors) {
    Check(e.rfind("fuzz.txt:", 0) == 0);
    const int line = std::atoi(e.c_str() + 9);
    Check(line >= 1 && line <= lines);
  }
  const auto& events = script.events();
  for (size_t i = 0; i < events.size(); ++i) {
    const eng::ScriptEvent& e = events[i];
    Check(std::isfinite(e.time) && e.time >= 0);
    Check(e.line >= 1 && e.line <= lines);
    if (IsKeyVerb(e.verb)) Check(e.key != eng::Key::None);
    else Check(!e.path.empty());
    if (i > 0) {
      const eng::ScriptEvent& p = events[i - 1];
      Check(p.time < e.time || (p.time == e.time && p.line <= e.line));
    }
    Check(script.Where(e) == "fuzz.txt:" + std::to_string(e.line));
  }
  return 0;
}
