/*
 * Checks the text that Format makes of numbered items with an optional width and format letter,
 * against exact expected strings. Most tests build a table of finished results, with the Format
 * calls run while the table is filled, and hand it to one helper that compares the rows. The
 * groups go from plain values through the F, N, P and D formats to widths and brace escapes. The
 * last group pins down that an item which cannot be formatted stays in the output as written and
 * logs nothing.
 */
#include "engine/data/format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/log.h"

namespace eng {
namespace {

// Holds the finished text and not the arguments, because the argument types differ from row to
// row.
struct Case {
  std::string actual;
  std::string expected;
};

// Rows have no names, so a failure gives the row's index, counted from 0. EXPECT_EQ lets the
// remaining rows run after a mismatch.
void Check(const std::vector<Case>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Format, PlainValues) {
  // A typed null pointer picks the same overload as any C string, and it prints as nothing: the
  // row's output ends right after the bar.
  const char* nullText = nullptr;
  const std::string str = "str";
  Check({
      {Format("{0}", -42), "-42"},
      {Format("{0}", INT64_MIN), "-9223372036854775808"},
      {Format("{0}", UINT64_MAX), "18446744073709551615"},
      {Format("{0}", 7u), "7"},
      {Format("{0}", 3000000000L), "3000000000"},
      {Format("{0} {1}", true, false), "True False"},
      {Format("{0}{1}{2}|{3}", 'c', str, std::string_view("view"), nullText), "cstrview|"},
      {Format("{1}{0}{1}", "a", "b"), "bab"},
      {Format("no items"), "no items"},
  });
}

// The text is the shortest that reads back as the same value, so 0.1 + 0.2 needs all 17 digits.
// Exponent form starts at 1E+15 and below 0.0001, with at least two exponent digits. Negative zero
// keeps its sign here, unlike in the fixed formats.
TEST(Format, FloatingPointShortestRoundTrip) {
  Check({
      {Format("{0}", 0.1), "0.1"},
      {Format("{0}", 1.5), "1.5"},
      {Format("{0}", 3.0), "3"},
      {Format("{0}", -0.0), "-0"},
      {Format("{0}", 0.0), "0"},
      {Format("{0}", 0.1 + 0.2), "0.30000000000000004"},
      {Format("{0}", 1e14), "100000000000000"},
      {Format("{0}", 1e15), "1E+15"},
      {Format("{0}", -1.25e20), "-1.25E+20"},
      {Format("{0}", 0.0001), "0.0001"},
      {Format("{0}", 0.00001), "1E-05"},
      {Format("{0}", 1.5e-7), "1.5E-07"},
      {Format("{0}", DBL_MAX), "1.7976931348623157E+308"},
      {Format("{0}", 5e-324), "5E-324"},
      {Format("{0} {1} {2}", kNaN, kInf, -kInf), "NaN Infinity -Infinity"},
      // floats print the shortest text for the float, not for its double value
      {Format("{0}", 0.1f), "0.1"},
      {Format("{0}", 16777216.0f), "16777216"},
      {Format("{0}", 1e20f), "1E+20"},
      {Format("{0}", -0.0f), "-0"},
      {Format("{0}", std::numeric_limits<float>::infinity()), "Infinity"},
  });
}

// Rounding looks at the exact binary value, not at its short decimal text: 0.125 is a true tie and
// goes up to 0.13, while 2.675 is stored slightly lower and gives 2.67. The minus sign is dropped
// when only zeros are left, so -0.001 gives "0.00". Without a digit count, two decimals are used.
TEST(Format, FixedRoundsHalfAwayFromZeroOnTheExactValue) {
  Check({
      {Format("{0:F0}", 2.5), "3"},
      {Format("{0:F0}", 3.5), "4"},
      {Format("{0:F0}", -2.5), "-3"},
      {Format("{0:F0}", 0.5), "1"},
      {Format("{0:F0}", 0.49999999999999994), "0"},
      {Format("{0:F2}", 0.125), "0.13"},
      {Format("{0:F2}", -0.125), "-0.13"},
      {Format("{0:F2}", 0.125f), "0.13"},
      {Format("{0:F2}", 2.675),
       "2.67"},  // the double is 2.67499999999999982236431605997495353221893310546875
      {Format("{0:F2}", 1.005), "1.00"},
      {Format("{0:F1}", 0.25), "0.3"},
      {Format("{0:F1}", 0.35), "0.3"},  // 0.34999999999999997779553950749686919152736663818359375
      {Format("{0:F2}", 9.9951), "10.00"},
      {Format("{0:F2}", 999.9999), "1000.00"},
      {Format("{0:F}", 1.0), "1.00"},
      {Format("{0:f3}", 1.0), "1.000"},
      {Format("{0:F2}", -0.001), "0.00"},
      {Format("{0:F2}", -0.0), "0.00"},
      {Format("{0:F0}", -0.4), "0"},
      {Format("{0:F1}", 123), "123.0"},
      {Format("{0:F2}", -7), "-7.00"},
      {Format("{0:F20}", 0.1), "0.10000000000000000555"},
      {Format("{0:F0}", 1e21), "1000000000000000000000"},
      {Format("{0:F3}", 5e-324), "0.000"},
      {Format("{0:F2} {1:N} {2:P0}", kNaN, kInf, -kInf), "NaN Infinity -Infinity"},
  });
  // The fixed format never turns to an exponent: the largest double is about 1.8E+308, so its
  // whole part has 309 digits.
  EXPECT_EQ(Format("{0:F0}", DBL_MAX).size(), 309u);
}

// Rounding comes before grouping, as a carry can add a digit and with it a comma: 999.5 becomes
// 1000, then "1,000". The 64-bit limits must keep every digit, which a detour through double would
// lose.
TEST(Format, ThousandsSeparators) {
  Check({
      {Format("{0:N}", 1234567.891), "1,234,567.89"},
      {Format("{0:N0}", 1234.5), "1,235"},
      {Format("{0:N0}", 999.5), "1,000"},
      {Format("{0:N0}", -1234567), "-1,234,567"},
      {Format("{0:N0}", 100), "100"},
      {Format("{0:N0}", 1000), "1,000"},
      {Format("{0:N1}", -999999.96), "-1,000,000.0"},
      {Format("{0:N2}", 0), "0.00"},
      {Format("{0:N0}", INT64_MIN), "-9,223,372,036,854,775,808"},
      {Format("{0:N0}", UINT64_MAX), "18,446,744,073,709,551,615"},
  });
}

// The scaling by 100 must not round on its own before the final rounding, or a value near a tie
// can fall to the wrong side.
TEST(Format, Percent) {
  Check({
      {Format("{0:P}", 0.125), "12.50 %"},
      {Format("{0:P0}", 0.5), "50 %"},
      {Format("{0:P1}", 0.12345), "12.3 %"},
      {Format("{0:P2}", 0.12345), "12.35 %"},
      // 0.0015 is slightly above 0.0015, while 0.0015 * 100 in doubles is slightly below 0.15
      {Format("{0:P1}", 0.0015), "0.2 %"},
      {Format("{0:P}", -0.5), "-50.00 %"},
      {Format("{0:P}", 1), "100.00 %"},
      {Format("{0:P0}", -0.00001), "0 %"},
      {Format("{0:P0}", 12.345), "1235 %"},
      {Format("{4:P}", 0, 0, 0, 0, 0.875f), "87.50 %"},
  });
}

// The count is a minimum of digits and leaves out the sign: -5 with D3 gives "-005", and 12345 is
// not cut.
TEST(Format, DecimalIntegers) {
  Check({
      {Format("{0:D3}", 5), "005"},
      {Format("{0:D3}", -5), "-005"},
      {Format("{0:D3}", 12345), "12345"},
      {Format("{0:D}", 0), "0"},
      {Format("{0:d2}", 7u), "07"},
      {Format("{0:D}", INT64_MIN), "-9223372036854775808"},
      {Format("{0:D22}", UINT64_MAX), "0018446744073709551615"},
  });
}

// A positive width pads on the left, a negative one on the right, and longer text is never cut.
// Padding is applied after the format: 2.25 with F1 becomes "2.3", then gets three spaces to reach
// width 6.
TEST(Format, AlignmentAndEscapes) {
  Check({
      {Format("[{0,5}]", 42), "[   42]"},
      {Format("[{0,-5}]", 42), "[42   ]"},
      {Format("[{0,3}]", "abcdef"), "[abcdef]"},
      {Format("[{0,6:F1}]", 2.25), "[   2.3]"},
      {Format("[{0,-8:P0}]", 0.5), "[50 %    ]"},
      {Format("[{0,4}]", "\xC3\xA9"), "[   \xC3\xA9]"},  // width counts characters
      {Format("{{0}}", 1), "{0}"},
      {Format("{{{0}}}", 7), "{7}"},
      {Format("}}{{", 7), "}{"},
  });
}

TEST(Format, MalformedItemsAreLeftAsIsWithoutLogging) {
  // Must stand before the table, because the Format calls run while the table is being built.
  LogCapture log;
  Check({
      {Format("{1}", 5), "{1}"},
      {Format("a {0} b"), "a {0} b"},
      {Format("{0", 5), "{0"},
      {Format("x}y", 5), "x}y"},
      {Format("{}", 5), "{}"},
      {Format("{a}", 5), "{a}"},
      {Format("{ 0}", 5), "{ 0}"},
      {Format("{-1}", 5), "{-1}"},
      {Format("{9999999999}", 5), "{9999999999}"},
      {Format("{0:X}", 5), "{0:X}"},
      {Format("{0:F100}", 5), "{0:F100}"},
      {Format("{0:F2x}", 5), "{0:F2x}"},
      {Format("{0,}", 5), "{0,}"},
      {Format("{0,5000}", 5), "{0,5000}"},
      {Format("{0:D}", 1.5), "{0:D}"},
      {Format("{0:F2}", "text"), "{0:F2}"},
      {Format("{0:N}", true), "{0:N}"},
      {Format("{ {0}", 5), "{ 5"},
      {Format("{0} {1} {0}", 5), "5 {1} 5"},
  });
  EXPECT_EQ(log.lines().size(), 0u);
  // Every prefix of a busy format string yields some result.
  const std::string busy = "{0,-7:N2}|{{x}}|{1:P1}|{2,3}|{3:D4}|{9}";
  // The cut can fall inside any item or escape. These results are not compared; the calls only
  // have to return.
  for (size_t n = 0; n <= busy.size(); ++n) {
    Format(busy.substr(0, n), 1234.5, 0.25, "s", -12);
  }
  // 1,234.50 is already eight characters, more than the width of 7, so it gets no padding. Item 9
  // has no argument and stays as written.
  EXPECT_EQ(Format(busy, 1234.5, 0.25, "s", -12), "1,234.50|{x}|25.0 %|  s|-0012|{9}");
}

}  // namespace
}  // namespace eng
