#pragma once
// Byte encodings of stored text: Base64, and the keyed scramble that hides a record from casual
// reading (it is not protection: anyone with the key, or a few records, can undo it).
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Standard Base64 ("A-Za-z0-9+/") with "=" padding.
std::string Base64Encode(std::string_view bytes);
// The bytes of standard Base64 with "=" padding; white space is skipped. Nothing for any other
// text (a length that is not a multiple of 4 once white space is gone, a foreign character).
std::optional<std::string> Base64Decode(std::string_view text);

// Each UTF-16 unit of `text` XOR the unit of `key` at the same place (the key repeating), back to
// UTF-8. A key without units leaves the text as it is. Bad UTF-8 reads as U+FFFD, and a unit that
// the XOR makes a lone surrogate comes back as U+FFFD: only text whose units stay whole round-trips.
std::string XorUtf16Units(std::string_view text, std::string_view key);

// The scrambled form: XorUtf16Units, then Base64. An empty key gives the text unchanged.
std::string ScrambleText(std::string_view text, std::string_view key);
// Undoes ScrambleText; nothing when `text` is not Base64. An empty key gives the text unchanged.
std::optional<std::string> UnscrambleText(std::string_view text, std::string_view key);

}  // namespace eng
