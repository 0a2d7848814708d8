/*
 * Expands items such as "{0,-8:F1}" in a format string with the arguments given. FormatListTo
 * scans the text and cuts out each item, ParseItem reads its index, width and format letter, and
 * FormatOne turns the argument into text, which the scanner then pads. An item that does not
 * parse, has no argument or does not suit its argument's kind is copied to the output as written.
 * Fixed-point formats work on strings of exact decimal digits, so rounding sees the stored value
 * and not an approximation.
 */
#include "engine/data/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace eng {
namespace {

// A wider item counts as malformed; the limit also bounds the padding one item can add.
constexpr int kMaxAlignment = 1000;
// Used by F, N and P without digits; D without digits adds no zeros.
constexpr int kDefaultPrecision = 2;

// The exact decimal value of a non-negative number, split at the decimal point.
struct Decimal {
  std::string intDigits;   // no leading zeros except a lone "0"
  std::string fracDigits;  // may have trailing zeros
};

Decimal ExactDecimal(double magnitude) {
  // A double m * 2^e (m a 53-bit integer) has at most max(0, -e) fraction digits, at most 1074.
  int exponent = 0;
  std::frexp(magnitude, &exponent);  // magnitude = f * 2^exponent, f in [0.5, 1)
  // The value is a whole number times 2^(exponent - 53), so 53 - exponent digits hold it exactly:
  // 2.5 has exponent 2 and gets 51. From 2^53 up there is no fraction, hence the clamp at 0.
  const int fracDigits = std::clamp(53 - exponent, 0, 1074);
  // Large enough for the longest cases, 309 integer digits or "0." with 1074 fraction digits, so
  // the conversion cannot run out of room.
  std::array<char, 1500> buf;
  auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, fracDigits);
  std::string_view text(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
  Decimal d;
  const size_t dot = text.find('.');
  d.intDigits = std::string(text.substr(0, dot));
  if (dot != std::string_view::npos) d.fracDigits = std::string(text.substr(dot + 1));
  return d;
}

// Multiplies by 100 by moving the decimal point.
void ShiftForPercent(Decimal& d) {
  while (d.fracDigits.size() < 2) d.fracDigits += '0';
  // 0.125 becomes "012" and "5"; stripping the leading zero leaves 12.5.
  d.intDigits += d.fracDigits.substr(0, 2);
  d.fracDigits.erase(0, 2);
  const size_t first = d.intDigits.find_first_not_of('0');
  d.intDigits = first == std::string::npos ? "0" : d.intDigits.substr(first);
}

// Rounds half away from zero (on the magnitude) to `precision` fraction digits.
void RoundTo(Decimal& d, int precision) {
  const size_t keep = static_cast<size_t>(precision);
  if (d.fracDigits.size() <= keep) {
    d.fracDigits.append(keep - d.fracDigits.size(), '0');
    return;
  }
  // 1.005 is stored slightly below its written value, so two digits give 1.00, while 2.5 at
  // precision 0 gives 3.
  const bool up = d.fracDigits[keep] >= '5';  // exact digits: >= 5 means at or past the half
  d.fracDigits.resize(keep);
  if (!up) return;
  // Increment the last kept digit, carrying left through the fraction and then the integer part.
  for (size_t i = d.fracDigits.size(); i-- > 0;) {
    if (d.fracDigits[i] != '9') {
      ++d.fracDigits[i];
      return;
    }
    d.fracDigits[i] = '0';
  }
  for (size_t i = d.intDigits.size(); i-- > 0;) {
    if (d.intDigits[i] != '9') {
      ++d.intDigits[i];
      return;
    }
    d.intDigits[i] = '0';
  }
  // Reached only when every kept digit was a 9: 9.996 at two digits turns to "0" and "00", and
  // this makes it 10.00.
  d.intDigits.insert(d.intDigits.begin(), '1');
}

bool IsZero(const Decimal& d) {
  return d.intDigits.find_first_not_of('0') == std::string::npos &&
         d.fracDigits.find_first_not_of('0') == std::string::npos;
}

// A comma goes before each digit that has a multiple of three digits from it to the end: "1234567"
// gives "1,234,567". Expects bare digits, as a sign would be counted too.
std::string GroupThousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Lays out shortest round-trip digits ("d.ddde±x" from to_chars scientific) in our plain style.
std::string LayoutShortest(std::string_view sci) {
  std::string out;
  if (!sci.empty() && sci[0] == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view expText = sci.substr(e + 1);
  // from_chars accepts a minus but not a plus.
  if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  // The sign is already written, so negative zero comes out as "-0" here, unlike in the fixed
  // formats.
  if (digits == "0") return out + "0";
  const int n = static_cast<int>(digits.size());
  // Plain notation covers exponents -4 to 14: "1.2e-04" becomes 0.00012, "1.5e+03" becomes 1500
  // and "1.2345e+03" is split into 1234.5. Beyond that the result looks like 1E+15 or 1.5E-05.
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else if (exponent + 1 >= n) {
      out += digits;
      out.append(static_cast<size_t>(exponent + 1 - n), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(exponent + 1));
      out += '.';
      out += digits.substr(static_cast<size_t>(exponent + 1));
    }
    return out;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += exponent < 0 ? "E-" : "E+";
  const int absExp = exponent < 0 ? -exponent : exponent;
  if (absExp < 10) out += '0';
  out += std::to_string(absExp);
  return out;
}

std::optional<std::string> NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  return std::nullopt;
}

// Keeps float and double apart, because the shortest digits depend on the type: 0.1f gives "0.1",
// but widened to double first it would give 0.10000000149011612.
template <typename T>
std::string Shortest(T v) {
  if (auto text = NonFinite(static_cast<double>(v))) return *text;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return LayoutShortest(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

std::string MagnitudeDigits(uint64_t v) {
  return std::to_string(v);
}

// Negates in unsigned arithmetic, since the lowest int64_t has no positive counterpart and -v
// would overflow.
uint64_t Magnitude(int64_t v) {
  return v < 0 ? ~static_cast<uint64_t>(v) + 1 : static_cast<uint64_t>(v);
}

struct Spec {
  char letter = 0;  // 0: no format; else 'F', 'N', 'P' or 'D'
  // -1 means no digits were given, which differs from an explicit 0.
  int precision = -1;
};

// Formats one argument; nullopt when the format does not apply to it.
std::optional<std::string> FormatOne(const FormatArg& arg, const Spec& spec) {
  using Kind = FormatArg::Kind;
  if (spec.letter == 0) {
    switch (arg.kind()) {
      case Kind::Int:
        return std::to_string(arg.intValue());
      case Kind::UInt:
        return std::to_string(arg.uintValue());
      case Kind::Float:
        return Shortest(arg.floatValue());
      case Kind::Double:
        return Shortest(arg.doubleValue());
      case Kind::Bool:
        return arg.boolValue() ? "True" : "False";
      case Kind::Char:
        return std::string(1, arg.charValue());
      case Kind::String:
        return std::string(arg.stringValue());
    }
    return std::nullopt;
  }

  bool negative = false;
  Decimal d;
  switch (arg.kind()) {
    case Kind::Int:
      negative = arg.intValue() < 0;
      d.intDigits = MagnitudeDigits(Magnitude(arg.intValue()));
      break;
    case Kind::UInt:
      d.intDigits = MagnitudeDigits(arg.uintValue());
      break;
    case Kind::Float:
    case Kind::Double: {
      // D is for integers; the empty result makes the caller keep the item as written.
      if (spec.letter == 'D') return std::nullopt;
      const double v = arg.kind() == Kind::Float ? static_cast<double>(arg.floatValue()) : arg.doubleValue();
      // These words ignore the precision and get no percent sign.
      if (auto text = NonFinite(v)) return *text;
      negative = std::signbit(v);
      d = ExactDecimal(std::fabs(v));
      break;
    }
    default:
      return std::nullopt;
  }

  std::string out;
  if (spec.letter == 'D') {
    if (negative) out += '-';
    // The sign is not counted in the width: -42 with D5 gives "-00042".
    if (static_cast<int>(d.intDigits.size()) < spec.precision) {
      out.append(static_cast<size_t>(spec.precision) - d.intDigits.size(), '0');
    }
    out += d.intDigits;
    return out;
  }
  const int precision = spec.precision < 0 ? kDefaultPrecision : spec.precision;
  // Shifting comes before rounding so that the precision applies to the percentage: 0.1234 with P1
  // gives "12.3 %".
  if (spec.letter == 'P') ShiftForPercent(d);
  RoundTo(d, precision);
  // Tested after rounding, so -0.001 with F2 prints 0.00 without a minus.
  if (negative && !IsZero(d)) out += '-';
  out += spec.letter == 'N' ? GroupThousands(d.intDigits) : d.intDigits;
  if (precision > 0) {
    out += '.';
    out += d.fracDigits;
  }
  if (spec.letter == 'P') out += " %";
  return out;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads 1..maxDigits decimal digits at body[pos].
bool ReadNumber(std::string_view body, size_t& pos, int maxDigits, int& value) {
  value = 0;
  int count = 0;
  while (pos < body.size() && IsDigit(body[pos])) {
    if (++count > maxDigits) return false;
    value = value * 10 + (body[pos] - '0');
    ++pos;
  }
  return count > 0;
}

struct Item {
  int index = 0;
  int alignment = 0;
  Spec spec;
};

// Parses the text between the braces of an item.
std::optional<Item> ParseItem(std::string_view body) {
  // No spaces are accepted between the parts. "{0,-8:F1}" gives index 0, alignment -8 (left) and
  // precision 1.
  Item item;
  size_t pos = 0;
  if (!ReadNumber(body, pos, 6, item.index)) return std::nullopt;
  if (pos < body.size() && body[pos] == ',') {
    ++pos;
    const bool left = pos < body.size() && body[pos] == '-';
    if (left) ++pos;
    int width = 0;
    if (!ReadNumber(body, pos, 4, width) || width > kMaxAlignment) return std::nullopt;
    item.alignment = left ? -width : width;
  }
  if (pos < body.size() && body[pos] == ':') {
    ++pos;
    // An empty format, "{0:}", acts like "{0}".
    if (pos < body.size()) {
      char letter = body[pos++];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      if (letter != 'F' && letter != 'N' && letter != 'P' && letter != 'D') return std::nullopt;
      item.spec.letter = letter;
      if (pos < body.size() && !ReadNumber(body, pos, 2, item.spec.precision)) return std::nullopt;
    }
  }
  // Leftover text, such as the x in "{0x}", rejects the whole item.
  if (pos != body.size()) return std::nullopt;
  return item;
}

// Counts the bytes that do not continue a UTF-8 sequence, so padding goes by characters: "é" is
// two bytes but counts as one.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

std::string FormatList(std::string_view fmt, std::span<const FormatArg> args) {
  std::string out;
  FormatListTo(out, fmt, args);
  return out;
}

void FormatListTo(std::string& out, std::string_view fmt, std::span<const FormatArg> args) {
  // Clears before reading, so neither fmt nor a string argument may point into out. The string
  // keeps its capacity for callers that reuse it.
  out.clear();
  out.reserve(fmt.size() + 16);
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c == '}') {
      out += '}';  // "}}" is one brace; a lone '}' is kept as it is
      i += (i + 1 < fmt.size() && fmt[i + 1] == '}') ? 2 : 1;
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    const size_t close = fmt.find('}', i + 1);
    if (close == std::string_view::npos) {
      out += fmt.substr(i);  // unterminated item: keep the rest verbatim
      break;
    }
    const std::string_view body = fmt.substr(i + 1, close - i - 1);
    if (body.find('{') != std::string_view::npos) {
      out += '{';  // "{ {0}": this brace opens nothing; the next one may
      ++i;
      continue;
    }
    const std::optional<Item> item = ParseItem(body);
    std::optional<std::string> text;
    if (item && static_cast<size_t>(item->index) < args.size()) {
      text = FormatOne(args[static_cast<size_t>(item->index)], item->spec);
    }
    if (!text) {
      out += fmt.substr(i, close - i + 1);
    } else {
      const size_t width = static_cast<size_t>(item->alignment < 0 ? -item->alignment : item->alignment);
      const size_t length = CodePoints(*text);
      // Text longer than the width is never cut. "{0,6}" with "abc" puts three spaces in front,
      // "{0,-6}" puts them behind.
      const size_t pad = length < width ? width - length : 0;
      if (item->alignment > 0) out.append(pad, ' ');
      out += *text;
      if (item->alignment < 0) out.append(pad, ' ');
    }
    i = close + 1;
  }
}

}  // namespace eng
