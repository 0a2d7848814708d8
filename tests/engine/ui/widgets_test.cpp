// Buttons, toggles, sliders, pointer relays and their events; widgets from scene files.
#include <cmath>

#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_toggle.h"
#include "ui_test_support.h"

using namespace eng;

namespace ui_test {
namespace {

// A component with registered methods, for calls bound in scene files.
class CallLog : public Component {
 public:
  // These names are what a scene file's "method" entry is matched against, so renaming one here
  // breaks the JSON in the tests below.
  static void Reflect(TypeBuilder<CallLog>& t) {
    t.Method("Ping", &CallLog::Ping);
    t.Method("Flag", &CallLog::Flag);
    t.Method("Level", &CallLog::Level);
    t.Method("Say", &CallLog::Say);
  }
  void Ping() { calls.push_back("Ping"); }
  void Flag(bool b) { calls.push_back(b ? "Flag(true)" : "Flag(false)"); }
  // Logs the level as whole hundredths, so 0.5 becomes "Level(50)" and the text doesn't depend on
  // how a float is printed.
  void Level(float f) { calls.push_back("Level(" + std::to_string(static_cast<int>(std::lround(f * 100))) + ")"); }
  void Say(const std::string& s) { calls.push_back("Say(" + s + ")"); }
  std::vector<std::string> calls;
};

class WidgetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // SetUp runs before each test but this static outlives them all, so the type is registered
    // only once per process.
    static bool registered = false;
    if (!registered) Registry::Get().Register<CallLog>("UiTestCallLog");
    registered = true;
  }
  // Records pointer phases of an object as "Name.phase".
  void Trace(Object& o) {
    // Reuses a relay that is already on the object, so tracing it again adds callbacks to the same
    // component.
    auto* relay = o.GetComponent<UiPointerRelay>();
    if (!relay) relay = o.AddComponent<UiPointerRelay>();
    // The callbacks run long after Trace has returned, so they capture a copy of the name and not
    // a reference to it.
    std::string n = o.name();
    relay->Add(UiPointerPhase::PointerDown, [this, n](const PointerEvent&) { trace.push_back(n + ".down"); });
    relay->Add(UiPointerPhase::PointerUp, [this, n](const PointerEvent&) { trace.push_back(n + ".up"); });
    relay->Add(UiPointerPhase::Click, [this, n](const PointerEvent&) { trace.push_back(n + ".click"); });
  }
  std::vector<std::string> trace;
};

// Follows a press through three releases: a drag off the widget with the mouse, the same with a
// finger, and a second finger that stays where it pressed. Only the last one may count as a click.
TEST_F(WidgetTest, TheReleaseGoesToTheWidgetThatGotThePress) {
  Object& canvas = Canvas("Canvas");
  UiButton& left = Button("Left", canvas, {0, 0}, {100, 100});
  UiButton& right = Button("Right", canvas, {100, 0}, {100, 100});
  Trace(left.object());
  Trace(right.object());
  int clicks = 0;
  left.onClick.AddListener([&] { ++clicks; });
  // Left adds 1 and Right adds 100, so the total alone tells which button was clicked and how
  // often.
  right.onClick.AddListener([&] { clicks += 100; });

  // Left covers x from 0 to 100 and Right from 100 to 200, so x = 50 presses Left and x = 150 lies
  // over Right.
  input->PointerDown(kMousePointer, {50, 50});
  EXPECT_TRUE(left.isPressed());
  input->PointerMove(kMousePointer, {150, 50});
  input->PointerUp(kMousePointer, {150, 50});  // released over Right
  EXPECT_FALSE(left.isPressed());
  EXPECT_EQ(clicks, 0);
  // Two fingers: each release finds its own press, wherever it ends.
  input->PointerDown(kFirstTouchPointer, {50, 50});
  // The second finger has its own pointer id, and both presses are held at the same time. If
  // presses were not kept per pointer, this one would replace the first.
  input->PointerDown(kFirstTouchPointer + 1, {150, 50});
  input->PointerUp(kFirstTouchPointer, {150, 50});
  input->PointerUp(kFirstTouchPointer + 1, {150, 50});
  // Exactly 100 means one click on Right and none on Left: the mouse and the first finger were
  // both released away from Left.
  EXPECT_EQ(clicks, 100);
  // The release is reported to the pressed widget even when the pointer has left it, and on a real
  // click the up phase comes before the click phase.
  EXPECT_EQ(trace, (std::vector<std::string>{"Left.down", "Left.up", "Left.down", "Right.down", "Left.up", "Right.up",
                                             "Right.click"}));
}

TEST_F(WidgetTest, RemoveAllListenersKeepsTheListenersBoundInTheScene) {
  // The two calls name their target in different ways: 5 is the id of the log component itself, 3
  // is the id of the object that holds it. Both have to lead to the same CallLog.
  WriteAsset("scenes/ui.json", R"({"name": "UI", "objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "UiCanvas"}, {"type": "UiRect"}], "children": [
      {"id": 2, "name": "Button", "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeOffset": [100, 100]},
        {"type": "UiImage"},
        {"type": "UiButton", "onClick": [{"target": 5, "method": "Ping"},
                                         {"target": 3, "method": "Say", "argument": "hi"}]}]}]},
    {"id": 3, "name": "Log", "components": [{"type": "UiTestCallLog", "id": 5}]}]})");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/ui.json"), nullptr);
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
  auto* button = engine->FindObjectByPath("Canvas/Button")->GetComponent<UiButton>();
  auto* calls = engine->FindObjectByName("Log")->GetComponent<CallLog>();
  // This listener is added from code, after the scene's own calls were bound. The expected order
  // below puts it last.
  button->onClick.AddListener([&] { calls->calls.push_back("code"); });
  auto click = [&] {
    input->PointerDown(kMousePointer, {10, 10});
    input->PointerUp(kMousePointer, {10, 10});
  };
  click();
  EXPECT_EQ(calls->calls, (std::vector<std::string>{"Ping", "Say(hi)", "code"}));
  // Clears what code has added. The calls from the scene file are kept in a separate list and have
  // to survive.
  button->onClick.RemoveAllListeners();
  calls->calls.clear();
  click();
  EXPECT_EQ(calls->calls, (std::vector<std::string>{"Ping", "Say(hi)"}));
  EXPECT_EQ(button->onClick.persistentCalls().size(), 2u);
  // listenerCount covers only listeners added from code, so it is 0 while the two scene calls
  // remain.
  EXPECT_EQ(button->onClick.listenerCount(), 0u);
}

TEST_F(WidgetTest, OnlyInteractableButtonsReactAndTheirTintShowsTheState) {
  Object& canvas = Canvas("Canvas");
  UiButton& b = Button("B", canvas, {0, 0}, {100, 100});
  // The test runs no frames, so a fade would get no time to advance. With a duration of 0 the
  // target colour is there at the next reading.
  b.fadeDuration = 0;
  auto* img = b.object().GetComponent<UiImage>();
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  // Lays the UI out before each reading and asks for the tint at the engine's unscaled time.
  auto tintNow = [&] {
    ui->Layout();
    return img->TintAt(engine->time().unscaledTime);
  };
  EXPECT_EQ(tintNow(), b.normalColor);
  input->PointerDown(kMousePointer, {10, 10});
  EXPECT_EQ(tintNow(), b.pressedColor);
  input->PointerUp(kMousePointer, {10, 10});
  EXPECT_EQ(tintNow(), b.normalColor);
  EXPECT_EQ(clicks, 1);

  struct Case {
    const char* what;
    std::function<void(bool)> set;
  };
  // Three independent ways to switch the button off. Each must block pointer clicks and scripted
  // clicks alike.
  const Case cases[] = {
      {"own flag", [&](bool on) { b.interactable = on; }},
      {"group above", [&](bool on) { canvas.GetComponent<UiOpacityGroup>()->interactable = on; }},
      {"component disabled", [&](bool on) { b.SetEnabled(on); }},
  };
  // The table above already refers to this group, but its lambda looks the component up only when
  // called, so adding it before the loop is early enough.
  canvas.AddComponent<UiOpacityGroup>();
  for (const Case& c : cases) {
    c.set(false);
    input->PointerDown(kMousePointer, {10, 10});
    input->PointerUp(kMousePointer, {10, 10});
    // Click() reports whether the click took effect. The count stays at the 1 from the first part
    // of the test, which covers both the pointer click and this call.
    EXPECT_FALSE(b.Click()) << c.what;
    EXPECT_EQ(clicks, 1) << c.what;
    // The disabled tint is checked only while the button component is enabled, so the "component
    // disabled" case skips it.
    if (b.enabled()) {
      EXPECT_EQ(tintNow(), b.disabledColor) << c.what;
    }
    // Switches the button back on, so the next case is blocked by its own cause alone.
    c.set(true);
  }
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(clicks, 2);
  // Without a transition the graphic keeps its own colour.
  b.transition = UiTransition::None;
  // The button is not interactable here, so with the colour transition still on the tint would be
  // disabledColor and not white.
  b.interactable = false;
  EXPECT_EQ(tintNow(), (Color{1, 1, 1, 1}));
  // The tint multiplies the image's colour in the draw list.
  b.transition = UiTransition::ColorTint;
  // Halving only the red channel shows the product: the quad's red is 0.5 times the tint's red,
  // while its alpha is the tint's alpha times 1.
  img->color = {0.5f, 1, 1, 1};
  const UiDrawList& dl = ui->BuildDrawList();
  ASSERT_EQ(dl.quads.size(), 1u);
  EXPECT_NEAR(dl.quads[0].color.r, 0.5f * b.disabledColor.r, 1e-6);
  EXPECT_NEAR(dl.quads[0].color.a, b.disabledColor.a, 1e-6);
}

TEST_F(WidgetTest, TogglesAndSlidersReportOnlyRealChanges) {
  Object& canvas = Canvas("Canvas");
  Object& to = Image("Toggle", canvas, {0, 0}, {50, 50});
  auto* toggle = to.AddComponent<UiToggle>();
  Object& check = Image("Check", to, {0, 0}, {50, 50});
  // The toggle enables and disables this image to show its state, which the loop checks after each
  // step.
  toggle->graphic = check.GetComponent<UiImage>();
  std::vector<std::string> events;
  toggle->onValueChanged.AddListener([&](bool v) { events.push_back(v ? "on" : "off"); });
  struct Step {
    std::function<void()> act;
    bool isOn;
  };
  // The toggle starts off, and the steps cover setting the same value, a real change, a silent
  // change and a click. After the silent switch to off, setting off again is no change, so it
  // raises nothing either.
  const Step steps[] = {
      {[&] { toggle->SetIsOn(false); }, false},
      {[&] { toggle->SetIsOn(true); }, true},
      {[&] { toggle->SetIsOn(true); }, true},
      {[&] { toggle->SetIsOnWithoutNotify(false); }, false},
      {[&] { toggle->SetIsOn(false); }, false},
      {[&] {
         input->PointerDown(kMousePointer, {10, 10});
         input->PointerUp(kMousePointer, {10, 10});
       },
       true},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(toggle->isOn(), s.isOn);
    EXPECT_EQ(check.GetComponent<UiImage>()->enabled(), s.isOn);
  }
  // Six steps give two events: the first SetIsOn(true) and the final click. The silent switch to
  // off leaves no "off" in the list.
  EXPECT_EQ(events, (std::vector<std::string>{"on", "on"}));

  Object& so = Image("Slider", canvas, {100, 0}, {200, 20});
  auto* slider = so.AddComponent<UiSlider>();
  // The fill has no size of its own; its width comes from the anchors that the slider moves.
  Object& fill = Rect("Fill", so, {0, 0}, {0, 0});
  slider->fillRect = fill.GetComponent<UiRect>();
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  struct SliderStep {
    float set;
    bool whole;
    float value;
  };
  // Each row starts from the value the row before left behind. 50 is clamped to 10, 11 then
  // changes nothing, NAN is ignored and -3 is clamped to 0. With whole numbers, halves go to the
  // even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const SliderStep sliderSteps[] = {
      {0, false, 0},   {2.5f, false, 2.5f}, {2.5f, false, 2.5f}, {50, false, 10}, {11, false, 10},
      {NAN, false, 10}, {-3, false, 0},     {2.5f, true, 2},     {3.5f, true, 4}, {3.6f, true, 4},
  };
  for (const SliderStep& s : sliderSteps) {
    slider->wholeNumbers = s.whole;
    slider->SetValue(s.set);
    EXPECT_EQ(slider->value(), s.value) << s.set;
  }
  // Ten calls leave five reports. The rows that end on the value already held, such as 3.6
  // rounding to 4 after 3.5 did, are silent.
  EXPECT_EQ(values, (std::vector<float>{2.5f, 10, 0, 2, 4}));
  // The last value is 4 in a range of 0 to 10, so the fill ends at 0.4 of the slider's width.
  EXPECT_FLOAT_EQ(fill.GetComponent<UiRect>()->anchorMax.x, 0.4f);
  // Pressing at three quarters of the slider's length moves it there and reports it once.
  slider->wholeNumbers = false;
  values.clear();
  // The slider starts at x = 100 and is 200 wide, so x = 250 is (250 - 100) / 200 = 0.75 of its
  // length, or 7.5. Whole numbers had to be off for that value to stand.
  input->PointerDown(kMousePointer, {250, 10});
  input->PointerUp(kMousePointer, {250, 10});
  EXPECT_EQ(values, (std::vector<float>{7.5f}));
  // Ranges that make no sense still give a value inside whatever range is left.
  for (auto [lo, hi] : {std::pair{-INFINITY, -5.f}, std::pair{NAN, NAN}, std::pair{3.f, INFINITY}}) {
    // Each pair has at least one end that is not finite, so no fraction of the range can be worked
    // out. The normalized position must then be 0 and not NaN.
    slider->minValue = lo;
    slider->maxValue = hi;
    slider->SetValue(100);
    EXPECT_TRUE(std::isfinite(slider->value())) << lo << " " << hi;
    EXPECT_EQ(slider->normalizedValue(), 0);
  }
}

TEST_F(WidgetTest, ScriptedClicksFindWidgetsByTheirPath) {
  Object& canvas = Canvas("Canvas");
  Object& panel = Rect("Panel", canvas, {0, 0}, {540, 960});
  UiButton& play = Button("Play", panel, {200, 400}, {140, 60});
  int clicks = 0;
  play.onClick.AddListener([&] { ++clicks; });
  // Each script line holds a time in seconds, a command and an object path. The second argument is
  // the name that messages about the script use.
  input->LoadScript("0 click Canvas/Panel/Play\n0.05 click Canvas/Panel/Nope\n", "test.input");
  // The frames have to carry the script past 0.05 s, or the second line would not run and log its
  // error.
  Frames(6);
  EXPECT_EQ(clicks, 1);
  // A path that finds no object is logged with the script's name and line number, and the earlier
  // click still counts.
  EXPECT_TRUE(log->Contains("test.input:2"));
  glm::vec2 p;
  ASSERT_TRUE(ui->ScreenPointOf(play.object(), p));
  // The point is the centre of the button: 200 + 140 / 2 = 270 and 400 + 60 / 2 = 430. The panel
  // sits at the canvas origin, so it adds no offset.
  EXPECT_EQ(p, glm::vec2(270, 430));
}

TEST_F(WidgetTest, CallsBoundToMissingMethodsOrWrongArgumentsAreErrorsNamingTheFile) {
  // The three calls fail or pass for different reasons: no such method, a number where Flag wants
  // a bool, and a correct call that leaves the argument out.
  WriteAsset("scenes/bad.json", R"({"name": "Bad", "objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "UiCanvas"}, {"type": "UiToggle", "onValueChanged": [
        {"target": 3, "method": "Nope"},
        {"target": 3, "method": "Flag", "argument": 4},
        {"target": 3, "method": "Flag"}]}]},
    {"id": 3, "name": "Log", "components": [{"type": "UiTestCallLog"}]}]})");
  // Bad bindings are logged but don't stop the scene from loading.
  ASSERT_NE(engine->LoadSceneFileNow("scenes/bad.json"), nullptr);
  EXPECT_TRUE(log->Contains("scenes/bad.json"));
  EXPECT_TRUE(log->Contains("\"Nope\""));
  EXPECT_TRUE(log->Contains("takes a bool"));
  auto* toggle = engine->FindObjectByName("Canvas")->GetComponent<UiToggle>();
  // Only the valid call is kept; the two bad ones are dropped at load and can't fail later when
  // the event is raised.
  ASSERT_EQ(toggle->onValueChanged.persistentCalls().size(), 1u);
  toggle->SetIsOn(true);  // the good call gets the event's value
  EXPECT_EQ(engine->FindObjectByName("Log")->GetComponent<CallLog>()->calls,
            (std::vector<std::string>{"Flag(true)"}));
}

TEST_F(WidgetTest, AMissingSpriteIsAnErrorNamingTheFileAndTheImageStillDraws) {
  // Two kinds of failure: gone.png is never written, while junk.png exists but can't be decoded.
  WriteAsset("scenes/s.json", R"({"name": "S", "objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
      {"id": 2, "name": "Icon", "components": [{"type": "UiRect"}, {"type": "UiImage", "sprite": "sprites/gone.png"}]},
      {"id": 3, "name": "Junk", "components": [{"type": "UiRect"}, {"type": "UiImage", "sprite": "sprites/junk.png"}]}]}]})");
  WriteAsset("sprites/junk.png", "not an image");
  ASSERT_NE(engine->LoadSceneFileNow("scenes/s.json"), nullptr);
  EXPECT_TRUE(log->Contains("sprites/gone.png"));
  EXPECT_TRUE(log->Contains("sprites/junk.png"));
  const UiDrawList& dl = ui->BuildDrawList();
  // Both images still give a quad, and the first is checked to use the plain white texture in
  // place of its sprite.
  ASSERT_EQ(dl.quads.size(), 2u);
  EXPECT_EQ(dl.quads[0].texture, kUiWhiteTexture);
  Frames(2);  // and the game goes on
}

TEST_F(WidgetTest, SpritesGetTexturesOnceAndDrawWithTheirPixels) {
  // A 2 × 1 PNG written by hand would need a PNG encoder; stb reads BMP just as well.
  const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                               1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 255, 255, 0, 0, 0, 0};
  // The length is passed explicitly because the data contains zero bytes, and a string built from
  // the pointer alone would end at the first one.
  WriteAsset("sprites/two.bmp", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
  auto sprite = engine->assets().Load<UiSprite>("sprites/two.bmp");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width(), 2);
  EXPECT_EQ(sprite->height(), 1);
  EXPECT_EQ(sprite->pixels()[0], 255);  // red (BMP stores blue, green, red)
  EXPECT_EQ(sprite->pixels()[4], 0);
  Object& canvas = Canvas("Canvas");
  // Both images share one sprite object, which is what makes the equal texture ids below
  // meaningful.
  Image("A", canvas, {0, 0}, {10, 10}).GetComponent<UiImage>()->sprite = sprite;
  Image("B", canvas, {20, 0}, {10, 10}).GetComponent<UiImage>()->sprite = sprite;
  const UiDrawList& dl = ui->BuildDrawList();
  ASSERT_EQ(dl.quads.size(), 2u);
  EXPECT_NE(dl.quads[0].texture, kUiWhiteTexture);
  EXPECT_EQ(dl.quads[0].texture, dl.quads[1].texture);
  // The id in the quad has to lead back to a stored texture with the sprite's width, not just
  // differ from the white one.
  ASSERT_NE(ui->textures().Get(dl.quads[0].texture), nullptr);
  EXPECT_EQ(ui->textures().Get(dl.quads[0].texture)->width, 2);
}

}  // namespace
}  // namespace ui_test
