// Copies of a template made from its build worked out once are the copies Instantiate makes from
// the file: the same objects and components in the same order, fields, references, hooks and
// errors; a file with a problem of its shape is built from the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/clone.h"
#include "engine/data/inspect.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

using namespace eng;

namespace {

std::vector<std::string>* g_trace = nullptr;
int g_made = 0;  // components of the test's type made so far

class Part : public Component {
 public:
  static void Reflect(TypeBuilder<Part>& t) {
    t.Field("label", &Part::label);
    t.Field("speed", &Part::speed);
    t.Field("target", &Part::target);
    t.Field("other", &Part::other);
    t.Field("spawn", &Part::spawn);
    t.State("ticks", &Part::ticks);
  }
  std::string label = "p";
  float speed = 1;
  Ref<Object> target;
  Ref<Part> other;
  std::shared_ptr<Template> spawn;
  int ticks = 0;
  const int made = ++g_made;
  void OnValidate() override { Trace("validate"); }
  void OnCreate() override { Trace("create"); }
  void OnEnable() override { Trace("enable"); }

 private:
  void Trace(const char* hook) {
    if (g_trace) g_trace->push_back(label + "." + hook + (target ? " ->" + target->name() : ""));
  }
};

class PreparedTemplateTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<Part>("Part");
    g_trace = &trace;
    WriteAsset("inner.json", R"({"name": "Inner", "layer": 3, "position": [0, 1, 0], "children": [
      {"id": 1, "name": "Tip", "components": [{"type": "Part", "id": 2, "label": "tip", "target": 1}]}],
      "components": [{"type": "Part", "label": "inner", "other": 2, "enabled": false}]})");
  }
  void TearDown() override {
    g_trace = nullptr;
    EngineTest::TearDown();
  }

  struct Copy {
    nlohmann::json dump;
    std::vector<std::string> trace, errors;
    std::vector<int> order;  // when each component was made (from the build's start), in tree order
  };
  static void Made(const Object& o, int first, std::vector<int>& out) {
    for (auto& c : o.components())
      if (auto* p = dynamic_cast<const Part*>(c.get())) out.push_back(p->made - first);
    for (auto& ch : o.children()) Made(*ch, first, out);
  }
  template <class Make>
  Copy Build(Make make) {
    Copy c;
    trace.clear();
    const int first = g_made;
    Object* o = make(c.errors);
    c.trace = trace;
    if (!o) return c;
    c.dump = InspectObject(*o);
    Made(*o, first, c.order);
    engine->DestroyImmediate(o);
    return c;
  }
  // The same copy made both ways: from the file, and twice from the prepared build (the second
  // copy of a prepared template is the one the scatter makes most).
  void ExpectSameCopies(const std::string& path, bool workedOut) {
    auto tmpl = engine->assets().Load<Template>(path);
    ASSERT_TRUE(tmpl) << path;
    auto prepared = PreparedTemplate::Prepare(*engine, tmpl);
    EXPECT_EQ(prepared->workedOut(), workedOut) << path;
    const glm::vec3 at(1, 2, 3);
    const glm::quat turn = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    Copy file = Build([&](auto& errs) { return Instantiate(*engine, *tmpl, at, turn, nullptr, &errs); });
    for (int i = 0; i < 2; ++i) {
      Copy copy = Build([&](auto& errs) { return prepared->Instantiate(*engine, at, turn, nullptr, &errs); });
      EXPECT_EQ(copy.dump, file.dump) << path;
      EXPECT_EQ(copy.trace, file.trace) << path;
      EXPECT_EQ(copy.errors, file.errors) << path;
      EXPECT_EQ(copy.order, file.order) << path;
    }
  }
  std::vector<std::string> trace;
};

TEST_F(PreparedTemplateTest, CopiesAreTheFilesCopies) {
  const char* cases[] = {
      // pose, tag, layer, inactive child, references inside, a nested template overridden
      R"({"name": "Root", "tag": "Prop", "layer": 2, "position": [1, 0, 2], "rotation": [0, 90, 0],
          "scale": [2, 1, 1], "id": 1, "components": [{"type": "Part", "id": 5, "label": "root", "target": 3,
          "other": 6, "speed": 2.5, "spawn": "inner.json"}],
          "children": [{"id": 3, "name": "A", "active": false, "components": [{"type": "Part", "id": 6,
            "label": "a", "target": 1}]},
           {"id": 4, "template": "inner.json", "name": "Nested", "layer": 5, "scale": [1, 2, 1],
            "components": [{"type": "Part", "label": "extra", "target": 4}],
            "children": [{"name": "Added"}]}]})",
      // a nested template at the root
      R"({"template": "inner.json", "position": [0, 0, 4]})",
      // nothing but a name
      R"({"name": "Plain"})",
      // field values that do not read are reported from the copy: a reference to no id, an asset
      // that is not there, a number where a text goes
      R"({"name": "Faulty", "components": [{"type": "Part", "target": 99, "spawn": "missing.json",
          "label": 3, "speed": 4}]})",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = "case" + std::to_string(i) + ".json";
    WriteAsset(path, cases[i]);
    ExpectSameCopies(path, true);
  }
  EXPECT_FALSE(trace.empty());
}

TEST_F(PreparedTemplateTest, AFileWithAProblemOfItsShapeIsBuiltFromTheFile) {
  const char* cases[] = {
      R"({"name": "A", "colour": 1})",
      R"({"name": 7})",
      R"({"tag": ["x"]})",
      R"({"active": 1})",
      R"({"layer": 40})",
      R"({"layer": "2"})",
      R"({"position": [1, 2]})",
      R"({"rotation": "up"})",
      R"({"scale": [1, 1, "x"]})",
      R"({"id": 1, "children": [{"id": 1}]})",
      R"({"id": "one"})",
      R"({"components": {"type": "Part"}})",
      R"({"children": [3]})",
      R"({"components": [{"label": "no type"}]})",
      R"({"components": [{"type": "NoSuchPart"}]})",
      R"({"components": [{"type": "Part", "colour": 1}]})",
      R"({"components": [{"type": "Part", "ticks": 3}]})",
      R"({"components": [{"type": "Part", "enabled": "yes"}]})",
      R"({"children": [{"template": "missing.json"}]})",
      R"({"children": [{"template": 4}]})",
      R"({"children": [{"template": "inner.json", "name": 1}]})",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = "bad" + std::to_string(i) + ".json";
    WriteAsset(path, cases[i]);
    ExpectSameCopies(path, false);
  }
}

// A template that includes itself is not worked out at any depth.
TEST_F(PreparedTemplateTest, ATemplateIncludingItselfIsBuiltFromTheFile) {
  WriteAsset("self.json", R"({"name": "Self", "children": [{"template": "self.json"}]})");
  ExpectSameCopies("self.json", false);
}

// The nested template the asset folder loads after its cache is cleared is a new one, read again
// from its file: the copies are the file's as it is now.
TEST_F(PreparedTemplateTest, ANestedTemplateLoadedAgainIsReadFromItsFile) {
  WriteAsset("outer.json", R"({"name": "Outer", "children": [{"template": "inner.json"}]})");
  auto tmpl = engine->assets().Load<Template>("outer.json");
  auto prepared = PreparedTemplate::Prepare(*engine, tmpl);
  ASSERT_TRUE(prepared->workedOut());
  WriteAsset("inner.json", R"({"name": "Changed"})");
  engine->assets().Clear();
  Object* copy = prepared->Instantiate(*engine);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->children().size(), 1u);
  EXPECT_EQ(copy->children()[0]->name(), "Changed");
}

// InstantiatePrepared keeps one prepared build per template and makes a new one for another.
TEST_F(PreparedTemplateTest, InstantiatePreparedWorksOutEachTemplateOnce) {
  WriteAsset("a.json", R"({"name": "A"})");
  WriteAsset("b.json", R"({"name": "B"})");
  std::shared_ptr<const Template> a = engine->assets().Load<Template>("a.json");
  std::shared_ptr<const Template> b = engine->assets().Load<Template>("b.json");
  std::shared_ptr<const PreparedTemplate> prepared;
  EXPECT_EQ(InstantiatePrepared(*engine, a, prepared)->name(), "A");
  const PreparedTemplate* first = prepared.get();
  EXPECT_EQ(InstantiatePrepared(*engine, a, prepared)->name(), "A");
  EXPECT_EQ(prepared.get(), first);
  EXPECT_EQ(InstantiatePrepared(*engine, b, prepared)->name(), "B");
  EXPECT_EQ(prepared->source(), b);
  EXPECT_EQ(InstantiatePrepared(*engine, nullptr, prepared), nullptr);
}

}  // namespace
