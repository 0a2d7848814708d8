// Type names as messages and default ids show them, and UTF-8 to UTF-16 units and back.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>

#include <map>
#include <string>

#include "engine/core/type_name.h"
#include "engine/core/utf8.h"

namespace outer::inner {
struct Leaf {};
template <class T>
struct Box {};
}  // namespace outer::inner
struct Plain {
  struct Inner {};
};
namespace {
struct Hidden {};
}  // namespace

namespace {

TEST(TypeName, DropsOnlyTheOuterNamesQualifiersAndKeepsTemplateArguments) {
  struct Case {
    std::string unqualified, demangled;
    const std::type_info& type;
  };
  const Case cases[] = {
      {"Plain", "Plain", typeid(Plain)},
      {"Leaf", "outer::inner::Leaf", typeid(outer::inner::Leaf)},
      {"Box<outer::inner::Leaf>", "outer::inner::Box<outer::inner::Leaf>",
       typeid(outer::inner::Box<outer::inner::Leaf>)},
      {"int", "int", typeid(int)},
      {"map<int, int, std::less<int>, std::allocator<std::pair<int const, int> > >",
       "std::map<int, int, std::less<int>, std::allocator<std::pair<int const, int> > >", typeid(std::map<int, int>)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::UnqualifiedName(c.type), c.unqualified);
    EXPECT_EQ(eng::DemangledName(c.type), c.demangled);
  }
}

// Plain class names are read without the full demangler: each reads exactly as it would through it.
TEST(TypeName, EveryNameReadsAsTheFullDemanglerReadsIt) {
  struct Local {};
  const std::type_info* types[] = {&typeid(Plain), &typeid(Plain::Inner), &typeid(outer::inner::Leaf),
                                   &typeid(outer::inner::Box<Plain>), &typeid(Hidden), &typeid(Local),
                                   &typeid(std::string), &typeid(int), &typeid(const Plain*)};
  for (const std::type_info* t : types) {
    int status = 0;
    char* full = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
    ASSERT_EQ(status, 0) << t->name();
    EXPECT_EQ(eng::DemangledName(*t), full) << t->name();
    std::free(full);
  }
}

TEST(Utf8Units, ConvertsToUtf16AndBackReplacingEachBadByteOrLoneSurrogate) {
  const char16_t B = 0xFFFD;
  struct Case {
    std::string utf8;
    std::u16string units;
  };
  const Case toUnits[] = {
      {"", u""},
      {"a\xC4\x9F", {'a', 0x11F}},                        // a ğ
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},            // above U+FFFF: a surrogate pair
      {"\xE2\x82z", {B, B, 'z'}},                        // truncated: each byte of it
      {"\xC0\xAF", {B, B}},                              // overlong
      {"\xED\xA0\x80", {B, B, B}},                       // an encoded surrogate
      {"\xFF", {B}},
  };
  for (const Case& c : toUnits) EXPECT_EQ(eng::Utf8ToUtf16(c.utf8), c.units) << c.utf8;
  const Case toUtf8[] = {
      {"a\xC4\x9F", {'a', 0x11F}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"\xEF\xBF\xBD" "a", {0xD83D, 'a'}},               // a lone high surrogate
      {"a\xEF\xBF\xBD", {'a', 0xDE00}},                  // a lone low surrogate
  };
  for (const Case& c : toUtf8) EXPECT_EQ(eng::Utf16ToUtf8(c.units), c.utf8) << c.utf8;
  std::string out;
  for (uint32_t cp : {0xD800u, 0x110000u, 0x7Fu, 0x7FFu, 0xFFFFu}) eng::AppendUtf8(cp, out);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\x7F\xDF\xBF\xEF\xBF\xBF");
}

}  // namespace
