/*
 * Converts between Key values and their names through one table indexed by the enum's value.
 */
#include "engine/input/keys.h"

#include <array>
#include <cctype>

namespace eng {

namespace {

// The order must match enum Key exactly, since position is the only link between the two. A key
// inserted in the enum needs its name at the same place here, or later keys get the wrong names.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",        "Up",     "Down", "Left",      "Right", "Space", "Escape", "LeftShift", "RightShift",
    "LeftControl", "Return", "Tab",  "Backspace", "F1",    "F2",    "F3",     "F4",        "A",
    "B",           "C",      "D",    "E",         "F",     "G",     "H",      "I",         "J",
    "K",           "L",      "M",    "N",         "O",     "P",     "Q",      "R",         "S",
    "T",           "U",      "V",    "W",         "X",     "Y",     "Z",      "0",         "1",
    "2",           "3",      "4",    "5",         "6",     "7",     "8",      "9"};

// The casts matter: std::tolower is undefined for negative values, which a plain char can hold.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string_view KeyName(Key key) {
  auto i = static_cast<size_t>(key);
  return i < kNames.size() ? kNames[i] : kNames[0];
}

Key KeyFromName(std::string_view name) {
  // Starts at 1, so the text "None" is not matched as a key and ends in the same result as an
  // unknown name.
  for (size_t i = 1; i < kNames.size(); ++i)
    if (SameIgnoringCase(kNames[i], name)) return static_cast<Key>(i);
  // A few spellings people reach for.
  if (SameIgnoringCase(name, "Back")) return Key::Escape;
  if (SameIgnoringCase(name, "Enter")) return Key::Return;
  if (SameIgnoringCase(name, "Shift")) return Key::LeftShift;
  return Key::None;
}

}  // namespace eng
