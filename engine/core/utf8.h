#pragma once
// UTF-8 text to code points and back, and to UTF-16 units and back. Every reader of bytes that may
// be bad (designer text, stored records) goes through these, so a bad sequence reads the same
// everywhere: as U+FFFD, never as undefined bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Appends the code points of `text` to `out`. A bad sequence (a stray continuation byte, an
// overlong form, a surrogate, a code point above U+10FFFF) gives one U+FFFD; a truncated one gives
// one U+FFFD for the bytes it has.
void DecodeUtf8(std::string_view text, std::u32string& out);

// Appends `codepoint` as UTF-8; a surrogate or a value above U+10FFFF appends U+FFFD.
void AppendUtf8(uint32_t codepoint, std::string& out);

// UTF-8 bytes to UTF-16 units (characters above U+FFFF as surrogate pairs). Each byte that does
// not start a well-formed sequence gives one U+FFFD and reading goes on at the next byte.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 units to UTF-8; a lone surrogate gives U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace eng
