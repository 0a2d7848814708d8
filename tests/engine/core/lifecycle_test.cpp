// Object and component lifecycle: hook order, deferred destruction, handles, structural changes
// during walks.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/data/loader.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Where the hooks of Recorder and Module write. It points at the running fixture's vector, and
// while it is null Trace drops its text, so the hooks can run without a fixture.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Writes each hook as label.hook, so one shared trace shows the order across several components.
// The label is read when the hook runs: a label set after AddComponent misses the create and
// enable entries, which then carry the default "r".
class Recorder : public Component {
 public:
  static void Reflect(TypeBuilder<Recorder>& t) { t.Field("label", &Recorder::label); }
  std::string label = "r";
  void OnCreate() override { Trace(label + ".create"); }
  void OnEnable() override { Trace(label + ".enable"); }
  void OnDisable() override { Trace(label + ".disable"); }
  void OnFirstFrame() override { Trace(label + ".first"); }
  void OnFrame() override { Trace(label + ".frame"); }
  void OnPhysicsStep() override { Trace(label + ".physics"); }
  void OnAfterFrame() override { Trace(label + ".after"); }
  void OnDestroy() override { Trace(label + ".destroy"); }
};

// Marks the engine's own phases in the same trace, which shows where component hooks fall between
// input, physics, update and render.
class Module : public EngineModule {
 public:
  void PollInput() override { Trace("input"); }
  void PhysicsStep(float) override { Trace("world"); }
  void Update() override { Trace("tweens"); }
  void Render() override { Trace("render"); }
};

class LifecycleTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Registry::Get().Register<Recorder>("Recorder");
    g_trace = &trace;
  }
  void TearDown() override {
    // The base teardown comes first, so a hook that runs during it still finds a live vector. The
    // pointer is cleared before the fixture and its vector go away.
    EngineTest::TearDown();
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
};

TEST_F(LifecycleTest, SceneLoadRunsAllCreationHooksBeforeFirstFrameAndKeepsFrameOrder) {
  WriteAsset("s.json", R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]})");
  engine->AddModule(std::make_unique<Module>());
  ASSERT_TRUE(engine->LoadSceneFileNow("s.json"));
  // Create and enable run as a pair for each object, inside the load itself. No first-frame hook
  // has run yet, as that waits for a Step.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
  trace.clear();
  engine->Step(0.02f);  // exactly one physics step
  // The physics step comes before the first-frame hooks, so the world steps here without a.physics
  // or b.physics. Components get their physics hook from the next step on, once their first frame
  // has run.
  std::vector<std::string> expected = {"input", "world", "a.first", "b.first", "a.frame",
                                       "b.frame", "tweens", "a.after", "b.after", "render"};
  EXPECT_EQ(trace, expected);
  trace.clear();
  engine->Step(0.02f);
  expected = {"input", "a.physics", "b.physics", "world", "a.frame", "b.frame", "tweens", "a.after", "b.after", "render"};
  EXPECT_EQ(trace, expected);
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndHandlesThenReadAbsent) {
  Object& o = engine->CreateObject("Doomed");
  auto* r = o.AddComponent<Recorder>();
  EXPECT_EQ(trace, (std::vector<std::string>{"r.create", "r.enable"}));  // inside the add
  Ref<Object> ref(&o);
  Ref<Recorder> cref(r);
  // Gets the first frame over with, so that the clear below leaves only what follows the Destroy
  // call.
  engine->Step(0.01f);
  trace.clear();
  engine->Destroy(&o);
  EXPECT_TRUE(ref);  // still alive this frame
  EXPECT_TRUE(o.destroyRequested());
  engine->Step(0.01f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  // Only the last entry is checked: the destroy hook comes after whatever else the component ran
  // in its final frame.
  EXPECT_EQ(trace.back(), "r.destroy");
}

TEST_F(LifecycleTest, TimedDestroyWaitsScaledSeconds) {
  Object& o = engine->CreateObject("Later");
  Ref<Object> ref(&o);
  engine->Destroy(&o, 0.5f);
  // 29 frames of 1/60 s make about 0.483 s, short of the 0.5 s delay. Two more make about 0.517 s,
  // so the check doesn't hang on rounding at exactly 30 frames.
  Frames(29, 1.f / 60);
  EXPECT_TRUE(ref);
  Frames(2, 1.f / 60);
  EXPECT_FALSE(ref);
}

// A handle must tell the object it was made for from a later one in the same place. The checks
// hold whether or not the slot is in fact reused.
TEST_F(LifecycleTest, RecycledSlotNeverAnswersToOldHandle) {
  Ref<Object> old;
  {
    Object& o = engine->CreateObject("A");
    old = &o;
    engine->DestroyImmediate(&o);
  }
  Object& fresh = engine->CreateObject("B");  // likely reuses the slot
  EXPECT_FALSE(old);
  EXPECT_EQ(Ref<Object>(&fresh).get(), &fresh);
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationUntilActivated) {
  Object& o = engine->CreateObject("Off");
  // Has to come before AddComponent: on an active object the add itself would run create and
  // enable. Here both wait for SetActive(true).
  o.SetActive(false);
  o.AddComponent<Recorder>();
  EXPECT_TRUE(trace.empty());
  o.SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"r.create", "r.enable"}));
  o.SetActive(false);
  EXPECT_EQ(trace.back(), "r.disable");
}

// Components that destroy, add and re-parent while the engine walks its lists.
class Mutator : public Component {
 public:
  static void Reflect(TypeBuilder<Mutator>&) {}
  Ref<Object> victim;
  int frames = 0;
  // Changes the hierarchy in three ways in the middle of the frame walk. The victim is destroyed
  // once, since its handle reads as absent from then on. Each frame then moves this object under a
  // newly spawned one, so its place in the tree changes while the walk is under way.
  void OnFrame() override {
    ++frames;
    if (Object* v = victim.get()) engine().DestroyImmediate(v);
    Object& spawned = engine().CreateObject("Spawned");
    spawned.AddComponent<Recorder>()->label = "s" + std::to_string(frames);
    transform().SetParent(&spawned.transform());
  }
};

TEST_F(LifecycleTest, StructuralChangesDuringWalksAreSafe) {
  Registry::Get().Register<Mutator>("Mutator");
  Object& a = engine->CreateObject("A");
  auto* m = a.AddComponent<Mutator>();
  Object& b = engine->CreateObject("B");
  b.AddComponent<Recorder>()->label = "b";
  m->victim = &b;
  Frames(3);
  // One call per frame: being moved to a new parent during the walk neither skips the mutator nor
  // runs it twice.
  EXPECT_EQ(m->frames, 3);
  // The component spawned in frame 1 has its first frame in frame 2, never frame 1.
  auto first = std::find(trace.begin(), trace.end(), "s1.first");
  auto frame1 = std::find(trace.begin(), trace.end(), "s1.frame");
  ASSERT_NE(first, trace.end());
  EXPECT_LT(first, frame1);
  // A comes before B in the walk, so b is destroyed in frame 1 ahead of its own turn and never
  // gets a frame.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "b.frame"), 0);
}

TEST_F(LifecycleTest, FindFirstAndFindAllFollowHierarchyOrder) {
  Object& a = engine->CreateObject("A");
  a.AddComponent<Recorder>()->label = "a";
  Object& child = engine->CreateObject("Child", &a.transform());
  child.AddComponent<Recorder>()->label = "child";
  Object& off = engine->CreateObject("Off");
  off.AddComponent<Recorder>()->label = "off";
  off.SetActive(false);
  EXPECT_EQ(engine->FindFirst<Recorder>()->label, "a");
  // Without the argument only components on active objects count, here a and child. Passing true
  // adds the one on Off.
  EXPECT_EQ(engine->FindAll<Recorder>().size(), 2u);
  auto all = engine->FindAll<Recorder>(true);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1]->label, "child");
  EXPECT_EQ(engine->FindObjectByPath("A/Child"), &child);
}

TEST_F(LifecycleTest, SetParentKeepsWorldPoseOrLocalPose) {
  Object& p = engine->CreateObject("P");
  p.transform().SetPosition({10, 0, 0});
  p.transform().SetLocalScale({2, 2, 2});
  Object& c = engine->CreateObject("C");
  c.transform().SetPosition({1, 2, 3});
  c.transform().SetParent(&p.transform(), true);
  EXPECT_NEAR(c.transform().position().x, 1, 1e-5);
  // The parent sits at x = 10 with scale 2, so keeping world x = 1 needs a local x of (1 - 10) / 2
  // = -4.5.
  EXPECT_NEAR(c.transform().localPosition().x, -4.5, 1e-5);
  Object& d = engine->CreateObject("D");
  d.transform().SetPosition({1, 0, 0});
  d.transform().SetParent(&p.transform(), false);
  // With false the local pose stays (1, 0, 0) and is now read in the parent's space: 10 + 2 * 1 =
  // 12.
  EXPECT_NEAR(d.transform().position().x, 12, 1e-5);
  EXPECT_EQ(d.path(), "P/D");
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneLoads) {
  WriteAsset("a.json", R"({"objects": [{"name": "Keep"}, {"name": "Drop"}]})");
  WriteAsset("b.json", R"({"objects": [{"name": "Other"}]})");
  engine->SetBuildScenes({"a.json", "b.json"});
  // Loads at once, so the objects can be looked up on the next line, unlike LoadScene below, which
  // only asks for the load.
  engine->LoadSceneNow(0);
  Ref<Object> keep = engine->FindObjectByName("Keep");
  Ref<Object> drop = engine->FindObjectByName("Drop");
  // Must be called before the frame that carries out the load, because that load frees the old
  // scene's other objects, as Drop shows.
  engine->KeepAcrossLoads(*keep);
  engine->LoadScene(1);
  EXPECT_TRUE(drop);  // the load waits for the end of the frame
  engine->Step(0.01f);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(drop);
  EXPECT_TRUE(engine->FindObjectByName("Other"));
  EXPECT_EQ(engine->scenes().back()->buildIndex(), 1);
}

// A scene switched to that does not load leaves nothing to run: the run ends as failed, with the
// reason, while a scene that loads with mistakes is played as far as it is valid.
TEST_F(LifecycleTest, ASceneSwitchedToThatDoesNotLoadEndsTheRunAsFailed) {
  WriteAsset("a.json", R"({"objects": [{"name": "Keep"}]})");
  // The text stops inside a string, so it can't be parsed. folder.json below is a directory under
  // a scene's name, and missing.json is never written. flawed.json does parse, and its only
  // mistake is a component type that isn't registered.
  WriteAsset("cut.json", R"({"objects": [{"name": "Half)");
  std::filesystem::create_directories(assets.path() / "folder.json");
  WriteAsset("flawed.json", R"({"objects": [{"name": "Flawed", "components": [{"type": "NoSuchThing"}]}]})");
  struct Case {
    const char* scene;
    bool loads;
  };
  for (const Case& k : {Case{"cut.json", false}, Case{"folder.json", false}, Case{"missing.json", false},
                        Case{"flawed.json", true}}) {
    SCOPED_TRACE(k.scene);
    // A new engine for each case, so the failure and quit request of one don't carry over to the
    // next.
    MakeEngine();
    engine->SetBuildScenes({"a.json", k.scene});
    ASSERT_TRUE(engine->LoadSceneNow(0));
    engine->LoadScene(1);
    engine->Step(0.01f);
    EXPECT_EQ(engine->quitRequested(), !k.loads);
    if (k.loads) {
      EXPECT_TRUE(engine->failure().empty()) << engine->failure();
      EXPECT_TRUE(engine->FindObjectByName("Flawed"));
    } else {
      EXPECT_EQ(engine->failure(), std::string("The game cannot go on: the scene ") + k.scene + " did not load");
      EXPECT_TRUE(log->Contains(engine->failure()));
    }
  }
  MakeEngine();
  engine->SetBuildScenes({"a.json"});
  // The list has one entry, so index 3 has no path to report, and the message gives the index
  // instead.
  engine->LoadScene(3);
  engine->Step(0.01f);
  EXPECT_EQ(engine->failure(), "The game cannot go on: the scene with build index 3 did not load");
}

// The browser fetches the bulk of the data while the loading scene shows: a load asked for
// before the files are in waits (the old scene goes on, untouched), and the next frame after
// they are in begins with it, so that frame runs in the new scene as it would have anyway.
TEST_F(LifecycleTest, SceneLoadGateHoldsTheLoadUntilTheFilesAreIn) {
  WriteAsset("a.json", R"({"objects": [{"name": "Splash"}]})");
  WriteAsset("b.json", R"({"objects": [{"name": "Game", "components": [{"type": "Recorder", "label": "g"}]}]})");
  engine->SetBuildScenes({"a.json", "b.json"});
  bool filesIn = false;
  // The gate reads filesIn by reference, so setting the flag later is enough to let the waiting
  // load through, with no second LoadScene call.
  engine->SetSceneLoadGate([&] { return filesIn; });
  engine->LoadSceneNow(0);  // a load at once is the caller's own, never held
  Ref<Object> splash = engine->FindObjectByName("Splash");
  ASSERT_TRUE(splash);
  engine->LoadScene(1);
  engine->Step(0.01f);
  // A held load counts as both waiting and pending: the request is kept, and the step leaves the
  // old scene in place.
  EXPECT_TRUE(engine->sceneLoadWaiting());
  EXPECT_TRUE(engine->sceneLoadPending());
  EXPECT_TRUE(splash);
  EXPECT_FALSE(engine->FindObjectByName("Game"));

  filesIn = true;
  trace.clear();
  engine->Step(0.01f);
  EXPECT_FALSE(engine->sceneLoadWaiting());
  EXPECT_FALSE(splash);
  ASSERT_TRUE(engine->FindObjectByName("Game"));
  EXPECT_EQ(engine->scenes().back()->buildIndex(), 1);
  // The frame after the files came in is the new scene's first.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "g.first"), trace.end());
  // Both hooks come from the single Step above, which shows that the switch happened at its start.
  // A load carried out at the frame's end would have left g without a frame.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "g.frame"), trace.end());
}

}  // namespace
