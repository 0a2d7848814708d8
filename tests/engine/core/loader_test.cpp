// Scene and template files: references, template copies, and error reports that name file,
// line, column and JSON pointer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/core/engine.h"
#include "engine/core/event_list.h"
#include "engine/core/math_traits.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Carries one field of each kind these tests read from JSON: an object reference, a component
// reference, a number, a layer mask and a string list. The names given in Reflect are the JSON
// keys, and the error tests expect them in messages and pointers, so a renamed field must be
// renamed there too.
class Linker : public Component {
 public:
  static void Reflect(TypeBuilder<Linker>& t) {
    t.Field("target", &Linker::target);
    t.Field("peer", &Linker::peer);
    t.Field("speed", &Linker::speed);
    t.Field("mask", &Linker::mask);
    t.Field("tags", &Linker::tags);
  }
  Ref<Object> target;
  Ref<Linker> peer;
  float speed = 1;
  LayerMask mask;
  std::vector<std::string> tags;
};

class LoaderTest : public testing_support::EngineTest {
 protected:
  // The type has to be registered before a file that says "type": "Linker" is turned into objects;
  // otherwise the loader reports an unknown component type. SetUp runs before each test, so
  // registering the same name again in one process must work.
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<Linker>("Linker");
  }
};

TEST_F(LoaderTest, TemplateCopiesRemapInternalReferences) {
  // Ids 1 and 2 belong to objects, 5 and 6 to components. Component 5 names object 2 and component
  // 6 before either has appeared in the file, and 6 points back to 5, so references can only be
  // settled once the whole tree exists.
  WriteAsset("t.json", R"({"name": "Root", "position": [1, 2, 3], "children": [
      {"id": 1, "name": "A", "components": [{"type": "Linker", "id": 5, "target": 2, "peer": 6}]},
      {"id": 2, "name": "B", "components": [{"type": "Linker", "id": 6, "peer": 5, "mask": [3, 9],
                                            "tags": ["x", "y"]}]}]})");
  auto t = engine->assets().Load<Template>("t.json");
  ASSERT_TRUE(t);
  Object* one = Instantiate(*engine, *t);
  // The second copy is the one examined below: if ids were tied to the template or to the first
  // copy, its target and peers would lead outside its own tree. The position passed here replaces
  // the root's own, so z is 50 instead of 3, while the first copy keeps (1, 2, 3).
  Object* two = Instantiate(*engine, *t, glm::vec3(0, 0, 50));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(two->transform().position().z, 50);
  auto* a2 = two->transform().Find("A")->object().GetComponent<Linker>();
  auto* b2 = two->transform().Find("B")->object().GetComponent<Linker>();
  EXPECT_EQ(a2->target.get(), &b2->object());
  EXPECT_EQ(a2->peer.get(), b2);
  EXPECT_EQ(b2->peer.get(), a2);
  // A mask is written as a list of layer numbers, not as a bit value: [3, 9] contains layers 3 and
  // 9, and layer 4 stays out.
  EXPECT_TRUE(b2->mask.Contains(9));
  EXPECT_FALSE(b2->mask.Contains(4));
  EXPECT_EQ(b2->tags.size(), 2u);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

// One broken file and the report it must give. Each text holds a single fault, because the test
// demands exactly one error per file.
struct BadCase {
  const char* name;
  const char* text;
  const char* expect;  // text in the message
  // A JSON pointer to the offending value or key, with list positions counted from 0. In "deep
  // child" the empty first child is 0, so the faulty one is under children/1.
  const char* pointer;
  int line;
};

TEST_F(LoaderTest, BadFilesReportFileLineColumnAndPointer) {
  // In a JSON pointer "~" is written "~0" and "/" is written "~1", so the key "a/b~" appears as
  // a~1b~0 in the pointer but unescaped in the message. The "wrong reference kind" row uses an id
  // that exists but belongs to an object, which sets it apart from a dangling one.
  const BadCase cases[] = {
      {"unknown component", "{\"objects\": [\n {\"components\": [{\"type\": \"Nope\"}]}]}",
       "unknown component type \"Nope\"", "/objects/0/components/0/type", 2},
      {"unknown field", "{\"objects\": [{\"components\": [\n {\"type\": \"Linker\",\n \"sped\": 2}]}]}",
       "unknown field \"sped\" of Linker", "/objects/0/components/0/sped", 3},
      {"wrong type", "{\"objects\": [{\"components\": [{\"type\": \"Linker\", \"speed\": \"fast\"}]}]}",
       "expected number, found string", "/objects/0/components/0/speed", 1},
      {"dangling reference", "{\"objects\": [{\"components\": [{\"type\": \"Linker\",\n\n \"target\": 42}]}]}",
       "dangling reference 42", "/objects/0/components/0/target", 3},
      {"wrong reference kind", "{\"objects\": [{\"id\": 1}, {\"components\": [{\"type\": \"Linker\", \"peer\": 1}]}]}",
       "not a component of the expected type", "/objects/1/components/0/peer", 1},
      {"list element", "{\"objects\": [{\"components\": [{\"type\": \"Linker\",\n \"tags\": [\"x\", 3]}]}]}",
       "expected string, found integer", "/objects/0/components/0/tags/1", 2},
      {"layer in a mask", "{\"objects\": [{\"components\": [{\"type\": \"Linker\", \"mask\": [3, 40]}]}]}",
       "expected a layer number 0..31", "/objects/0/components/0/mask/1", 1},
      {"escaped key", "{\"objects\": [{\"components\": [{\"type\": \"Linker\",\n\n \"a/b~\": 1}]}]}",
       "unknown field \"a/b~\" of Linker", "/objects/0/components/0/a~1b~0", 3},
      {"deep child", "{\"objects\": [{\"children\": [{},\n {\"children\": [{\"components\": [{\"type\": \"Linker\", \"speed\": [1]}]}]}]}]}",
       "expected number, found array", "/objects/0/children/1/children/0/components/0/speed", 2},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAsset("bad.json", c.text);
    // Every row reuses the name bad.json, so whatever the assets hold from the row before is
    // dropped and the new text is read.
    engine->assets().Clear();
    std::vector<std::string> errors;
    LoadSceneAsset(*engine, "bad.json", -1, &errors);
    // One fault must not set off follow-up errors. This is an ASSERT because errors[0] is read
    // next; a failure ends the test and the remaining rows do not run.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.expect), std::string::npos) << errors[0];
    // The closing bracket is part of the search, so a pointer that merely begins with the expected
    // one does not match.
    EXPECT_NE(errors[0].find(std::string("(at ") + c.pointer + ")"), std::string::npos) << errors[0];
    // rfind with start position 0 can only match at the beginning, which makes this a "starts
    // with" check, for example on "bad.json:3:".
    EXPECT_EQ(errors[0].rfind("bad.json:" + std::to_string(c.line) + ":", 0), 0u) << errors[0];
  }
}

TEST_F(LoaderTest, NestedTemplatesAndSelfInclusionIsCaught) {
  WriteAsset("inner.json", R"({"name": "Inner", "children": [{"name": "Leaf"}]})");
  // The child takes its content from inner.json but gives its own name and position, which win
  // over the template's: the object is found as "Gate", not "Inner".
  WriteAsset("outer.json", R"({"name": "Outer", "children": [{"template": "inner.json", "name": "Gate", "position": [0, 0, 9]}]})");
  // This template contains itself, so expanding it would never end without a limit on depth.
  WriteAsset("loop.json", R"({"name": "Loop", "children": [{"template": "loop.json"}]})");
  auto outer = engine->assets().Load<Template>("outer.json");
  Object* o = Instantiate(*engine, *outer);
  ASSERT_TRUE(o);
  Transform* leaf = o->transform().Find("Gate/Leaf");
  ASSERT_TRUE(leaf);
  // Leaf has no position of its own; the 9 comes down from Gate, which shows that position()
  // includes the parents.
  EXPECT_EQ(leaf->position().z, 9);
  std::vector<std::string> errors;
  // The loaded template is dereferenced straight away, so loop.json must load without trouble; the
  // endless nesting is found while its objects are being made.
  Instantiate(*engine, *engine->assets().Load<Template>("loop.json"), {}, {}, nullptr, &errors);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("nested too deeply"), std::string::npos);
}

// One path climbs out with "..", the other is absolute. Each gives an empty result and adds one
// message to the shared list, hence two in the end.
TEST_F(LoaderTest, AssetPathsCannotLeaveTheAssetRoot) {
  std::vector<std::string> errors;
  EXPECT_FALSE(engine->assets().Load<Template>("../outside.json", &errors));
  EXPECT_FALSE(engine->assets().Load<Template>("/etc/passwd", &errors));
  EXPECT_EQ(errors.size(), 2u);
}

}  // namespace

namespace {

// Counts the calls that reach it. Hit takes no argument and Add takes an int, so an event list can
// be tried with both; the counters are left out of Reflect and start at 0 in each instance.
class Receiver : public Component {
 public:
  static void Reflect(TypeBuilder<Receiver>& t) {
    t.Method("Hit", &Receiver::Hit);
    t.Method("Add", &Receiver::Add);
    t.Field("onFire", &Receiver::onFire);
    t.Field("ease", &Receiver::ease);
    t.Field("curve", &Receiver::curve);
  }
  void Hit() { ++hits; }
  void Add(int n) { total += n; }
  int hits = 0, total = 0;
  EventList onFire;
  Ease ease = Ease::Linear;
  Curve curve;
};

TEST_F(LoaderTest, EventListsCallMethodsByNameWithFixedOrRaisedArguments) {
  Registry::Get().Register<Receiver>("Receiver");
  // Target 1 is the Receiver itself. The second entry fixes its argument at 5, while the third
  // gives none and so passes on the value the event is raised with.
  WriteAsset("t.json", R"({"name": "R", "components": [{"type": "Receiver", "id": 1, "ease": "OutBack",
      "curve": "EaseInOut",
      "onFire": [{"target": 1, "method": "Hit"}, {"target": 1, "method": "Add", "argument": 5},
                 {"target": 1, "method": "Add"}]}]})");
  Object* o = Instantiate(*engine, *engine->assets().Load<Template>("t.json"));
  auto* r = o->GetComponent<Receiver>();
  int codeCalls = 0;
  r->onFire.AddListener([&](const Value&) { ++codeCalls; });
  // Hit runs once, Add gets the fixed 5 and then the raised 2, so total is 7, and the listener
  // added in code runs once.
  r->onFire.Invoke(Value(2));
  EXPECT_EQ(r->hits, 1);
  EXPECT_EQ(r->total, 7);
  EXPECT_EQ(codeCalls, 1);
  // Drops only listeners added in code. The entries from the file stay, so the next Invoke raises
  // hits to 2 while codeCalls remains 1.
  r->onFire.RemoveAllListeners();
  r->onFire.Invoke();
  EXPECT_EQ(r->hits, 2);
  EXPECT_EQ(codeCalls, 1);
  EXPECT_EQ(r->ease, Ease::OutBack);
  // The named curve follows 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(r->curve.Evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f, 1e-5f);

  WriteAsset("bad.json", R"({"name": "R", "components": [{"type": "Receiver", "id": 1,
      "onFire": [{"target": 1, "method": "Nope"}]}]})");
  std::vector<std::string> errors;
  // The missing method is reported while the objects are made, before anything raises the event.
  Instantiate(*engine, *engine->assets().Load<Template>("bad.json"), {}, {}, nullptr, &errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Receiver has no method \"Nope\""), std::string::npos) << errors[0];
}

// A scene prepared ahead (a loading screen's frames) is read a file a frame: the scene, the
// templates it names and those they name. Its load then builds from those files, unless one has
// changed on disk since (it is read again), and a file that does not parse reports at its load
// exactly as it would have without the preparation.
TEST_F(LoaderTest, FilesReadAheadOfASceneLoadAreTheFilesItLoads) {
  WriteAsset("a.json", R"({"objects": [{"name": "Splash"}]})");
  WriteAsset("b.json", R"({"objects": [{"name": "Road", "template": "t/road.json"},
                                      {"name": "Gate", "template": "t/gate.json"},
                                      {"name": "Cut", "template": "t/cut.json"}]})");
  WriteAsset("t/road.json", R"({"name": "Piece", "children": [{"name": "Inner", "template": "t/stone.json"}]})");
  WriteAsset("t/stone.json", R"({"name": "Stone", "layer": 3})");
  WriteAsset("t/gate.json", R"({"name": "Gate", "layer": 1})");
  // The string is never closed, so this file cannot be parsed.
  WriteAsset("t/cut.json", R"({"name": "Half)");
  engine->SetBuildScenes({"a.json", "b.json"});
  ASSERT_TRUE(engine->LoadSceneNow(0));
  engine->PrepareSceneLoad(1);
  int frames = 0;
  // Each Step reads one file. The limit of 10 keeps the loop from running forever if the reading
  // never finishes.
  for (; frames < 10 && !engine->filesAhead().done(); ++frames) engine->Step(0.01f);
  EXPECT_EQ(frames, 5);  // the scene, road, gate, cut (which does not parse), stone
  // Five files were read but the unparsable one is not held, which leaves four.
  EXPECT_EQ(engine->filesAhead().held(), 4u);
  WriteAsset("t/gate.json", R"({"name": "Gate", "layer": 12})");  // changed since it was read

  engine->LoadScene(1);
  // LoadScene only asks for the load, which happens within this Step; LoadSceneNow above needs no
  // frame.
  engine->Step(0.01f);
  EXPECT_EQ(engine->filesAhead().held(), 0u);  // every file read ahead was taken (or dropped)
  Object* road = engine->FindObjectByName("Road");
  ASSERT_TRUE(road);
  Transform* stone = road->transform().Find("Inner");
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->object().layer(), 3);
  ASSERT_TRUE(engine->FindObjectByName("Gate"));
  EXPECT_EQ(engine->FindObjectByName("Gate")->layer(), 12);
  auto text = [&] {
    std::string all;
    for (const LogLine& l : log->lines()) all += l.text + "\n";
    return all;
  };
  const std::string withAhead = text();
  EXPECT_NE(withAhead.find("t/cut.json"), std::string::npos) << withAhead;

  // The same load unprepared: the same objects and the same report of the cut file.
  MakeEngine();
  // Emptied so that text() returns this run's lines alone. It joins every line, so the two runs
  // match only if preparing adds, drops or reorders nothing in the log.
  log->Clear();
  engine->SetBuildScenes({"a.json", "b.json"});
  ASSERT_TRUE(engine->LoadSceneNow(0));
  engine->LoadScene(1);
  engine->Step(0.01f);
  EXPECT_EQ(text(), withAhead);
}

// A file's time of change is kept as seconds and nanoseconds apart: one set centuries ahead (past
// what nanoseconds since 1970 count in 64 bits) is read ahead and taken like any other.
TEST_F(LoaderTest, AFileReadAheadWhoseTimeIsCenturiesAheadIsTakenByTheLoad) {
  WriteAsset("a.json", R"({"objects": [{"name": "Splash"}]})");
  const std::string far = WriteAsset("b.json", R"({"objects": [{"name": "Far"}]})");
  // Access time and modification time, in that order. 12000000000 seconds is about 380 years after
  // 1970; as nanoseconds it is 1.2e19, more than the 9.22e18 a signed 64-bit count can hold.
  const timespec times[2] = {{12000000000, 0}, {12000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, far.c_str(), times, 0), 0);
  engine->SetBuildScenes({"a.json", "b.json"});
  ASSERT_TRUE(engine->LoadSceneNow(0));
  engine->PrepareSceneLoad(1);
  for (int frames = 0; frames < 10 && !engine->filesAhead().done(); ++frames) engine->Step(0.01f);
  // The loop above also ends when its 10 frames run out, so this makes sure the reading really
  // finished.
  ASSERT_TRUE(engine->filesAhead().done());
  engine->LoadScene(1);
  engine->Step(0.01f);
  EXPECT_TRUE(engine->FindObjectByName("Far"));
  EXPECT_EQ(engine->filesAhead().held(), 0u);
}

}  // namespace
