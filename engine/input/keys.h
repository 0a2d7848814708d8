#pragma once
// Key identities and their names. The names are what input scripts and settings use; they are
// matched without regard to case ("space" and "Space" are the same key).
#include <cstdint>
#include <string_view>

namespace eng {

enum class Key : uint8_t {
  None,
  Up,
  Down,
  Left,
  Right,
  Space,
  Escape,  // also the phone's back button
  LeftShift,
  RightShift,
  LeftControl,
  Return,
  Tab,
  Backspace,
  F1,
  F2,
  F3,
  F4,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "Up", "LeftShift", "F1", "A", "0"... ("None" for Key::None and anything out of range).
std::string_view KeyName(Key key);
// The key of a name, or Key::None when no key has that name.
Key KeyFromName(std::string_view name);

}  // namespace eng
