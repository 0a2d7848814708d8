/*
 * Turns stored text into a scrambled form and back. ScrambleText XORs the UTF-16 units and wraps
 * the result in Base64, so control characters the XOR can yield stay out of the stored text;
 * UnscrambleText unwraps the Base64 and runs the same XOR, which is its own inverse. An empty key
 * skips both steps in either direction.
 */
#include "engine/data/encoding.h"

#include <cstdint>

#include "engine/core/utf8.h"

namespace eng {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  // One or two bytes are left: the missing low bytes count as zero and '=' fills the group, so "M"
  // gives "TQ==".
  if (const size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = at(i) << 16;
    if (rest == 2) v |= at(i + 1) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string chars;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') chars.push_back(c);
  if (chars.size() % 4 != 0) return std::nullopt;
  // At most two trailing '=' are set aside; one anywhere else reaches the digit test below and
  // fails the decode.
  size_t pad = 0;
  while (pad < 2 && pad < chars.size() && chars[chars.size() - 1 - pad] == '=') ++pad;
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < chars.size() - pad; ++i) {
    const char c = chars[i];
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    if (v < 0) return std::nullopt;
    // Older bits are not cleared: they shift out of the top of the unsigned value, and the mask
    // below ignores them.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::string XorUtf16Units(std::string_view text, std::string_view key) {
  const std::u16string k = Utf8ToUtf16(key);
  // Also keeps the modulo below from dividing by zero.
  if (k.empty()) return std::string(text);
  std::u16string units = Utf8ToUtf16(text);
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(units[i] ^ k[i % k.size()]);
  return Utf16ToUtf8(units);
}

std::string ScrambleText(std::string_view text, std::string_view key) {
  if (key.empty()) return std::string(text);
  return Base64Encode(XorUtf16Units(text, key));
}

std::optional<std::string> UnscrambleText(std::string_view text, std::string_view key) {
  if (key.empty()) return std::string(text);
  std::optional<std::string> bytes = Base64Decode(text);
  if (!bytes) return std::nullopt;
  return XorUtf16Units(*bytes, key);
}

}  // namespace eng
