// Wired calls with arguments: every argument kind read from a file, bound, called and skipped
// once its target is freed; wrong bindings reported with file, line, column and pointer; the
// --list description of a type.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/event_list.h"
#include "engine/core/registry.h"
#include "engine/data/inspect.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

namespace wired {
enum class Mode { Calm, Angry };
}
// These names are what scene files write for a Mode, and their order is the one in which messages
// and descriptions list them: "one of Calm, Angry".
ENG_ENUM(wired::Mode, {wired::Mode::Calm, "Calm"}, {wired::Mode::Angry, "Angry"});

using namespace eng;

namespace {

// The record that `fire` is raised with. The tests fill it by position, as in Hit{{1, 2, 3}, 4},
// so `at` has to stay the first field and `seen` the second.
struct Hit {
  static void Reflect(TypeBuilder<Hit>& t) {
    t.Field("at", &Hit::at);
    t.Field("seen", &Hit::seen);
  }
  glm::vec3 at{0};
  // Counts the Take calls that reached this very record, which tells a record passed by reference
  // from a copy.
  int seen = 0;
};

// Serves as both caller and callee: its lists hold the calls, and its methods can be their
// targets. Each method adds one line to `log`, so a test sees which calls arrived, in what order
// and with which arguments.
class Wired : public Component {
 public:
  static void Reflect(TypeBuilder<Wired>& t) {
    t.Field("fire", &Wired::fire);
    t.Field("plain", &Wired::plain);
    t.Field("speed", &Wired::speed);
    t.Method("Aim", &Wired::Aim);
    t.Method("Move", &Wired::Move);
    t.Method("Paint", &Wired::Paint);
    t.Method("Follow", &Wired::Follow);
    t.Method("Pair", &Wired::Pair);
    t.Method("SetMode", &Wired::SetMode);
    t.Method("Take", &Wired::Take);
    t.Method("Count", &Wired::Count);
    // A lambda can stand in for a method when it takes the component first. Only `row` counts as
    // an argument, so an argument of 3 logs "Place 3,7".
    t.Method("PlaceRow", [](Wired& w, int row) { w.Place(row, 7); });
    t.Method("Place", &Wired::Place);
    t.Method("Hand", &Wired::Hand);
  }
  void Aim(glm::vec2 v) { log.push_back("Aim " + ValueToText(v)); }
  void Move(const glm::vec3& v) { log.push_back("Move " + ValueToText(v)); }
  void Paint(Color c) { log.push_back("Paint " + ValueToText(c)); }
  // A null object is a normal argument here: it is what the call passes once the object it named
  // has been freed.
  void Follow(Object* o) { log.push_back(std::string("Follow ") + (o ? o->name() : "null")); }
  void Pair(Wired* w) { log.push_back(std::string("Pair ") + (w ? w->object().name() : "null")); }
  void SetMode(wired::Mode m) { log.push_back(m == wired::Mode::Angry ? "Mode Angry" : "Mode Calm"); }
  // The parameter is a non-const reference, so Take writes into the raised record. When that
  // record is read-only, Take gets a default Hit instead and the raised one stays as it was.
  void Take(Hit& h) {
    ++h.seen;
    log.push_back("Take " + ValueToText(h.at));
  }
  // Covers a method that returns a value and takes no argument; a call from a list has no use for
  // the result.
  int Count() {
    log.push_back("Count");
    return static_cast<int>(log.size());
  }
  void Place(int row, int column) {
    log.push_back("Place " + std::to_string(row) + "," + std::to_string(column));
  }
  // Mixes three kinds of argument, one of them a list itself, to check that each is read by its
  // own parameter's kind.
  void Hand(Object* to, const glm::vec3& at, wired::Mode m) {
    log.push_back(std::string("Hand ") + (to ? to->name() : "null") + " " + ValueToText(at) +
                  (m == wired::Mode::Angry ? " Angry" : " Calm"));
  }

  // The record type is part of the list's type, so a file's "recordField" can be checked against
  // Hit's fields before anything is raised.
  RecordEventList<Hit> fire;
  // Raised without a record, so a call in this list cannot use "recordField".
  EventList plain;
  // The default shows up in the type's description, where the last test expects 2.5.
  float speed = 2.5f;
  // Not reflected, so it appears neither in files nor in descriptions. In the tests a bare `log`
  // is the fixture's engine log; this one is reached through a component.
  std::vector<std::string> log;
};

// Has no methods or fields, which makes it the wrong target in the failing cases: a component that
// is not a Wired, or an object on which no method is found.
class Other : public Component {
 public:
  static void Reflect(TypeBuilder<Other>&) {}
};

class BindingTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Scenes and error messages use these names, so the types are registered before any test loads
    // or validates a file.
    Registry::Get().Register<Wired>("Wired");
    Registry::Get().Register<Other>("Other");
    Registry::Get().Register<Hit>("Hit");
  }
  // A scene: "Caller" (list `list` on component 2: "fire" is raised with a Hit, "plain" without a
  // record) calls entry `call`; "Callee" (object 3, Wired 4, Other 5); "Plain" (object 6, Other 7).
  static std::string Scene(const std::string& call, const std::string& list = "fire") {
    return R"({"name": "S", "objects": [
  {"id": 1, "name": "Caller", "components": [{"type": "Wired", "id": 2, ")" + list + R"(": [)" +
           call + R"(]}]},
  {"id": 3, "name": "Callee", "components": [{"type": "Wired", "id": 4}, {"type": "Other", "id": 5}]},
  {"id": 6, "name": "Plain", "components": [{"type": "Other", "id": 7}]}]})";
  }
};

TEST_F(BindingTest, EachArgumentKindIsReadBoundCalledAndSkippedOnceTheTargetIsFreed) {
  struct Case {
    const char* call;
    const char* expect;
  };
  // A target may be a component (4) or an object (3), on which a component with that method is
  // looked up. Ids given as arguments are resolved by the parameter: 6 becomes the object "Plain"
  // for Follow, and 1, an object, becomes its Wired component for Pair. The expected (4, 5, 6)
  // comes from the raised record, not from the file.
  const Case cases[] = {
      {R"({"target": 4, "method": "Aim", "argument": [1, 2]})", "Aim (1, 2)"},
      {R"({"target": 3, "method": "Move", "argument": [1, 2, 3]})", "Move (1, 2, 3)"},
      {R"({"target": 4, "method": "Paint", "argument": "#FF0000"})", "Paint RGBA(1, 0, 0, 1)"},
      {R"({"target": 4, "method": "Follow", "argument": 6})", "Follow Plain"},
      {R"({"target": 4, "method": "Pair", "argument": 1})", "Pair Caller"},
      {R"({"target": 4, "method": "SetMode", "argument": "Angry"})", "Mode Angry"},
      {R"({"target": 4, "method": "Count"})", "Count"},
      {R"({"target": 3, "component": "Wired", "method": "PlaceRow", "argument": 3})", "Place 3,7"},
      {R"({"target": 4, "method": "Take"})", "Take (4, 5, 6)"},
      {R"({"target": 4, "method": "Move", "recordField": "at"})", "Move (4, 5, 6)"},
      {R"({"target": 4, "method": "Place", "arguments": [2, 9]})", "Place 2,9"},
      {R"({"target": 4, "method": "Hand", "arguments": [6, [1, 2, 3], "Angry"]})", "Hand Plain (1, 2, 3) Angry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Each case destroys its callee at the end, so the next one starts over with its own engine
    // and scene.
    MakeEngine();
    WriteAsset("scenes/s.json", Scene(c.call));
    ASSERT_NE(engine->LoadSceneFileNow("scenes/s.json"), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
    auto* caller = engine->FindObjectByName("Caller")->GetComponent<Wired>();
    auto* callee = engine->FindObjectByName("Callee")->GetComponent<Wired>();
    // Without this, an entry lost while loading would only show up later as an empty log.
    ASSERT_EQ(caller->fire.calls().size(), 1u);
    Hit hit{{4, 5, 6}};
    caller->fire.Invoke(RecordRef::Of(hit));  // the raised record reaches only a method taking one
    EXPECT_EQ(callee->log, std::vector<std::string>{c.expect});
    // Only Take touches the record, so `seen` goes from 0 to 1 there and stays 0 for the other
    // methods. A 0 for Take would mean that it was handed a copy.
    EXPECT_EQ(hit.seen, std::string(c.expect).starts_with("Take") ? 1 : 0);
    // From here on `callee` dangles and its log can't be read. The second Invoke is judged by the
    // record and the engine log alone: a Take that still ran would raise `seen` to 2.
    engine->DestroyImmediate(&callee->object());
    caller->fire.Invoke(RecordRef::Of(hit));
    EXPECT_EQ(hit.seen, std::string(c.expect).starts_with("Take") ? 1 : 0);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
  }
}

TEST_F(BindingTest, ArgumentsThatDoNotFitGiveTheParametersDefault) {
  // Three calls in one list; each Invoke runs them in this order, so the log below holds two
  // rounds of three lines.
  WriteAsset("scenes/s.json", Scene(R"({"target": 4, "method": "Move"}, {"target": 4, "method": "Take"},
      {"target": 4, "method": "Follow", "argument": 6})"));
  ASSERT_NE(engine->LoadSceneFileNow("scenes/s.json"), nullptr);
  auto* caller = engine->FindObjectByName("Caller")->GetComponent<Wired>();
  auto* callee = engine->FindObjectByName("Callee")->GetComponent<Wired>();
  // Being const, the record is passed on as read-only. Its (1, 1, 1) must not appear in the log:
  // Move was given no argument and logs zeros, and Take gets a default Hit.
  const Hit raisedConst{{1, 1, 1}};
  caller->fire.Invoke(RecordRef::Of(raisedConst));  // read-only: Take writes into its record
  // Frees the argument of Follow, not its target. The call is still made, with null, whereas a
  // call whose target is freed is skipped.
  engine->DestroyImmediate(engine->FindObjectByName("Plain"));
  // An int fits none of the three parameters, so Move and Take fall back to their defaults again
  // and no call is dropped.
  caller->fire.Invoke(Value(3));
  EXPECT_EQ(callee->log, (std::vector<std::string>{"Move (0, 0, 0)", "Take (0, 0, 0)", "Follow Plain",
                                                   "Move (0, 0, 0)", "Take (0, 0, 0)", "Follow null"}));
}

TEST_F(BindingTest, ARecordFieldOfAnotherKindIsSkippedWithAnErrorNotCalledWithADefault) {
  WriteAsset("scenes/s.json", Scene(""));
  ASSERT_NE(engine->LoadSceneFileNow("scenes/s.json"), nullptr);
  auto* caller = engine->FindObjectByName("Caller")->GetComponent<Wired>();
  auto* callee = engine->FindObjectByName("Callee")->GetComponent<Wired>();
  // Made in code, where no file check stands between the field and the method.
  BoundCall call{callee, "Move", false, {}, "seen", {}};
  // `seen` is an int and Move takes a vector3. The record's `at` would fit, but the call asks for
  // `seen`, so it is skipped rather than made with zeros.
  caller->fire.calls().push_back(call);
  // Comes after the bad call, to show that skipping one entry does not stop the rest of the list.
  caller->fire.AddCall(callee, "Place", Value{});
  Hit hit{{1, 2, 3}, 4};
  caller->fire.Invoke(RecordRef::Of(hit));
  // The two-argument method, given no arguments, gets both defaults.
  EXPECT_EQ(callee->log, std::vector<std::string>{"Place 0,0"});
  // The one error belongs to Move; Place running on its defaults is not reported.
  EXPECT_EQ(log->Count(LogLevel::Error), 1);
}

TEST_F(BindingTest, WrongBindingsAreValidationErrorsWithFileLineColumnAndPointer) {
  struct Case {
    const char* call;
    const char* message;
    // `pointer` starts at the component, and the check below puts the component's own path in
    // front. `list` is filled in by its default, so only a case for another list names one.
    const char* pointer;
    const char* list = "fire";
  };
  // The pointer names the key at fault, down to the element: "/fire/0/arguments/1" is the second
  // argument. When a key is absent there is nothing to point to, so the call itself, "/fire/0", is
  // named. The same number can be right or wrong depending on the method: 7 is an existing
  // component, but an Other, so Pair refuses it.
  const Case cases[] = {
      {R"({"target": 4, "method": "Nope"})", "Wired has no method \"Nope\"", "/fire/0/method"},
      {R"({"target": 4, "method": "Move", "argument": true})", "Wired.Move takes a vector3",
       "/fire/0/argument"},
      {R"({"target": 4, "method": "Aim", "argument": [1, 2, 3]})", "Wired.Aim takes a vector2",
       "/fire/0/argument"},
      {R"({"target": 4, "method": "Paint", "argument": "red"})", "Wired.Paint takes a colour",
       "/fire/0/argument"},
      {R"({"target": 4, "method": "SetMode", "argument": "Sad"})", "unknown value \"Sad\"",
       "/fire/0/argument"},
      {R"({"target": 4, "method": "Count", "argument": 1})", "Wired.Count takes no argument",
       "/fire/0/argument"},
      {R"({"target": 4, "method": "Take", "argument": 1})", "cannot be given in a file", "/fire/0/argument"},
      {R"({"target": 4, "method": "Pair", "argument": 7})", "not a component of the expected type",
       "/fire/0/argument"},
      {R"({"target": 4, "method": "Follow", "argument": 99})", "dangling reference 99", "/fire/0/argument"},
      {R"({"target": 5, "component": "Wired", "method": "Move"})", "target 5 is a Other, not Wired",
       "/fire/0/component"},
      {R"({"target": 6, "method": "Move"})", "no component of object \"Plain\" has a method \"Move\"",
       "/fire/0/method"},
      {R"({"target": 6, "component": "Wired", "method": "Move"})", "object \"Plain\" has no component",
       "/fire/0/component"},
      {R"({"target": 98, "method": "Move"})", "dangling reference 98", "/fire/0/target"},
      {R"({"target": 4, "method": "Move", "args": 1})", "unknown event call key \"args\"", "/fire/0/args"},
      {R"({"target": 4})", "event call without \"method\"", "/fire/0"},
      {R"({"target": 4, "method": "Move", "argument": [1, 2, 3], "recordField": "at"})",
       "either \"argument\" or", "/fire/0/recordField"},
      {R"({"target": 4, "method": "Count", "recordField": "at"})", "not a field of a record",
       "/fire/0/recordField"},
      // A record field goes only to a method that takes its kind, from a list raised with it.
      {R"({"target": 4, "method": "Aim", "recordField": "at"})",
       "Wired.Aim takes a vector2 [x, y]; the field \"at\" of Hit is a vector3 [x, y, z]", "/fire/0/recordField"},
      {R"({"target": 4, "method": "Follow", "recordField": "seen"})",
       "Wired.Follow takes an object; the field \"seen\" of Hit is an int", "/fire/0/recordField"},
      {R"({"target": 4, "method": "Pair", "recordField": "at"})",
       "Wired.Pair takes a component Wired; the field \"at\" of Hit is a vector3", "/fire/0/recordField"},
      {R"({"target": 4, "method": "Move", "recordField": "nope"})", "Wired.Move takes a vector3 [x, y, z]; Hit has no field \"nope\"",
       "/fire/0/recordField"},
      {R"({"target": 4, "method": "Move", "recordField": "at"})",
       "Wired.Move takes a vector3 [x, y, z]; this list is raised without a record", "/plain/0/recordField", "plain"},
      // A method of several arguments takes them all, each of its own kind.
      {R"({"target": 4, "method": "Place", "argument": 1})",
       "Wired.Place takes an int and an int; give all 2 as \"arguments\"", "/fire/0/argument"},
      {R"({"target": 4, "method": "Place"})", "Wired.Place takes an int and an int; give all 2", "/fire/0"},
      {R"({"target": 4, "method": "Place", "recordField": "seen"})", "give all 2 as", "/fire/0/recordField"},
      {R"({"target": 4, "method": "Place", "arguments": [1]})", "expected a list of 2 arguments",
       "/fire/0/arguments"},
      {R"({"target": 4, "method": "Place", "arguments": [1, "x"]})",
       "Wired.Place takes an int and an int: expected integer", "/fire/0/arguments/1"},
      {R"({"target": 4, "method": "Hand", "arguments": [6, [1, 2], "Calm"]})",
       "Wired.Hand takes an object, a vector3 [x, y, z] and one of Calm, Angry", "/fire/0/arguments/1"},
      {R"({"target": 4, "method": "Move", "arguments": [[1, 2, 3]]})",
       "Wired.Move takes a vector3 [x, y, z]; give it as \"argument\"", "/fire/0/arguments"},
      {R"({"target": 4, "method": "Count", "arguments": []})", "Wired.Count takes no argument", "/fire/0/arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A new directory for each round, so the validator finds this one scene and no errors from
    // earlier cases.
    testing_support::TempDir root;
    root.Write("scenes/s.json", Scene(c.call, c.list));
    std::vector<std::string> errors = ValidateAssets(root.str());
    // One mistake must give one message, with no follow-on errors; it also guards errors[0] below.
    ASSERT_EQ(errors.size(), 1u);
    // scenes/s.json:<line>:<column>: message (at /objects/0/components/0<pointer>)
    EXPECT_EQ(errors[0].rfind("scenes/s.json:2:", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    // The closing bracket makes the match exact: an expected "/fire/0" does not accept
    // "/fire/0/argument".
    EXPECT_NE(errors[0].find(std::string("(at /objects/0/components/0") + c.pointer + ")"), std::string::npos)
        << errors[0];
  }
}

TEST_F(BindingTest, ListDescribesFieldsWithDefaultsAndMethodsWithTheirArguments) {
  std::ostringstream out;
  DescribeType(*Registry::Get().Find("Wired"), out);
  const std::string text = out.str();
  // The tab and line end are part of each text, so a description with anything added after it
  // fails: "PlaceRow" must list a single int and not the component its lambda takes. The order of
  // the lines is not checked.
  for (const char* line :
       {"speed\tfloat\t2.5\n", "fire\tevents\t[]\n", "Aim\ta vector2 [x, y]\n", "Follow\tan object\n",
        "Pair\ta component Wired\n", "SetMode\tone of Calm, Angry\n",
        "Take\tthe record Hit the list is raised with\n", "Count\tno argument\n", "PlaceRow\tan int\n",
        "Place\tan int and an int\n", "Hand\tan object, a vector3 [x, y, z] and one of Calm, Angry\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Every registered type can be described (defaults come from a fresh instance).
  for (const TypeInfo* t : Registry::Get().All()) {
    std::ostringstream o;
    DescribeType(*t, o);
    // The heading is expected for a type without methods too, such as Other.
    EXPECT_NE(o.str().find("methods:"), std::string::npos) << t->name;
  }
}

}  // namespace
