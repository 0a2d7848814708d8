// Keys, axes, pointers and their delivery to handlers.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Records the pointer events it receives as "name.down#id" etc.
class Recorder : public Component, public PointerHandler {
 public:
  std::vector<std::string>* trace = nullptr;
  void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Add("click", e); }

 private:
  // The number after # is 0 for the mouse and counts from 1 for touches in the traces below.
  void Add(const char* what, const PointerEvent& e) {
    if (trace) trace->push_back(object().name() + "." + what + "#" + std::to_string(e.pointerId));
  }
};

// Screen left of x = 100 is object A, right of it object B.
class SplitRouter : public PointerRouter {
 public:
  Object* a = nullptr;
  Object* b = nullptr;
  // x = 100 itself belongs to b, y is ignored, and an unset side returns null, meaning nothing was
  // hit.
  Object* HitTest(glm::vec2 p) override { return p.x < 100 ? a : b; }
};

class InputTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input = &engine->AddModule(std::make_unique<Input>(*engine));
  }
  // Runs one frame in which the pump feeds `events` (key, down) to the module.
  void FrameWith(std::vector<std::pair<Key, bool>> events) {
    // The list is captured by value, so the pump holds its own copy. It runs inside Step, which
    // makes the keys part of that frame.
    input->SetEventPump([&, events] {
      for (auto& [k, d] : events) input->KeyEvent(k, d);
    });
    engine->Step(1.f / 60.f);
    // Without this, a later Step would feed the same events again.
    input->SetEventPump({});
  }
  Object& Handled(const std::string& name, Transform* parent = nullptr) {
    Object& o = engine->CreateObject(name, parent);
    o.AddComponent<Recorder>()->trace = &trace;
    return o;
  }
  Input* input = nullptr;
  std::vector<std::string> trace;
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndATapWithinAFrameIsNotLost) {
  struct Case {
    std::vector<std::pair<Key, bool>> events;
    bool held, pressed, released;
  };
  // Frames played in sequence on Space.
  const Case frames[] = {
      {{{Key::Space, true}}, true, true, false},                       // goes down
      {{}, true, false, false},                                        // stays down
      {{{Key::Space, true}}, true, false, false},                      // repeat of a held key
      {{{Key::Space, false}}, false, false, true},                     // goes up
      {{}, false, false, false},                                       // stays up
      {{{Key::Space, true}, {Key::Space, false}}, false, true, true},  // tap inside one frame
      {{}, false, false, false},
  };
  int i = 0;
  // Key state carries over from one frame to the next, so the order of the rows matters. In the
  // tap row the key ends up, so held is false, yet both edges are reported.
  for (const Case& c : frames) {
    FrameWith(c.events);
    EXPECT_EQ(input->Held(Key::Space), c.held) << "frame " << i;
    EXPECT_EQ(input->Pressed(Key::Space), c.pressed) << "frame " << i;
    EXPECT_EQ(input->Released(Key::Space), c.released) << "frame " << i;
    EXPECT_FALSE(input->Held(Key::Up)) << "frame " << i;
    ++i;
  }
}

TEST_F(InputTest, RawAxesFromArrowsAndLettersCancelWhenOpposed) {
  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  };
  // Opposite keys add 1 and -1 to an axis: with W, S and Right held, vertical is 1 - 1 = 0 and
  // horizontal is 1. Arrows and letters can be mixed, and keys without an axis add nothing.
  const Case cases[] = {
      {{}, 0, 0},
      {{Key::Right}, 1, 0},
      {{Key::Left}, -1, 0},
      {{Key::Left, Key::Right}, 0, 0},
      {{Key::A, Key::Up}, -1, 1},
      {{Key::D, Key::Down}, 1, -1},
      {{Key::W, Key::S, Key::Right}, 1, 0},
      {{Key::LeftShift, Key::Space}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<Key, bool>> ev;
    for (Key k : c.held) ev.push_back({k, true});
    FrameWith(ev);
    EXPECT_EQ(input->AxisRaw("Horizontal"), c.horizontal);
    EXPECT_EQ(input->AxisRaw("Vertical"), c.vertical);
    // Lets go of the same keys, so the next row starts with nothing held.
    ev.clear();
    for (Key k : c.held) ev.push_back({k, false});
    FrameWith(ev);
  }
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsReportedOnce) {
  EXPECT_EQ(input->AxisRaw("Mouse X"), 0);
  EXPECT_EQ(input->AxisRaw("Mouse X"), 0);
  // Two reads, one error: the name is reported the first time only.
  EXPECT_EQ(log->Count(LogLevel::Error), 1);
  EXPECT_TRUE(log->Contains("Mouse X"));
}

TEST_F(InputTest, StaticShorthandsReadTheCurrentEngine) {
  FrameWith({{Key::Up, true}});
  EXPECT_TRUE(Input::GetKey(Key::Up));
  EXPECT_TRUE(Input::GetKeyDown(Key::Up));
  EXPECT_FALSE(Input::GetKeyUp(Key::Up));
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
  // Destroys the module along with the engine, so input dangles from here on. The static call must
  // cope with there being no engine and answer false.
  engine.reset();
  EXPECT_FALSE(Input::GetKey(Key::Up));
}

TEST(KeyNames, RoundTripAndIgnoreCase) {
  for (int i = 1; i < kKeyCount; ++i)
    EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(i))), static_cast<Key>(i));
  EXPECT_EQ(KeyFromName("space"), Key::Space);
  EXPECT_EQ(KeyFromName("LEFTSHIFT"), Key::LeftShift);
  // Back is read as Escape; a name that matches nothing, even by one extra letter, gives None.
  EXPECT_EQ(KeyFromName("Back"), Key::Escape);
  EXPECT_EQ(KeyFromName(""), Key::None);
  EXPECT_EQ(KeyFromName("Upp"), Key::None);
  EXPECT_EQ(KeyName(static_cast<Key>(250)), "None");
}

TEST_F(InputTest, ReleaseGoesToThePressTargetAndClickOnlyWhenReleasedOverIt) {
  Object& a = Handled("A");
  Object& b = Handled("B");
  // Only the address is handed over, so the router must outlive the pointer calls below.
  SplitRouter router;
  router.a = &a;
  router.b = &b;
  input->SetPointerRouter(&router);
  // Pressed on A, released over B: A gets the release, nobody the click.
  input->PointerDown(kMousePointer, {10, 10});
  input->PointerUp(kMousePointer, {150, 10});
  // Pressed on A, wandered over B and back, released over A: a click.
  input->PointerDown(kMousePointer, {10, 10});
  input->PointerMove(kMousePointer, {150, 10});
  input->PointerUp(kMousePointer, {20, 10});
  // The callbacks arrived without a Step, so pointer calls deliver at once. The second press
  // counts as a click although the pointer left A in between, since what matters is the object
  // under the release, here at x = 20.
  EXPECT_EQ(trace, (std::vector<std::string>{"A.down#0", "A.up#0", "A.down#0", "A.up#0", "A.click#0"}));
}

TEST_F(InputTest, SeveralFingersAreHeldAtOnceAndEachReleaseFindsItsOwnTarget) {
  Object& a = Handled("Forward");
  Object& b = Handled("Jump");
  SplitRouter router;
  router.a = &a;
  router.b = &b;
  input->SetPointerRouter(&router);
  input->PointerDown(kFirstTouchPointer, {10, 10});       // hold forward
  input->PointerDown(kFirstTouchPointer + 1, {150, 10});  // tap jump
  input->PointerUp(kFirstTouchPointer + 1, {150, 10});
  ASSERT_NE(input->FindPointer(kFirstTouchPointer), nullptr);
  EXPECT_TRUE(input->FindPointer(kFirstTouchPointer)->held);
  // Released slightly off the press point, which is still a click because the same object is hit.
  input->PointerUp(kFirstTouchPointer, {12, 10});
  EXPECT_EQ(trace, (std::vector<std::string>{"Forward.down#1", "Jump.down#2", "Jump.up#2", "Jump.click#2",
                                             "Forward.up#1", "Forward.click#1"}));
  Frames(1);
  EXPECT_TRUE(input->pointers().empty());  // released pointers are gone a frame later
}

TEST_F(InputTest, PressOnAChildWithoutHandlersBubblesToTheNearestHandler) {
  Object& button = Handled("Button");
  Object& label = engine->CreateObject("Label", &button.transform());
  Object& inert = engine->CreateObject("Inert");
  SplitRouter router;
  router.a = &label;
  router.b = &inert;
  input->SetPointerRouter(&router);
  // The hit object is the label, which has no recorder, so the press climbs to its parent, Button.
  // The release at the same spot climbs the same way and so makes a click.
  input->PointerDown(kMousePointer, {10, 10});
  input->PointerUp(kMousePointer, {10, 10});
  input->PointerDown(kMousePointer, {150, 10});  // nothing handles it
  // The pointer is still tracked but has no target, so its release has nobody to go to.
  EXPECT_EQ(input->FindPointer(kMousePointer)->pressTarget.get(), nullptr);
  input->PointerUp(kMousePointer, {150, 10});
  EXPECT_EQ(trace, (std::vector<std::string>{"Button.down#0", "Button.up#0", "Button.click#0"}));
}

TEST_F(InputTest, DisabledHandlersGetNoPressButAPressedOneStillGetsItsRelease) {
  Object& a = Handled("A");
  SplitRouter router;
  router.a = router.b = &a;
  input->SetPointerRouter(&router);
  a.GetComponent<Recorder>()->SetEnabled(false);
  input->PointerDown(kMousePointer, {10, 10});
  input->PointerUp(kMousePointer, {10, 10});
  EXPECT_TRUE(trace.empty());
  a.GetComponent<Recorder>()->SetEnabled(true);
  input->PointerDown(kMousePointer, {10, 10});
  a.GetComponent<Recorder>()->SetEnabled(false);
  input->PointerUp(kMousePointer, {10, 10});
  // The target is fixed at the press: disabling it later does not stop the release, but does stop
  // the click.
  EXPECT_EQ(trace, (std::vector<std::string>{"A.down#0", "A.up#0"}));
}

TEST_F(InputTest, ATargetDestroyedWhilePressedIsSkippedOnRelease) {
  Object& a = Handled("A");
  SplitRouter router;
  router.a = router.b = &a;
  input->SetPointerRouter(&router);
  input->PointerDown(kMousePointer, {10, 10});
  engine->DestroyImmediate(&a);
  // The object is gone, so the router must not hand out its old address.
  router.a = router.b = nullptr;
  // The pointer was pressed on A and has to notice that A no longer exists; neither up nor click
  // may follow.
  input->PointerUp(kMousePointer, {10, 10});
  EXPECT_EQ(trace, (std::vector<std::string>{"A.down#0"}));
}

}  // namespace
