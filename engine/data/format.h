// Composite formatting with numbered placeholders, independent of the C/C++ locale.
//
//   Format("Score {0}  Best {1,9:N0}  Hits {2:P1}", 42, 123456, 0.875)
//     -> "Score 42  Best   123,456  Hits 87.5 %"
//
// Item syntax: "{" index ["," alignment] [":" format] "}"
//   index      argument number, 0-based, decimal digits only (no spaces).
//   alignment  minimum width in characters (Unicode code points); positive right-aligns, negative
//              left-aligns; padding is spaces. |alignment| <= 1000.
//   format     one letter (either case) and an optional precision of 1-2 digits:
//     F[n]  fixed point, n decimals (default 2).                  1234.5   F  -> "1234.50"
//     N[n]  like F with "," between thousands (default 2).        1234.5   N0 -> "1,235"
//     P[n]  value x 100, n decimals (default 2), then " %".       0.125    P  -> "12.50 %"
//     D[n]  integers only: at least n digits, zero padded.        -5       D3 -> "-005"
//   "{{" and "}}" stand for literal braces.
//
// Without a format:
//   integers  plain decimal.
//   float/double  the shortest text that reads back as the same value of the argument's own type:
//             "0.1", "1.5", "3", "-0"; plain digits when the decimal exponent is in [-4, 14],
//             otherwise "1.5E+20" / "1E-07" (at least two exponent digits). NaN is "NaN", infinities
//             are "Infinity" and "-Infinity" (also under F, N and P).
//   bool      "True" / "False".
//   strings   as given; a null const char* is "".
//
// Rounding (F, N, P): round half away from zero on the exact binary value of the argument: 2.5 F0 ->
// "3", 0.125 F2 -> "0.13", but 2.675 F2 -> "2.67" because the double nearest 2.675 is just below it.
// P shifts the decimal point of that exact value, so no extra rounding happens. A result that
// rounds to zero prints without a minus sign (-0.001 F2 -> "0.00"), while plain -0.0 prints "-0".
//
// Malformed input never throws, crashes or logs. These are copied to the output unchanged, so the
// mistake shows up on screen: an item whose index has no argument, an item that does not parse, a
// format letter other than F/N/P/D, a format given for a bool or string, D given for a float or
// double, a '{' with no closing '}', and a lone '}'.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace eng {

// One argument of Format. It may refer to the caller's string: build it only as a Format argument.
class FormatArg {
 public:
  enum class Kind { Int, UInt, Float, Double, Bool, Char, String };

  FormatArg(int v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::UInt), u_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::UInt), u_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::UInt), u_(v) {}
  FormatArg(float v) : kind_(Kind::Float), f_(v) {}
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(bool v) : kind_(Kind::Bool), b_(v) {}
  FormatArg(char v) : kind_(Kind::Char), c_(v) {}
  FormatArg(const char* v) : kind_(Kind::String), s_(v ? std::string_view(v) : std::string_view()) {}
  FormatArg(const std::string& v) : kind_(Kind::String), s_(v) {}
  FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}

  Kind kind() const { return kind_; }
  int64_t intValue() const { return i_; }
  uint64_t uintValue() const { return u_; }
  float floatValue() const { return f_; }
  double doubleValue() const { return d_; }
  bool boolValue() const { return b_; }
  char charValue() const { return c_; }
  std::string_view stringValue() const { return s_; }

 private:
  Kind kind_;
  union {
    int64_t i_;
    uint64_t u_;
    float f_;
    double d_;
    bool b_;
    char c_;
  };
  std::string_view s_;
};

// Formats `fmt` with an argument list (see the rules above).
std::string FormatList(std::string_view fmt, std::span<const FormatArg> args);

// The same into `out`, replacing what it held and keeping its room.
void FormatListTo(std::string& out, std::string_view fmt, std::span<const FormatArg> args);

template <typename... Args>
void FormatTo(std::string& out, std::string_view fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    FormatListTo(out, fmt, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    FormatListTo(out, fmt, list);
  }
}

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatList(fmt, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatList(fmt, list);
  }
}

}  // namespace eng
