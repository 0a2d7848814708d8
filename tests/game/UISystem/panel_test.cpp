// The screen base: its state machine, animations, data and hooks.
#include "engine/math/ease.h"
#include "screen_test_support.h"

using namespace eng;
using namespace GameUI;

namespace screen_test {
namespace {

// Checks Open and Close in all four states: whether the callback runs within the call, which state
// follows, which events are raised and whether a sound plays.
TEST_F(ScreenTest, OpenAndCloseInEachStateRunTheirCallbackAtOnceOrAfterTheAnimation) {
  struct Case {
    const char* state;  // brought about before the call
    bool open;          // Open, else Close
    bool callbackAtOnce;
    const char* stateAfter;
    std::vector<std::string> events;  // raised by the call itself
  };
  // Only Open on a closed panel and Close on an open one start anything. The other six calls
  // change no state, raise no event and run their callback at once. Close during Opening, for
  // example, leaves the panel opening and is not queued for later.
  const Case cases[] = {
      {"Closed", true, false, "Opening", {"P.OnBeforeOpen", "P.OnBeforeOpenInternal"}},
      {"Closed", false, true, "Closed", {}},
      {"Opening", true, true, "Opening", {}},
      {"Opening", false, true, "Opening", {}},
      {"Open", true, true, "Open", {}},
      {"Open", false, false, "Closing", {"P.OnBeforeClose", "P.OnBeforeCloseInternal"}},
      {"Closing", true, true, "Closing", {}},
      {"Closing", false, true, "Closing", {}},
  };
  // 8000 samples at 8000 a second last one second, so the opening sound is still playing after the
  // half-second run below.
  auto clip = AudioClip::FromSamples("tick", 1, 8000, std::vector<float>(8000, 0.1f));
  for (const Case& c : cases) {
    MakeEngine();
    SetUp();
    TestPanel& p = Panel("P");
    p.SetSounds(clip, clip);
    UIManager& m = Manager();
    const std::string st = c.state;
    // The state is reached by real calls: Open alone gives Opening, a half-second run takes it to
    // Open, and a Close after that gives Closing.
    if (st != "Closed") p.Open();
    if (st == "Open" || st == "Closing") Run(0.5f);
    if (st == "Closing") p.Close();
    ASSERT_EQ(State(p), st);
    // The setup has raised events of its own; clearing them leaves only those of the call under
    // test.
    trace.clear();
    const int soundsBefore = m.GetAudioSource()->oneShotsPlaying();
    bool called = false;
    if (c.open) p.Open({}, [&] { called = true; });
    else p.Close([&] { called = true; });
    EXPECT_EQ(called, c.callbackAtOnce) << c.state << (c.open ? " Open" : " Close");
    EXPECT_EQ(State(p), c.stateAfter) << c.state << (c.open ? " Open" : " Close");
    EXPECT_EQ(trace, c.events) << c.state << (c.open ? " Open" : " Close");
    // Absorbed calls play no sound; accepted ones play the panel's own clip once.
    EXPECT_EQ(m.GetAudioSource()->oneShotsPlaying() - soundsBefore, c.callbackAtOnce ? 0 : 1);
    Run(0.5f);
    // After the animation time every callback has run, those of the accepted calls included.
    EXPECT_TRUE(called);
  }
}

// Every step writes to one shared trace, so the list at the end fixes the order between events,
// hooks, callbacks and the manager's state.
TEST_F(ScreenTest, TheOrderOfNotificationsOnOpenAndClose) {
  TestPanel& p = Panel("P", {.modal = true});
  UIManager& m = Manager();
  p.OnAfterOpen.Subscribe([&](UIPanel*) {
    trace.push_back(std::string("registered=") + (m.OpenPanels().empty() ? "no" : "yes"));
  });
  p.Open({}, [&] { trace.push_back("callback"); });
  // Read straight after Open returns: the background is shown together with the panel, not after
  // its show ends.
  trace.push_back(std::string("background=") + (m.ModalBackground()->object().activeSelf() ? "on" : "off"));
  Run(0.5f);
  p.OnAfterClose.Subscribe([&](UIPanel* q) {
    trace.push_back(std::string("active=") + (q->object().activeSelf() ? "yes" : "no"));
  });
  p.Close([&] { trace.push_back(std::string("callback, open list ") + (m.OpenPanels().empty() ? "empty" : "not empty")); });
  Run(0.5f);
  // The after-open event fires before the panel enters the open list, so a subscriber must not
  // expect to find it there. On close the object is already inactive when the after-close event
  // fires, and the list is empty by the time the callback runs.
  EXPECT_EQ(trace, (std::vector<std::string>{"P.OnBeforeOpen", "P.OnBeforeOpenInternal", "background=on",
                                             "P.OnAfterOpen", "registered=no", "P.OnAfterOpenInternal", "callback",
                                             "P.OnBeforeClose", "P.OnBeforeCloseInternal", "P.OnAfterClose",
                                             "active=no", "P.OnAfterCloseInternal", "callback, open list empty"}));
}

TEST_F(ScreenTest, CloseImmediateDuringAHideEndsItAndTheCloseCallbackNeverRuns) {
  TestPanel& p = Panel("P");
  UIManager& m = Manager();
  p.Open();
  Run(0.5f);
  bool closed = false;
  // This callback belongs to the hide that is about to be cut short, and it must be dropped with
  // it.
  p.Close([&] { closed = true; });
  Run(0.1f);
  trace.clear();
  // The call has to do the rest of the close itself: state, active flag, alpha and the open list
  // are all checked before another frame runs.
  p.CloseImmediate();
  EXPECT_EQ(State(p), "Closed");
  EXPECT_FALSE(p.object().activeSelf());
  EXPECT_EQ(p.canvasGroupAlpha(), 0);
  EXPECT_TRUE(m.OpenPanels().empty());
  Run(0.5f);
  EXPECT_FALSE(closed);
  // The after-close pair appears once. If the old hide were still running, its end would raise the
  // pair a second time.
  EXPECT_EQ(trace, (std::vector<std::string>{"P.OnAfterClose", "P.OnAfterCloseInternal"}));
}

TEST_F(ScreenTest, CloseImmediateDuringAShowClosesThePanelForGood) {
  TestPanel& p = Panel("P");
  UIManager& m = Manager();
  bool opened = false;
  // The flag must stay false through the cut and the long wait, since this open never finishes.
  p.Open({}, [&] { opened = true; });
  Run(0.1f);
  p.CloseImmediate();
  EXPECT_EQ(State(p), "Closed");
  EXPECT_FALSE(p.object().activeSelf());
  Run(1);
  // The show animation it cut short never completes: the panel does not pop back open.
  EXPECT_EQ(State(p), "Closed");
  EXPECT_FALSE(p.object().activeSelf());
  EXPECT_TRUE(m.OpenPanels().empty());
  EXPECT_FALSE(opened);
  // The trace has not been cleared since the start, so this covers the whole life of the
  // interrupted show.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "P.OnAfterOpen"), 0);
  // It opens normally afterwards.
  p.Open({}, [&] { opened = true; });
  Run(0.5f);
  EXPECT_TRUE(opened);
  EXPECT_EQ(State(p), "Open");
}

// There is no Run anywhere in this test: state, callback, alpha and open list must all be settled
// when Open or Close returns.
TEST_F(ScreenTest, WithoutAnimationEverythingHappensBeforeOpenReturns) {
  TestPanel& p = Panel("P", {.open = UIAnimationType::None, .close = UIAnimationType::None});
  UIManager& m = Manager();
  bool called = false;
  p.Open({}, [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(State(p), "Open");
  EXPECT_EQ(OpenNames(m), std::vector<std::string>{"P"});
  EXPECT_EQ(p.canvasGroupAlpha(), 1);
  called = false;
  p.Close([&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(State(p), "Closed");
  EXPECT_FALSE(p.object().activeSelf());
}

TEST_F(ScreenTest, TheDefaultFadeRunsToTheRestingAlphaWithOutBackAndBackWithInQuad) {
  // The panel is put together by hand so that its opacity group already holds 0.8 when the panel
  // component is added; otherwise the fade would not have this resting value to aim for.
  Object& o = engine->CreateObject("P");
  o.AddComponent<UiRect>()->Stretch();
  o.AddComponent<UiOpacityGroup>()->alpha = 0.8f;  // the resting alpha the panel records
  auto& p = *o.AddComponent<TestPanel>();
  Manager();
  p.Open();
  // The alpha drops to 0 within the call, so the panel does not flash at its resting alpha before
  // the fade.
  EXPECT_EQ(p.canvasGroupAlpha(), 0);
  Run(0.15f);
  // 0.15 seconds is half of the 0.3-second show. OutBack has passed 1 by then, so the alpha goes
  // above 0.8 before it settles there.
  EXPECT_NEAR(p.canvasGroupAlpha(), 0.8f * Evaluate(Ease::OutBack, 0.5f), 1e-4);
  Run(0.15f);
  EXPECT_EQ(p.canvasGroupAlpha(), 0.8f);
  EXPECT_EQ(State(p), "Open");
  p.Close();
  Run(0.15f);
  // InQuad at half time is 0.25, so the alpha is 0.8 * 0.75 = 0.6.
  EXPECT_NEAR(p.canvasGroupAlpha(), 0.8f * (1 - Evaluate(Ease::InQuad, 0.5f)), 1e-4);
  Run(0.15f);
  EXPECT_EQ(State(p), "Closed");
}

TEST_F(ScreenTest, ScaleAndSlideShowsReachTheirAlphaEarlyAndMoveOnToTheEnd) {
  ui->SetScreenSize({1080, 1920});  // canvas units are two pixels each
  TestPanel& scale = Panel("Scale", {.open = UIAnimationType::Scale, .id = "Scale"});
  TestPanel& slide = Panel("Slide", {.open = UIAnimationType::SlideLeft, .close = UIAnimationType::SlideUp, .id = "Slide"});
  Manager();
  // With a duration of one second, the times run below are also the fractions of the animation.
  scale.SetDurations(1, 1);
  slide.SetDurations(1, 1);
  scale.Open();
  slide.Open();
  // No frame has run since Open, so the layout is updated by hand before the screen box is read.
  ui->Layout();
  // SlideLeft enters from the right: one whole screen width away.
  EXPECT_EQ(slide.rect()->screenBox().min.x, 1080);
  Run(0.5f);
  EXPECT_EQ(slide.canvasGroupAlpha(), 1);
  EXPECT_NE(slide.rect()->anchoredPosition.x, 0);  // still moving (OutBack overshoots)
  // The two kinds fade at different speeds: at half time the slide has its full alpha and the
  // scale does not. At 0.7 the scale has it too, while its size is still changing.
  EXPECT_LT(scale.canvasGroupAlpha(), 1);
  Run(0.2f);
  EXPECT_EQ(scale.canvasGroupAlpha(), 1);
  EXPECT_NE(scale.rect()->localScale(), glm::vec3(1));
  Run(0.3f);
  // Scale and position must land exactly on their resting values, not just close to them.
  EXPECT_EQ(scale.rect()->localScale(), glm::vec3(1));
  EXPECT_EQ(slide.rect()->anchoredPosition, glm::vec2(0));
  // SlideUp leaves upwards, a screen height.
  slide.Close();
  // Stopping just short of the end keeps the panel in its hide, with nearly the full height of
  // 1920 pixels covered.
  Run(0.99f);
  ui->Layout();
  EXPECT_GT(slide.rect()->screenBox().min.y, 1800);
  Run(0.05f);
  EXPECT_EQ(State(slide), "Closed");
}

TEST_F(ScreenTest, TypedPanelsTakeTheirRecordAfterTheRefreshAndBeforeShowing) {
  NotePanel& note = Panel<NotePanel>("Note");
  TestPanel& plain = Panel("Plain", {.id = "Plain"});
  Manager();
  // The note panel reports its hooks only once it has been given the trace, so this comes before
  // the first Open.
  note.trace = &trace;
  note.Open(std::any(Note{"first"}));
  note.Open(std::any(Note{"second"}));  // still opening: refused, the first record stays
  // The record arrives after the before-open hook and while the object is still inactive, so a
  // panel can fill its content before it is seen.
  EXPECT_EQ(trace, (std::vector<std::string>{"OnBeforeOpenInternal", "OnDataSet(first) inactive"}));
  ASSERT_TRUE(note.current());
  EXPECT_EQ(note.current()->text, "first");
  Run(0.5f);
  note.Close();
  Run(0.5f);
  trace.clear();
  // A value of the wrong type does not stop the open. The data hook is skipped and the record from
  // the earlier open stays current.
  note.Open(std::any(42));  // not a Note: opens, data ignored
  EXPECT_EQ(trace, std::vector<std::string>{"OnBeforeOpenInternal"});
  EXPECT_EQ(note.current()->text, "first");
  // A panel without a data type accepts a record and opens as usual.
  plain.Open(std::any(Note{"x"}));
  Run(0.5f);
  EXPECT_EQ(State(plain), "Open");
}

TEST_F(ScreenTest, APanelInactiveInItsSceneOpensOnItsFirstOpen) {
  WriteAsset("scenes/ui.json", R"({"name": "UI", "objects": [
    {"id": 1, "name": "UI", "components": [{"type": "UiCanvas"}, {"type": "UIManager"}]},
    {"id": 2, "name": "Hidden", "active": false, "components": [{"type": "UiRect"}, {"type": "TestPanel"}]}]})");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/ui.json"), nullptr);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  UIManager* m = UIManager::Instance();
  // The lookup must find the panel although its object was never active, so registration cannot
  // depend on the object being active.
  auto* p = m->GetPanel<TestPanel>();
  ASSERT_NE(p, nullptr);
  // The panel is a root object in the scene file; the manager has moved it into its container.
  EXPECT_EQ(p->object().parent(), m->PanelContainer());
  bool opened = false;
  p->Open({}, [&] { opened = true; });
  EXPECT_TRUE(p->object().activeSelf());
  Run(0.5f);
  EXPECT_TRUE(opened);
  EXPECT_EQ(State(*p), "Open");
  // The panel's own flag is not enough: its parents must be active too for it to be shown.
  EXPECT_TRUE(p->object().activeInHierarchy());
}

TEST_F(ScreenTest, APanelDestroyedWhileAnimatingRunsNoCompletion) {
  TestPanel& p = Panel("P");
  UIManager& m = Manager();
  bool called = false;
  // The callback is still pending when the panel is destroyed, with part of the show left to run.
  p.Open({}, [&] { called = true; });
  Run(0.1f);
  engine->Destroy(&p.object());
  // This runs past the point where the show would have ended, so an animation still holding the
  // destroyed panel would call the callback or log an error.
  Run(0.5f);
  EXPECT_FALSE(called);
  EXPECT_TRUE(m.OpenPanels().empty());
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(ScreenTest, PanelsFallBackToTheSettingsSoundsAndStaySilentWithoutThem) {
  // The settings asset exists but names no sounds, so the manager has settings and still nothing
  // to play.
  WriteAsset("ui/UISettings.json", R"({"type": "UISettings"})");
  WriteAsset("scenes/ui.json", R"({"name": "UI", "objects": [
    {"id": 1, "name": "UI", "components": [{"type": "UiCanvas"},
                                           {"type": "UIManager", "settings": "ui/UISettings.json"}]},
    {"id": 2, "name": "P", "components": [{"type": "UiRect"}, {"type": "TestPanel"}]}]})");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/ui.json"), nullptr);
  UIManager* m = UIManager::Instance();
  auto* p = m->GetPanel<TestPanel>();
  ASSERT_NE(m->Settings(), nullptr);
  p->Open();  // no clip anywhere: silent
  EXPECT_EQ(m->GetAudioSource()->oneShotsPlaying(), 0);
  Run(0.5f);
  // The settings asset is shared: a clip set on it now is what the manager reads.
  auto clip = AudioClip::FromSamples("close", 1, 8000, std::vector<float>(8000, 0.1f));
  // Loading the same path again returns the object the manager holds, so the change takes effect
  // without a reload.
  engine->assets().Load<UISettings>("ui/UISettings.json")->defaultCloseSound = clip;
  p->Close();
  EXPECT_EQ(m->GetAudioSource()->oneShotsPlaying(), 1);
  Run(1.5f);  // the clip has ended
  EXPECT_EQ(m->GetAudioSource()->oneShotsPlaying(), 0);
  // The fallback is removed again, so the one sound counted at the end can only be the panel's
  // own.
  engine->assets().Load<UISettings>("ui/UISettings.json")->defaultCloseSound = nullptr;
  p->SetSounds(nullptr, AudioClip::FromSamples("own", 1, 8000, std::vector<float>(8000, 0.1f)));
  p->Open();
  // The panel must finish opening first: a Close during the show is absorbed and would play
  // nothing.
  Run(0.5f);
  p->Close();
  EXPECT_EQ(m->GetAudioSource()->oneShotsPlaying(), 1);  // the panel's own clip
}

}  // namespace
}  // namespace screen_test
