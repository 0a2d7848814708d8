/*
 * Strict JSON parser that builds an nlohmann tree and, beside it, a map from JSON Pointer to line
 * and column, so that later messages can name a place in the file. LoadJsonFile reads the bytes
 * and passes them to ParseJson, which runs one Parser over them. The parse methods recurse and
 * share the read index, the line and column, and the current pointer text. The first failure
 * stores a message and position and returns false, which callers pass straight up. JsonDoc::PosOf
 * and JsonDoc::Where look the positions up afterwards.
 */
#include "engine/data/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/utf8.h"

namespace eng {
namespace {

using Json = nlohmann::json;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Text for a byte in an error message: printable ASCII quoted, anything else as hex.
std::string DescribeByte(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  static const char* kHex = "0123456789ABCDEF";
  std::string out = "byte 0x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
  return out;
}

// A key for an error message: printable ASCII kept, the rest escaped, long keys cut.
std::string DescribeKey(std::string_view key) {
  std::string out = "\"";
  size_t n = 0;
  for (unsigned char c : key) {
    // Counts bytes of the key, not of the output: 64 are shown and the 65th becomes "...". Escapes
    // can stretch those 64 to 256 characters.
    if (++n > 64) {
      out += "...";
      break;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 15];
    }
  }
  out += '"';
  return out;
}

// Only the top is clamped, since lines and columns start at 1 and never shrink.
int ClampToInt(int64_t v) {
  return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(v);
}

// Recursive descent over one text. The state is never reset, so each instance is good for a single
// Run. The text and the JsonDoc are borrowed and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, JsonDoc* doc) : s_(text), doc_(doc) {}

  bool Run() {
    // A UTF-8 byte order mark is skipped; it does not count as a column.
    if (s_.size() >= 3 && s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    SkipWhitespace();
    if (AtEnd()) return Fail("empty document (expected a JSON value)");
    // pointer_ is still empty here, so the root's position is stored under "".
    if (!ParseValue(doc_->root, 0, true)) return false;
    SkipWhitespace();
    // Only whitespace may follow the root value, so "{} {}" is refused at the second brace.
    if (!AtEnd()) {
      return Fail("unexpected " + DescribeByte(Peek()) + " after the JSON value");
    }
    return true;
  }

  const std::string& message() const { return message_; }
  JsonPos errorPos() const { return errorPos_; }

 private:
  bool AtEnd() const { return i_ >= s_.size(); }
  // Call only when AtEnd() is false. The unsigned result lets bytes from 0x80 up compare correctly
  // with the UTF-8 ranges.
  unsigned char Peek() const { return static_cast<unsigned char>(s_[i_]); }
  JsonPos Pos() const { return {ClampToInt(line_), ClampToInt(column_)}; }

  // Consumes one byte, keeping line and column current.
  void Advance() {
    unsigned char c = Peek();
    ++i_;
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column_;  // continuation bytes belong to the character already counted
    }
  }

  // Returns false in all cases, so callers can write "return Fail(...)". It reports the current
  // position; FailAt is for errors that belong to an earlier one, such as the start of a number.
  bool Fail(std::string message) { return FailAt(Pos(), std::move(message)); }
  bool FailAt(JsonPos pos, std::string message) {
    message_ = std::move(message);
    errorPos_ = pos;
    return false;
  }

  void SkipWhitespace() {
    while (!AtEnd()) {
      unsigned char c = Peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      Advance();
    }
  }

  // Error for a byte where a value should start.
  bool FailExpectedValue() {
    if (AtEnd()) return Fail("unexpected end of input (expected a value)");
    unsigned char c = Peek();
    if (c == '/') return Fail("comments are not allowed in JSON");
    // A misspelt literal such as "nul" also gets here, matches none of these words and ends in the
    // general message below.
    if (c == 'N' || c == 'I' || c == 'n' || c == 'i') {
      std::string_view rest = s_.substr(i_);
      if (rest.starts_with("NaN") || rest.starts_with("Infinity") || rest.starts_with("nan") ||
          rest.starts_with("inf")) {
        return Fail("NaN and Infinity are not valid JSON numbers");
      }
    }
    if (c == '\'') return Fail("strings must use double quotes");
    if (c == '+' || c == '.') return Fail("invalid number");
    return Fail("unexpected " + DescribeByte(c) + " (expected a value)");
  }

  // depth is the number of containers already open around this value. record is false for object
  // members, because ParseObject has already stored the position of the key under this pointer.
  bool ParseValue(Json& out, int depth, bool record) {
    if (record) doc_->positions[pointer_] = Pos();
    if (AtEnd()) return FailExpectedValue();
    switch (Peek()) {
      case '{':
        return ParseObject(out, depth + 1);
      case '[':
        return ParseArray(out, depth + 1);
      case '"': {
        std::string str;
        if (!ParseString(str)) return false;
        out = std::move(str);
        return true;
      }
      case 't':
        return ParseLiteral("true", Json(true), out);
      case 'f':
        return ParseLiteral("false", Json(false), out);
      case 'n':
        return ParseLiteral("null", Json(nullptr), out);
      default:
        if (Peek() == '-' || IsDigit(static_cast<char>(Peek()))) return ParseNumber(out);
        return FailExpectedValue();
    }
  }

  bool ParseLiteral(std::string_view word, Json value, Json& out) {
    // Nothing is consumed before the whole word matches, so an error points at its first letter.
    // Near the end of the text substr returns a shorter piece, which compares unequal. What
    // follows the word is left to the caller: in "truex" the x is reported there.
    if (s_.substr(i_, word.size()) != word) return FailExpectedValue();
    for (size_t k = 0; k < word.size(); ++k) Advance();
    out = std::move(value);
    return true;
  }

  // depth already counts the container about to open, so exactly kMaxJsonDepth levels are
  // accepted. The limit also bounds the recursion and with it the stack use.
  bool CheckDepth(int depth) {
    if (depth > kMaxJsonDepth) {
      return Fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
  }

  bool ParseObject(Json& out, int depth) {
    if (!CheckDepth(depth)) return false;
    Advance();  // '{'
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    // Length of this object's own pointer. Each member appends its token and is cut back to this
    // length afterwards.
    const size_t base = pointer_.size();
    SkipWhitespace();
    // The empty object ends here, so a '}' found in the loop where a key should be can only follow
    // a comma.
    if (!AtEnd() && Peek() == '}') {
      Advance();
      return true;
    }
    while (true) {
      SkipWhitespace();
      if (AtEnd()) return Fail("unexpected end of input (expected a key string)");
      if (Peek() != '"') {
        if (Peek() == '}') return Fail("trailing comma before '}' is not allowed");
        if (Peek() == '/') return Fail("comments are not allowed in JSON");
        return Fail("unexpected " + DescribeByte(Peek()) + " (expected a key string)");
      }
      const JsonPos keyPos = Pos();
      std::string key;
      if (!ParseString(key)) return false;
      if (members.count(key) != 0) return FailAt(keyPos, "duplicate key " + DescribeKey(key));
      SkipWhitespace();
      if (AtEnd()) return Fail("unexpected end of input (expected ':')");
      if (Peek() != ':') return Fail("unexpected " + DescribeByte(Peek()) + " (expected ':' after key)");
      Advance();
      SkipWhitespace();
      pointer_ += '/';
      pointer_ += JsonPointerEscape(key);
      // The position kept for a member is that of its key, not its value. A key "a/b" in the root
      // is stored as "/a~1b".
      doc_->positions[pointer_] = keyPos;
      // Inserts null and lets ParseValue fill it in place. The reference holds because nested
      // parsing changes only this value, not the map around it.
      Json& value = members[key];
      if (!ParseValue(value, depth, false)) return false;
      // Failure paths skip this, which is fine because parsing stops there.
      pointer_.resize(base);
      SkipWhitespace();
      if (AtEnd()) return Fail("unexpected end of input (expected ',' or '}')");
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == '}') {
        Advance();
        return true;
      }
      if (Peek() == '/') return Fail("comments are not allowed in JSON");
      return Fail("unexpected " + DescribeByte(Peek()) + " (expected ',' or '}')");
    }
  }

  bool ParseArray(Json& out, int depth) {
    if (!CheckDepth(depth)) return false;
    Advance();  // '['
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    const size_t base = pointer_.size();
    SkipWhitespace();
    if (!AtEnd() && Peek() == ']') {
      Advance();
      return true;
    }
    while (true) {
      SkipWhitespace();
      // As with objects, the empty array has returned above, so this ']' follows a comma, as in
      // "[1,]".
      if (!AtEnd() && Peek() == ']') return Fail("trailing comma before ']' is not allowed");
      pointer_ += '/';
      // The size before the new element is added is its 0-based index.
      pointer_ += std::to_string(items.size());
      items.emplace_back();
      if (!ParseValue(items.back(), depth, true)) return false;
      pointer_.resize(base);
      SkipWhitespace();
      if (AtEnd()) return Fail("unexpected end of input (expected ',' or ']')");
      if (Peek() == ',') {
        Advance();
        continue;
      }
      if (Peek() == ']') {
        Advance();
        return true;
      }
      if (Peek() == '/') return Fail("comments are not allowed in JSON");
      return Fail("unexpected " + DescribeByte(Peek()) + " (expected ',' or ']')");
    }
  }

  // Checks the JSON grammar by hand and only then converts, because from_chars alone would accept
  // forms JSON forbids, such as "01" or "1.". A number without fraction or exponent becomes
  // int64_t if it fits; the others become double.
  bool ParseNumber(Json& out) {
    const JsonPos start = Pos();
    const size_t begin = i_;
    if (Peek() == '-') Advance();
    if (AtEnd() || !IsDigit(static_cast<char>(Peek()))) {
      if (!AtEnd() && (Peek() == 'I' || Peek() == 'i' || Peek() == 'N')) {
        return FailAt(start, "NaN and Infinity are not valid JSON numbers");
      }
      return Fail("invalid number (expected a digit)");
    }
    const size_t intBegin = i_;
    // A leading 0 must stand alone: "0" and "0.5" pass, "01" is refused.
    if (Peek() == '0') {
      Advance();
      if (!AtEnd() && IsDigit(static_cast<char>(Peek()))) {
        return FailAt(start, "leading zeros are not allowed in numbers");
      }
    } else {
      while (!AtEnd() && IsDigit(static_cast<char>(Peek()))) Advance();
    }
    const size_t intEnd = i_;
    bool integer = true;
    size_t fracBegin = i_, fracEnd = i_;
    if (!AtEnd() && Peek() == '.') {
      integer = false;
      Advance();
      if (AtEnd() || !IsDigit(static_cast<char>(Peek()))) {
        return Fail("invalid number (expected a digit after '.')");
      }
      fracBegin = i_;
      while (!AtEnd() && IsDigit(static_cast<char>(Peek()))) Advance();
      fracEnd = i_;
    }
    int64_t exponent = 0;  // saturated; only its rough size matters
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      integer = false;
      Advance();
      bool negative = false;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
        negative = Peek() == '-';
        Advance();
      }
      if (AtEnd() || !IsDigit(static_cast<char>(Peek()))) {
        return Fail("invalid number (expected a digit in the exponent)");
      }
      while (!AtEnd() && IsDigit(static_cast<char>(Peek()))) {
        // Stops growing once it reaches 1000000000, so the largest possible value is 9999999999
        // and cannot overflow. The remaining digits are still consumed.
        if (exponent < 1000000000) exponent = exponent * 10 + (Peek() - '0');
        Advance();
      }
      if (negative) exponent = -exponent;
    }
    const char* first = s_.data() + begin;
    const char* last = s_.data() + i_;
    // An integer beyond int64_t, such as 9223372036854775808, falls through to the double
    // conversion and may lose precision.
    if (integer) {
      int64_t value = 0;
      auto [ptr, ec] = std::from_chars(first, last, value);
      if (ec == std::errc() && ptr == last) {
        out = value;
        return true;
      }
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars gives this same code for too large and too small and leaves value untouched, so
    // the digits must decide which it was.
    if (ec == std::errc::result_out_of_range) {
      // Tell overflow from underflow by the decimal magnitude: value ~ 0.d * 10^magnitude.
      std::string_view digits = s_.substr(intBegin, intEnd - intBegin);
      std::string_view frac = s_.substr(fracBegin, fracEnd - fracBegin);
      int64_t leadingZeros = 0;
      bool nonzero = false;
      for (char c : digits) {
        if (c != '0') {
          nonzero = true;
          break;
        }
        ++leadingZeros;
      }
      // Zeros after the point count only when the integer part is all zeros: "0.001" has 3 leading
      // zeros, "10.001" has none.
      if (!nonzero) {
        for (char c : frac) {
          if (c != '0') break;
          ++leadingZeros;
        }
      }
      // "1e400" gives 1 - 0 + 400 = 401 and is an error. "0.001e-400" gives 1 - 3 - 400 = -402 and
      // becomes zero.
      const int64_t magnitude = static_cast<int64_t>(digits.size()) - leadingZeros + exponent;
      if (magnitude > 0) return FailAt(start, "number is out of range");
      // Underflow is accepted as zero and keeps the sign of the text.
      value = (*first == '-') ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != last) {
      return FailAt(start, "invalid number");
    }
    out = value;
    return true;
  }

  // Reads 4 hex digits of a \u escape.
  bool ParseHex4(uint32_t& out) {
    // Yields 0 to 0xFFFF and stops after the fourth digit. Surrogates are not judged here;
    // ParseString does that.
    out = 0;
    for (int k = 0; k < 4; ++k) {
      if (AtEnd()) return Fail("unexpected end of input in \\u escape");
      unsigned char c = Peek();
      uint32_t v;
      if (c >= '0' && c <= '9') {
        v = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        v = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        v = c - 'A' + 10;
      } else {
        return Fail("invalid \\u escape (expected 4 hex digits)");
      }
      out = out * 16 + v;
      Advance();
    }
    return true;
  }

  // Copies one raw (unescaped) UTF-8 character, validating it.
  bool CopyUtf8Char(std::string& out) {
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // needs that length. Stray continuation bytes, C0, C1 and F5 upwards match no range and are
    // refused.
    const unsigned char c = Peek();
    int extra;
    uint32_t min;
    if (c < 0x80) {
      extra = 0;
      min = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      min = 0x10000;
    } else {
      return Fail("invalid UTF-8");
    }
    // Must come before the loop below, which reads ahead of i_ without further bounds checks.
    if (s_.size() - i_ < static_cast<size_t>(extra) + 1) return Fail("invalid UTF-8 (truncated character)");
    // The shift leaves just the payload bits of the lead byte: 0x1F for one extra byte, 0x0F for
    // two, 0x07 for three.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s_[i_ + k]);
      if ((cc & 0xC0) != 0x80) return Fail("invalid UTF-8");
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
    // 0xD800, a surrogate, and F4 90 80 80 to 0x110000, past the last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Fail("invalid UTF-8");
    // Copying starts only after the whole character has passed, so errors point at its lead byte
    // and out never receives part of one.
    for (int k = 0; k <= extra; ++k) {
      out += s_[i_];
      Advance();
    }
    return true;
  }

  // Expects to stand on the opening quote. Decoded text is appended to out, so callers pass an
  // empty string.
  bool ParseString(std::string& out) {
    Advance();  // opening quote
    while (true) {
      if (AtEnd()) return Fail("unexpected end of input in string");
      const unsigned char c = Peek();
      if (c == '"') {
        Advance();
        return true;
      }
      // This covers raw newlines too, so a string cannot span lines.
      if (c < 0x20) return Fail("control character in string (must be escaped)");
      if (c != '\\') {
        if (!CopyUtf8Char(out)) return false;
        continue;
      }
      // Taken before the backslash is consumed, so escape errors point at the backslash.
      const JsonPos escapePos = Pos();
      Advance();
      if (AtEnd()) return Fail("unexpected end of input in string");
      const unsigned char e = Peek();
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += static_cast<char>(e);
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          Advance();
          uint32_t cp;
          if (!ParseHex4(cp)) return false;
          // Surrogates are valid only as a pair, high half first. A lone half has no UTF-8 form,
          // so it is refused, not replaced.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return FailAt(escapePos, "unpaired low surrogate in \\u escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.substr(i_, 2) != "\\u") return FailAt(escapePos, "unpaired high surrogate in \\u escape");
            const JsonPos lowPos = Pos();
            Advance();
            Advance();
            uint32_t low;
            if (!ParseHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
              return FailAt(lowPos, "expected a low surrogate after a high surrogate");
            }
            // Each half carries 10 bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(cp, out);  // a valid code point: surrogates were paired or refused above
          continue;  // ParseHex4 consumed the digits
        }
        default:
          return FailAt(escapePos, "invalid escape (backslash followed by " + DescribeByte(e) + ")");
      }
      // Consumes the letter of a one-character escape.
      Advance();
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  int64_t line_ = 1;
  int64_t column_ = 1;
  JsonDoc* doc_;
  // JSON Pointer of the value being parsed, such as "/a/0"; empty at the root.
  std::string pointer_;
  std::string message_;
  JsonPos errorPos_;
};

// A line of 0 or less means that no position is known, and the file name then stands alone.
std::string PosText(const std::string& file, JsonPos pos) {
  if (pos.line <= 0) return file;
  return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

}  // namespace

// Applies the rules of CopyUtf8Char to a whole buffer without an error position, so a change to
// one belongs in the other. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The character needs extra + 1 bytes, so having only extra left is already too short.
    if (text.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// A single pass over the input, so the '~' written for one character is not escaped again: "a/b~c"
// becomes "a~1b~0c".
std::string JsonPointerEscape(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (char c : token) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

// Falls back to the nearest recorded ancestor, which still gives a useful place for a missing
// member: "/a/b/3" tries "/a/b", then "/a", then "". If even the root is absent, the result is a
// default JsonPos.
JsonPos JsonDoc::PosOf(const std::string& pointer) const {
  std::string p = pointer;
  while (true) {
    auto it = positions.find(p);
    if (it != positions.end()) return it->second;
    if (p.empty()) return {};
    // Drops the last token. Text without a slash is cut to empty, so each round shortens p and the
    // loop ends.
    p.resize(p.rfind('/') == std::string::npos ? 0 : p.rfind('/'));
  }
}

std::string JsonDoc::Where(const std::string& pointer) const {
  return PosText(file, PosOf(pointer)) + " (at " + (pointer.empty() ? std::string("root") : pointer) + ")";
}

// Returns nullopt on failure and writes the message only if error is not null. The partly filled
// document is dropped.
std::optional<JsonDoc> ParseJson(std::string_view text, std::string file, std::string* error) {
  JsonDoc doc;
  doc.file = std::move(file);
  Parser parser(text, &doc);
  if (!parser.Run()) {
    if (error) *error = PosText(doc.file, parser.errorPos()) + ": " + parser.message();
    return std::nullopt;
  }
  return doc;
}

std::optional<JsonDoc> LoadJsonFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& reason) -> std::optional<JsonDoc> {
    if (error) *error = path + ": cannot read file (" + reason + ")";
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  // Opening a directory read-only succeeds, so the kind is checked here. Asking the descriptor,
  // not the path, guarantees that the answer is about the file being read.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
  }
  std::string text;
  char buffer[16384];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the read before any data arrived; try again.
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(std::strerror(err));
    }
    // Zero marks the end of the file. The size from fstat is not used, so a file that grows or
    // shrinks meanwhile is read to wherever it ends.
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ParseJson(text, path, error);
}

}  // namespace eng
