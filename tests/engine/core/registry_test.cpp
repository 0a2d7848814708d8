// The registry's tables: every field reaches its own member however the class is laid out (a
// base with a vtable, fields of one type side by side), and the callables of getters,
// properties and methods keep what they capture.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace tables {
enum class Mood { Calm, Wild };
}
// Ties each value to the text that stands for it in files and untyped values: mood is read from
// "Wild" and set from the string "Wild".
ENG_ENUM(tables::Mood, {tables::Mood::Calm, "Calm"}, {tables::Mood::Wild, "Wild"});

using namespace eng;

namespace {

// The virtual destructor puts a vtable pointer in the object, so on common compilers the first
// field does not sit at offset 0. Packed inherits both fields, which tests offsets taken through a
// base.
struct Shape {
  virtual ~Shape() = default;
  static void Reflect(TypeBuilder<Shape>& t) {
    t.Field("a", &Shape::a);
    t.Field("flag", &Shape::flag);
  }
  float a = 1;
  bool flag = false;
};

// Floats around a bool, so that a field read through another's place shows.
struct Packed : Shape {
  static void Reflect(TypeBuilder<Packed>& t) {
    // Comes first so that the base's fields lead the table: the expected order begins with a and
    // flag.
    t.Base<Shape>();
    t.Field("b", &Packed::b);
    t.Field("c", &Packed::c);
    // A State entry lands in the same table as the fields, in the order declared, and is read,
    // written and set like them.
    t.State("n", &Packed::n);
    t.Field("mood", &Packed::mood);
    t.Field("label", &Packed::label);
    t.Field("at", &Packed::at);
    t.Field("tint", &Packed::tint);
    t.Field("list", &Packed::list);
  }
  float b = 2;
  // Not reflected. It lies between b and c, so c cannot be reached by just stepping one float past
  // b.
  bool on = true;
  float c = 3;
  int n = 4;
  tables::Mood mood = tables::Mood::Calm;
  std::string label = "plain";
  glm::vec3 at{5, 6, 7};
  Color tint{0.5f, 0.5f, 0.5f, 1};
  std::vector<float> list{1, 2};
};

// Offers a single float, raw, through computed entries. The callables hold captured values, so the
// results show whether the registry stored them whole.
struct Gauge {
  static void Reflect(TypeBuilder<Gauge>& t) {
    // A local that is gone once Reflect returns. The lambdas must capture it by value, since the
    // registry calls them long afterwards.
    const float scale = 10;
    t.Property(
        "scaled", [scale](const Gauge& g) { return g.raw * scale; }, [scale](Gauge& g, float v) { g.raw = v / scale; });
    t.Getter("shifted", [by = 3.f](const Gauge& g) { return g.raw + by; });
    t.Method("Bump", [step = 2](Gauge& g, int times) { g.raw += static_cast<float>(step * times); });
    t.Method("Move", [sign = -1.f](Gauge& g, float by, int times) { g.raw += sign * by * static_cast<float>(times); });
    // The Value is the argument used when a call brings none.
    t.Method("Grow", &Gauge::Grow, Value(0.5f));
  }
  void Grow(float by) { raw += by; }
  float raw = 1;
};

// Collects messages as "pointer: message" for the tests to compare. It resolves no reference and
// has no assets, so it suits only fields that need neither.
struct Errors : ReadContext {
  void Error(const JsonPath& at, const std::string& message) override { list.push_back(at.str() + ": " + message); }
  Target Resolve(int64_t) override { return {}; }
  AssetDB* assets() override { return nullptr; }
  std::vector<std::string> list;
};

// Takes a snapshot of every table entry by name. Comparing two snapshots reveals a write that
// landed in the wrong reflected member, not just whether the intended one changed.
nlohmann::json WriteAll(const TypeInfo& type, const void* self) {
  PathWriteContext ctx;
  nlohmann::json out = nlohmann::json::object();
  for (const FieldInfo& f : type.fields) out[f.name] = f.write(self, ctx);
  return out;
}

TEST(RegistryTables, EachFieldReadsWritesAndSetsItsOwnMemberOnly) {
  const TypeInfo& type = Registry::Get().Register<Packed>("TablePacked");
  std::vector<std::string> names;
  for (const FieldInfo& f : type.fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "flag", "b", "c", "n", "mood", "label", "at", "tint", "list"}));
  const Packed fresh;
  const nlohmann::json defaults = WriteAll(type, &fresh);

  // One field with a new value in two forms: JSON for read and an untyped Value for set. The
  // predicate looks at the C++ member directly, so an error shared by the reader and the writer
  // cannot hide.
  struct Case {
    const char* field;
    nlohmann::json value;
    Value asValue;
    std::function<bool(const Packed&)> holds;
  };
  // Each value differs from the member's default, or a read that did nothing would pass. The
  // fractions are exact in binary, such as 8.5 and 0.25, so a float written as JSON equals the
  // double expected here.
  const Case cases[] = {
      {"a", 8.5, 8.5f, [](const Packed& p) { return p.a == 8.5f; }},
      {"flag", true, true, [](const Packed& p) { return p.flag; }},
      {"b", -2.25, -2.25f, [](const Packed& p) { return p.b == -2.25f; }},
      {"c", 9.0, 9.f, [](const Packed& p) { return p.c == 9.f; }},
      {"n", 42, 42, [](const Packed& p) { return p.n == 42; }},
      {"mood", "Wild", std::string("Wild"), [](const Packed& p) { return p.mood == tables::Mood::Wild; }},
      {"label", "changed", std::string("changed"), [](const Packed& p) { return p.label == "changed"; }},
      {"at", {1, 2, 3}, glm::vec3(1, 2, 3), [](const Packed& p) { return p.at == glm::vec3(1, 2, 3); }},
      {"tint", {0.25, 0.5, 0.75, 1}, Color{0.25f, 0.5f, 0.75f, 1},
       [](const Packed& p) { return p.tint == Color{0.25f, 0.5f, 0.75f, 1}; }},
      {"list", {4, 5, 6}, {}, [](const Packed& p) { return p.list == std::vector<float>{4, 5, 6}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const FieldInfo* f = type.FindField(c.field);
    ASSERT_NE(f, nullptr);
    // The defaults with one key replaced: for "b" only -2.25 differs, and any other difference is
    // a stray write.
    nlohmann::json expect = defaults;
    expect[c.field] = c.value;

    Packed read;
    Errors errors;
    f->read(&read, c.value, errors, JsonPath().Key(c.field));
    EXPECT_TRUE(errors.list.empty()) << errors.list.front();
    EXPECT_TRUE(c.holds(read));
    EXPECT_EQ(WriteAll(type, &read), expect);  // every other member as it was

    // The list row leaves asValue empty, which marks a field that set must refuse without changing
    // the object.
    if (std::holds_alternative<std::monostate>(c.asValue)) {  // a list: no untyped access
      Packed untouched;
      EXPECT_FALSE(f->set(&untouched, Value(1)));
      EXPECT_EQ(WriteAll(type, &untouched), defaults);
      continue;
    }
    Packed set;
    EXPECT_TRUE(f->set(&set, c.asValue));
    EXPECT_TRUE(c.holds(set));
    EXPECT_EQ(WriteAll(type, &set), expect);
    // The same value arriving by file or by set must look the same when read back through get.
    EXPECT_EQ(ValueToText(f->get(&set)), ValueToText(f->get(&read)));
  }

  // A value of another kind is refused and leaves the member as it was.
  Packed p;
  Errors errors;
  type.FindField("c")->read(&p, "fast", errors, JsonPath().Key("c"));
  ASSERT_EQ(errors.list.size(), 1u);
  EXPECT_EQ(errors.list[0], "/c: expected number, found string");
  EXPECT_FALSE(type.FindField("at")->set(&p, Value(true)));
  // The same object went through both refusals, so this one comparison shows that neither left a
  // partial change.
  EXPECT_EQ(WriteAll(type, &p), defaults);
}

TEST(RegistryTables, GettersPropertiesAndMethodsKeepWhatTheyCapture) {
  const TypeInfo& type = Registry::Get().Register<Gauge>("TableGauge");
  Gauge g;
  const FieldInfo* scaled = type.FindField("scaled");
  const FieldInfo* shifted = type.FindField("shifted");
  ASSERT_TRUE(scaled && shifted);
  // The read callable itself is empty, so code walking the table has to test it before calling.
  EXPECT_FALSE(scaled->read);  // a property is never read from a file
  EXPECT_EQ(scaled->get(&g), Value(10.f));
  // The setter divides by the captured scale: 50 / 10 stores 5 in raw. The refused string below
  // leaves that 5 in place, so shifted then gives 5 + 3 = 8.
  EXPECT_TRUE(scaled->set(&g, Value(50.f)));
  EXPECT_EQ(g.raw, 5.f);
  EXPECT_FALSE(scaled->set(&g, Value(std::string("x"))));
  EXPECT_EQ(shifted->get(&g), Value(8.f));
  // A getter can be read and written out, but set reports false.
  EXPECT_FALSE(shifted->set(&g, Value(1.f)));
  PathWriteContext ctx;
  EXPECT_EQ(shifted->write(&g, ctx), nlohmann::json(8.0));

  // From here each call builds on the last: 5 + 2 * 4 = 13. The call without an argument then
  // passes 0 and adds nothing.
  type.FindMethod("Bump")->call(&g, Value(4));
  EXPECT_EQ(g.raw, 13.f);
  type.FindMethod("Bump")->call(&g, Value{});  // no argument: the int's default
  EXPECT_EQ(g.raw, 13.f);
  // callArgs passes several arguments in order: 13 - 1.5 * 2 = 10.
  type.FindMethod("Move")->callArgs(&g, {Value(1.5f), Value(2)});
  EXPECT_EQ(g.raw, 10.f);
  type.FindMethod("Grow")->call(&g, Value{});  // its default in code
  EXPECT_EQ(g.raw, 10.5f);
  type.FindMethod("Grow")->call(&g, Value(2.f));
  EXPECT_EQ(g.raw, 12.5f);
}

// The tables reach a stored field by its offset: the compilers the game is built with give a
// data member pointer as that offset.
TEST(RegistryTables, AMemberPointerGivesTheMembersOffset) {
  // Members of different sizes bring in padding: on common 64-bit targets d sits at 8, not right
  // after the one-byte c, so adding up sizes would give wrong offsets.
  struct Plain {
    char c;
    double d;
    int i;
    glm::vec3 v;
  };
  // offsetof is unsigned, so it is cast to the signed type to compare like with like.
  EXPECT_EQ(bind_detail::OffsetOf(&Plain::c), static_cast<std::ptrdiff_t>(offsetof(Plain, c)));
  EXPECT_EQ(bind_detail::OffsetOf(&Plain::d), static_cast<std::ptrdiff_t>(offsetof(Plain, d)));
  EXPECT_EQ(bind_detail::OffsetOf(&Plain::i), static_cast<std::ptrdiff_t>(offsetof(Plain, i)));
  EXPECT_EQ(bind_detail::OffsetOf(&Plain::v), static_cast<std::ptrdiff_t>(offsetof(Plain, v)));
}

}  // namespace
