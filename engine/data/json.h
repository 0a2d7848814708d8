// Strict JSON reader that remembers where every value came from, so data errors can name the file,
// line and column.
//
// Accepted input is exactly standard JSON text, plus one leniency: a UTF-8 byte order mark at the very
// start is skipped. Everything else is rejected with an error:
//   - comments, trailing commas, single quotes, unquoted keys, NaN/Infinity literals;
//   - numbers with leading zeros ("01"), a bare "-" or ".", "1.", ".5", "+1";
//   - invalid UTF-8 anywhere (overlong forms, encoded surrogates, > U+10FFFF, truncated sequences),
//     unescaped control characters in strings, unknown escapes, lone or mismatched \u surrogates;
//   - duplicate keys in one object;
//   - arrays/objects nested deeper than kMaxJsonDepth;
//   - numbers whose magnitude is too large for a double (e.g. 1e400). Numbers too small for a double
//     (e.g. 1e-400) are accepted and read as the nearest double (0 or a subnormal).
// Integers without fraction or exponent that fit int64 become integer numbers; all other numbers
// become doubles ("-0" is the integer 0, "-0.0" the double -0.0).
//
// Positions are 1-based. Lines are counted by '\n'; columns count Unicode characters (a tab is one
// column, a '\r' is one column).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

inline constexpr int kMaxJsonDepth = 256;

struct JsonPos {
  int line = 0;    // 0 means unknown
  int column = 0;  // 0 means unknown
};

struct JsonDoc {
  std::string file;
  nlohmann::json root;
  // Keyed by JSON pointer ("" is the root, "/a~1b/0" is element 0 of member "a/b"; "~" is written
  // "~0" and "/" is written "~1" inside a key).
  // Array elements and the root map to the first character of the value; object members map to the
  // opening quote of the member's key.
  std::unordered_map<std::string, JsonPos> positions;

  // Position of `pointer`, or of its nearest recorded ancestor when the pointer itself is unknown
  // (e.g. a member the data should have had but doesn't). {0, 0} if nothing matches.
  JsonPos PosOf(const std::string& pointer) const;
  // "file:line:col (at /objects/0/name)" using PosOf; the root pointer reads "file:line:col (at root)",
  // and an unknown position leaves out ":line:col".
  std::string Where(const std::string& pointer) const;
};

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points > U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Escapes one reference token for use in a JSON pointer ("~" -> "~0", "/" -> "~1").
std::string JsonPointerEscape(std::string_view token);

// Parses `text`. On failure returns nullopt and, if `error` is set, stores "file:line:col: message".
std::optional<JsonDoc> ParseJson(std::string_view text, std::string file, std::string* error);

// Reads and parses a file; `path` is used as the document's file name. A missing or unreadable file
// is an error "path: cannot read file (reason)".
std::optional<JsonDoc> LoadJsonFile(const std::string& path, std::string* error);

}  // namespace eng
