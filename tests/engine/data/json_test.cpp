/*
 * Checks the JSON reader through its results: a document with the value tree and the source
 * position of its parts, or no document and an error of the form file:line:column: reason. Tables
 * of accepted and rejected texts fix the grammar and the exact place each error points to. Further
 * tests cover the nesting limit, the lookup of positions by JSON pointer, and reading from disk. A
 * final sweep damages a valid text in many ways and compares whatever is still accepted with
 * nlohmann's own parser.
 */
#include "engine/data/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace eng {
namespace {

using nlohmann::json;

struct AcceptCase {
  std::string text;
  json expected;
};

// A number too small for a double, such as 1e-400, is accepted as 0.0, while one too large is an
// error in the table of rejected texts. A byte order mark at the start is skipped, and an escaped
// NUL stays inside the string, so the expected text is given with its length of 3.
TEST(JsonParse, AcceptsValidDocuments) {
  const AcceptCase cases[] = {
      {"0", 0},
      {"-0", 0},
      {" \t\r\n[ ]\n", json::array()},
      {"{}", json::object()},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"1.5e3", 1500.0},
      {"1E-2", 0.01},
      {"-0.0", -0.0},
      {"1e-400", 0.0},
      {"\"\\u00e9\\ud83d\\ude00 \\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\xC3\xA9\xF0\x9F\x98\x80 \"\\/\b\f\n\r\t"},
      {"\"\xE2\x82\xAC\xF0\x9F\x98\x80\"", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\"a\\u0000b\"", std::string("a\0b", 3)},
      {"\xEF\xBB\xBF{\"a\":[true,false,null]}", json{{"a", {true, false, nullptr}}}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto doc = ParseJson(c.text, "t.json", &error);
    ASSERT_TRUE(doc) << c.text << " -> " << error;
    EXPECT_EQ(doc->root, c.expected) << c.text;
    // nlohmann compares numbers by value across its number types, so the check above would let
    // 1500 pass for 1500.0. The type check also requires whole numbers to be signed integers,
    // where nlohmann's own parser makes non-negative ones unsigned.
    EXPECT_EQ(doc->root.type(), c.expected.type()) << c.text;
  }
}

// The first two values lie just one past each end of int64, and the third is 2 to the 64th. The
// first would still fit an unsigned 64-bit integer, but it must become a double too. As a power of
// two it converts exactly, so it can be compared with ==.
TEST(JsonParse, IntegersBeyondInt64BecomeDoubles) {
  auto doc = ParseJson("[9223372036854775808, -9223372036854775809, 18446744073709551616]", "t", nullptr);
  ASSERT_TRUE(doc);
  for (const auto& v : doc->root) EXPECT_TRUE(v.is_number_float()) << v;
  EXPECT_EQ(doc->root[0].get<double>(), 9223372036854775808.0);
}

TEST(JsonParse, NegativeZeroDoubleKeepsItsSign) {
  auto doc = ParseJson("-0.0", "t", nullptr);
  ASSERT_TRUE(doc);
  // -0.0 and 0.0 compare equal, so the table of accepted texts cannot see a lost sign; only the
  // sign bit shows it.
  EXPECT_TRUE(std::signbit(doc->root.get<double>()));
}

// Line and column count from 1, so an error in an empty text is at 1:1.
struct RejectCase {
  std::string text;
  int line;
  int column;
  std::string message;  // substring of the error
};

// The position follows the kind of error. A trailing comma is reported at the closing bracket
// after it: in "[1,2,]" that is column 6. A leading zero or an out-of-range number points to the
// start of the number, a missing digit to the place where it should stand, and a duplicate key to
// its second use.
TEST(JsonParse, RejectsWithPositionAndReason) {
  const RejectCase cases[] = {
      {"", 1, 1, "empty document"},
      {"   \n  ", 2, 3, "empty document"},
      {"[1,2,]", 1, 6, "trailing comma"},
      {"{\"a\":1,}", 1, 8, "trailing comma"},
      {"{\"a\":1,\n  }", 2, 3, "trailing comma"},
      {"// hi\n1", 1, 1, "comments"},
      {"[1 /* x */]", 1, 4, "comments"},
      {"NaN", 1, 1, "NaN"},
      {"[-Infinity]", 1, 2, "NaN and Infinity"},
      {"Infinity", 1, 1, "NaN and Infinity"},
      {"012", 1, 1, "leading zeros"},
      {"-01", 1, 1, "leading zeros"},
      {"1.", 1, 3, "digit after '.'"},
      {".5", 1, 1, "invalid number"},
      {"+1", 1, 1, "invalid number"},
      {"1e+", 1, 4, "exponent"},
      {"-", 1, 2, "invalid number"},
      {"1e400", 1, 1, "out of range"},
      {"[0, -2e308]", 1, 5, "out of range"},
      {"\"\xC0\x80\"", 1, 2, "UTF-8"},          // overlong NUL
      {"\"\xED\xA0\x80\"", 1, 2, "UTF-8"},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", 1, 2, "UTF-8"},  // above U+10FFFF
      {"\"\xE2\x82\"", 1, 2, "UTF-8"},          // truncated
      {"\"ab\x80\"", 1, 4, "UTF-8"},            // stray continuation byte
      {"\xFF", 1, 1, "byte 0xFF"},
      {"\"\\ud800\"", 1, 2, "unpaired high surrogate"},
      {"\"\\udc00\"", 1, 2, "unpaired low surrogate"},
      {"\"\\ud800\\u0041\"", 1, 8, "low surrogate"},
      {"\"\\x41\"", 1, 2, "invalid escape"},
      {"\"\\u12G4\"", 1, 6, "hex digits"},
      {"\"a\nb\"", 1, 3, "control character"},
      {"\"abc", 1, 5, "end of input in string"},
      {"{\"a\":1,\"b\":2,\"a\":3}", 1, 14, "duplicate key \"a\""},
      {"{\"a\" 1}", 1, 6, "expected ':'"},
      {"{a:1}", 1, 2, "expected a key string"},
      {"['a']", 1, 2, "double quotes"},
      {"[1 2]", 1, 4, "expected ',' or ']'"},
      {"{\"a\":1 \"b\":2}", 1, 8, "expected ',' or '}'"},
      {"[1] 2", 1, 5, "after the JSON value"},
      {"tru", 1, 1, "expected a value"},
      {"[nul]", 1, 2, "expected a value"},
      {"[", 1, 2, "end of input"},
      {"{\"\xC3\xA9\":x}", 1, 6, "'x'"},  // columns count characters, not bytes
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseJson(c.text, "dir/f.json", &error)) << c.text;
    const std::string prefix = "dir/f.json:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    // Searching backwards from index 0 can match only at the very start, so this tests that the
    // error begins with the prefix.
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(JsonParse, ErrorDeepInsideNestedDocumentNamesItsLine) {
  const std::string text =
      "{\n"
      "  \"objects\": [\n"
      "    {\"name\": \"car\",\n"
      "     \"components\": [{\"speed\": 1}, {\"speed\": 01}]}\n"
      "  ]\n"
      "}\n";
  std::string error;
  EXPECT_FALSE(ParseJson(text, "level.json", &error));
  // The whole message is compared here, so nothing may be added before or after it. Column 45 is
  // the 0 of "01" in the fourth line of the text.
  EXPECT_EQ(error, "level.json:4:45: leading zeros are not allowed in numbers");
}

TEST(JsonParse, DepthLimit) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth), "t", nullptr));
  std::string error;
  // The bracket that opens level 257 is the one refused, and on a single line of brackets that is
  // also column 257.
  EXPECT_FALSE(ParseJson(nested(kMaxJsonDepth + 1), "t", &error));
  EXPECT_EQ(error, "t:1:257: nesting deeper than 256 levels");
  // Far deeper input must fail the same way, not exhaust the stack.
  EXPECT_FALSE(ParseJson(std::string(1000000, '['), "t", nullptr));
  EXPECT_FALSE(ParseJson(std::string(1000000, '{'), "t", nullptr));
}

// A member of an object is recorded at the opening quote of its key, not at its value, while an
// array element is recorded where its value starts. So "/objects/0" is the brace at 3:5 and
// "/objects/0/name" the quote right after it, at 3:6.
TEST(JsonPositions, RecordsKeysAndElements) {
  const std::string text =
      "{\n"
      "  \"objects\": [\n"
      "    {\"name\": \"car\",\n"
      "     \"components\": [{\"speed\": 1}, {\"speed\": 2.5}]},\n"
      "    7\n"
      "  ],\n"
      "  \"a/b~c\": null\n"
      "}";
  auto doc = ParseJson(text, "level.json", nullptr);
  ASSERT_TRUE(doc);
  struct Expect {
    std::string pointer;
    int line, column;
  };
  // In a JSON pointer a slash inside a key is written ~1 and a tilde ~0, so the key "a/b~c" is
  // looked up as "/a~1b~0c".
  const Expect expects[] = {
      {"", 1, 1},
      {"/objects", 2, 3},
      {"/objects/0", 3, 5},
      {"/objects/0/name", 3, 6},
      {"/objects/0/components", 4, 6},
      {"/objects/0/components/1", 4, 35},
      {"/objects/0/components/1/speed", 4, 36},
      {"/objects/1", 5, 5},
      {"/a~1b~0c", 7, 3},
  };
  for (const auto& e : expects) {
    ASSERT_EQ(doc->positions.count(e.pointer), 1u) << e.pointer;
    EXPECT_EQ(doc->PosOf(e.pointer).line, e.line) << e.pointer;
    EXPECT_EQ(doc->PosOf(e.pointer).column, e.column) << e.pointer;
  }
  // Every recorded pointer names a value of the document.
  for (const auto& [pointer, pos] : doc->positions) {
    EXPECT_TRUE(doc->root.contains(json::json_pointer(pointer))) << pointer;
  }
  EXPECT_EQ(doc->Where("/objects/0/components/1/speed"),
            "level.json:4:36 (at /objects/0/components/1/speed)");
  // Unknown pointers fall back to the nearest recorded ancestor.
  EXPECT_EQ(doc->Where("/objects/0/missing/3"), "level.json:3:5 (at /objects/0/missing/3)");
  EXPECT_EQ(doc->Where(""), "level.json:1:1 (at root)");
}

TEST(JsonFile, LoadsAndReportsUnreadableFiles) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "json_file_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "a.json").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(path) << "{\"x\": [1,\n 2,]}";
  std::string error;
  EXPECT_FALSE(LoadJsonFile(path, &error));
  EXPECT_EQ(error, path + ":2:4: trailing comma before ']' is not allowed");

  std::ofstream(path, std::ios::trunc) << "{\"x\": 1}";
  auto doc = LoadJsonFile(path, &error);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->file, path);
  EXPECT_EQ(doc->root["x"], 1);

  EXPECT_FALSE(LoadJsonFile((dir / "missing.json").string(), &error));
  // Only the start is compared, which leaves room for a reason after it.
  EXPECT_EQ(error.rfind((dir / "missing.json").string() + ": cannot read file", 0), 0u) << error;
  // On Linux a directory can be opened for reading and fails only at the read, so a check of the
  // open alone would not catch it.
  EXPECT_FALSE(LoadJsonFile(dir.string(), &error));
  EXPECT_NE(error.find("directory"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

// Cheap robustness sweep (the fuzzer goes much further): every prefix and every single-byte change
// of a valid document must parse or fail cleanly, and anything accepted must be what nlohmann reads.
TEST(JsonParse, PrefixesAndByteFlipsNeverMisbehave) {
  const std::string base =
      "{\"a\": [1, -2.5e3, true, null, \"x\\u00e9\\ud83d\\ude00\"], \"b\": {\"c\": \"\xE2\x82\xAC\"}}";
  auto check = [](const std::string& text) {
    std::string error;
    auto doc = ParseJson(text, "f", &error);
    if (doc) {
      // json::parse throws on text it refuses, so a text accepted by ParseJson alone fails the
      // test as well.
      EXPECT_EQ(doc->root, json::parse(text)) << text;
    } else {
      EXPECT_EQ(error.rfind("f:1:", 0), 0u) << error;
    }
  };
  for (size_t n = 0; n <= base.size(); ++n) check(base.substr(0, n));
  for (size_t i = 0; i < base.size(); ++i) {
    // The bytes are a NUL, a quote, a comma, a backslash, a closing brace, a UTF-8 continuation
    // byte, the first byte of a two-byte character, and 0xFF, which never occurs in UTF-8. Each
    // replaces every position in turn, so it lands in strings, numbers, escapes and structure
    // alike.
    for (int b : {0x00, 0x22, 0x2C, 0x5C, 0x7D, 0x80, 0xC3, 0xFF}) {
      std::string text = base;
      text[i] = static_cast<char>(b);
      check(text);
    }
  }
}

}  // namespace
}  // namespace eng
