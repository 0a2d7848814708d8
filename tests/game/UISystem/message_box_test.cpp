// The message box, its shortcuts and the button feedback component.
#include <gtest/gtest.h>

#include <cmath>

#include "UISystem/MessageBoxPanel.h"
#include "UISystem/UIButton.h"
#include "UISystem/UIExtensions.h"
#include "engine/audio/wav.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "screen_test_support.h"

using namespace eng;
using GameUI::MessageBoxPanel;
using GameUI::UIExtensions;
using GameUI::UIManager;

namespace {

// Builds a mono 16-bit sound of constant level at 8000 samples a second; 0.5 seconds gives 4000
// samples.
std::string Wav(float seconds) {
  WavData d;
  d.channels = 1;
  d.sampleRate = 8000;
  d.samples.assign(static_cast<size_t>(seconds * 8000), 0.25f);
  auto bytes = EncodeWav16(d);
  // The string is built from a byte range, so zero bytes inside the sound data do not cut it
  // short.
  return std::string(bytes.begin(), bytes.end());
}

// Returns one scene object with a text component, without a trailing comma, so the caller joins
// several itself. The name goes into the JSON unescaped and must not contain quotes or
// backslashes.
std::string Label(int id, const std::string& name) {
  return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name +
         "\", \"components\": [{\"type\": \"UiRect\"}, {\"type\": \"UiText\"}]}";
}

// Adds a scene with a message box, a sound source and two loose buttons to the screen fixture.
// Tests call Load first and then reach the objects by name through the small helpers.
class MessageBoxTest : public screen_test::ScreenTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before any asset is written, and the assets must exist before
    // Load reads the scene that refers to them.
    ScreenTest::SetUp();
    WriteAsset("s/click.wav", Wav(0.5f));
    WriteAsset("s/custom.wav", Wav(0.5f));
    WriteAsset("settings/ui.json", R"({"type": "UISettings", "defaultClickSound": "s/click.wav"})");
  }
  // The screen manager with (or without) a message box whose confirm button also carries a
  // UIButton and a designer call that plays the "Beep" source; two loose buttons beside it.
  UIManager* Load(bool withBox = true) {
    // The numbers in the panel component are the ids of the objects below it: 10 and 11 are the
    // texts, 12 and 14 the buttons, 13 and 15 their labels. The click target 21 is the audio
    // source component inside Beep, not the Beep object, whose id is 20.
    const std::string box =
        R"({"id": 3, "name": "MessageBoxPanel", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeOffset": [0, 0]},
          {"type": "UiCanvas", "overrideSorting": true, "sortOrder": 1000}, {"type": "UiOpacityGroup"},
          {"type": "MessageBoxPanel", "panelType": "Popup", "isModal": true, "titleText": 10, "messageText": 11,
           "confirmButton": 12, "confirmButtonText": 13, "cancelButton": 14, "cancelButtonText": 15}],
         "children": [)" +
        Label(10, "Title") + ", " + Label(11, "Message") + R"(,
          {"id": 12, "name": "Confirm", "components": [{"type": "UiRect"}, {"type": "UiImage"},
            {"type": "UiButton", "onClick": [{"target": 21, "method": "Play"}]}, {"type": "UIButton"}],
           "children": [)" +
        Label(13, "ConfirmLabel") + R"(]},
          {"id": 14, "name": "Cancel", "components": [{"type": "UiRect"}, {"type": "UiImage"}, {"type": "UiButton"}],
           "children": [)" +
        Label(15, "CancelLabel") + "]}]}";
    const std::string scene = R"({"objects": [
      {"id": 1, "name": "UIManager", "components": [{"type": "UiCanvas"}, {"type": "UiRect"},
        {"type": "UIManager", "settings": "settings/ui.json", "panelContainer": 2}],
       "children": [{"id": 2, "name": "PanelContainer", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeOffset": [0, 0]}], "children": [)" +
                              (withBox ? box : "") + R"(]}]},
      {"id": 20, "name": "Beep", "components": [{"type": "AudioSource", "id": 21, "clip": "s/click.wav"}]},
      {"name": "Buttons", "components": [{"type": "UiCanvas"}, {"type": "UiRect"}], "children": [
        {"name": "Plain", "components": [{"type": "UiRect"}, {"type": "UiImage"}, {"type": "UIButton"}]},
        {"name": "Custom", "scale": [2, 2, 1], "components": [{"type": "UiRect"}, {"type": "UiImage"}, {"type": "UiButton"},
          {"type": "UIButton", "clickSound": "s/custom.wav", "scaleAmount": 0.5, "scaleDuration": 0.2}]}]}]})";
    WriteAsset("box.json", scene);
    // A failed load returns null, which the tests assert on before they use anything from the
    // scene.
    if (!engine->LoadSceneFileNow("box.json")) return nullptr;
    return UIManager::Instance();
  }
  // By name, inactive objects too.
  Object& Find(const std::string& name) {
    Object* found = nullptr;
    // The callback returns true to continue, so the walk ends at the first object with the name.
    engine->ForEachObject(true, [&](Object& o) {
      if (o.name() == name) found = &o;
      return found == nullptr;
    });
    EXPECT_TRUE(found) << name;
    return *found;
  }
  MessageBoxPanel* Box() { return Find("MessageBoxPanel").GetComponent<MessageBoxPanel>(); }
  // This is the engine's button, which receives the click. GameUI::UIButton is a separate
  // component that adds the sound and the shrinking.
  UiButton* Button(const std::string& name) { return Find(name).GetComponent<UiButton>(); }
  std::string Text(const std::string& name) { return Find(name).GetComponent<UiText>()->text; }
  bool BeepPlaying() { return Find("Beep").GetComponent<AudioSource>()->isPlaying(); }
};

TEST_F(MessageBoxTest, AConfirmDialogReportsEachClickOnceAndCloses) {
  ASSERT_TRUE(Load());
  std::vector<bool> results;
  auto record = [&](bool ok) { results.push_back(ok); };
  // Three rounds use the same box, and confirm comes twice, so listeners left over from an earlier
  // round would show up as extra results.
  for (bool confirm : {true, false, true}) {
    SCOPED_TRACE(confirm);
    UIExtensions::ShowConfirmDialog("Çıkış", "Emin misin?", record);
    Run(0.4f);
    MessageBoxPanel* box = Box();
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(Text("Title"), "Çıkış");
    EXPECT_EQ(Text("Message"), "Emin misin?");
    EXPECT_EQ(Text("ConfirmLabel"), "OK");
    EXPECT_EQ(Text("CancelLabel"), "Cancel");
    EXPECT_TRUE(Find("Cancel").activeSelf());
    // Reopening replaced the box's own listeners; the UIButton's and the designer's stay.
    EXPECT_EQ(Button("Confirm")->onClick.listenerCount(), 2u);
    // Cancel has no other component listening, so the box's own listener is the only one, in the
    // third round as in the first.
    EXPECT_EQ(Button("Cancel")->onClick.listenerCount(), 1u);
    const size_t before = results.size();
    // Beep is silenced first, so if it plays after the click, this click started it.
    Find("Beep").GetComponent<AudioSource>()->Stop();
    ASSERT_TRUE(Button(confirm ? "Confirm" : "Cancel")->Click());
    // The result arrives inside Click(), before the hide has run, and exactly one is added each
    // time.
    ASSERT_EQ(results.size(), before + 1);
    EXPECT_EQ(results.back(), confirm);
    // Only the confirm button is wired to Beep in the scene, so a cancel must leave it silent.
    EXPECT_EQ(BeepPlaying(), confirm);
    Run(0.4f);
    EXPECT_EQ(State(*box), "Closed");
  }
}

TEST_F(MessageBoxTest, AMessageBoxHasOnlyAnOkButtonAndReportsWhenItHasOpened) {
  ASSERT_TRUE(Load());
  int confirmed = 0, opened = 0;
  UIExtensions::ShowMessageBox("Bilgi", "Kaydedildi", [&] { ++confirmed; }, [&] { ++opened; });
  // The box is still in its show animation, so the opened callback has not run. The cancel button
  // is already hidden, so it never appears during the animation.
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(Find("Cancel").activeSelf());
  EXPECT_EQ(Text("ConfirmLabel"), "OK");
  Run(0.4f);
  EXPECT_EQ(opened, 1);
  // A hidden cancel button also carries no listener of the box.
  EXPECT_EQ(Button("Cancel")->onClick.listenerCount(), 0u);
  ASSERT_TRUE(Button("Confirm")->Click());
  EXPECT_EQ(confirmed, 1);
  Run(0.4f);
  EXPECT_EQ(State(*Box()), "Closed");
  // The opened callback belongs to the show alone; confirming and closing must not run it again.
  EXPECT_EQ(opened, 1);

  // A box without callbacks still closes on confirm.
  UIExtensions::ShowMessageBox("x", "y");
  Run(0.4f);
  ASSERT_TRUE(Button("Confirm")->Click());
  Run(0.4f);
  EXPECT_EQ(State(*Box()), "Closed");
}

TEST_F(MessageBoxTest, ASecondOpenWhileTheFirstIsStillOpeningKeepsTheFirstRecord) {
  ASSERT_TRUE(Load());
  std::vector<std::string> calls;
  int secondOpened = 0;
  UIExtensions::ShowMessageBox("First", "one", [&] { calls.push_back("first"); });
  UIExtensions::ShowMessageBox("Second", "two", [&] { calls.push_back("second"); }, [&] { ++secondOpened; });
  EXPECT_EQ(secondOpened, 1);  // refused, so its completion ran at once
  Run(0.4f);
  EXPECT_EQ(Text("Title"), "First");
  EXPECT_EQ(Text("Message"), "one");
  // The click reaches only the first caller. The refused call must replace neither the texts nor
  // the listener.
  ASSERT_TRUE(Button("Confirm")->Click());
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(MessageBoxTest, WithoutABoxTheShortcutsWarnAndStillComplete) {
  ASSERT_TRUE(Load(false));
  log->Clear();
  int completed = 0, results = 0;
  // With no box in the scene the completion runs within the call, so the caller's flow goes on.
  UIExtensions::ShowMessageBox("t", "m", [] {}, [&] { ++completed; });
  EXPECT_EQ(completed, 1);
  UIExtensions::ShowConfirmDialog("t", "m", [&](bool) { ++results; });
  // One warning for each of the two shortcuts.
  EXPECT_EQ(log->Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log->Contains("Panel not found: MessageBoxPanel"));
  // Nobody answered the dialog, so no result is reported; a made-up false would look like a
  // cancel.
  EXPECT_EQ(results, 0);
}

TEST_F(MessageBoxTest, AClickPlaysTheClickSoundAndShrinksTheButtonForAMoment) {
  UIManager* m = Load();
  ASSERT_TRUE(m);
  struct Case {
    const char* button;
    float base, amount, half;  // x and y of the local scale at rest, the factor, seconds per half
  } cases[] = {{"Plain", 1, 0.95f, 0.1f}, {"Custom", 2, 0.5f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Transform& t = Find(c.button).transform();
    auto* feedback = Find(c.button).GetComponent<GameUI::UIButton>();
    // The resting scale comes from the scene, 1 for Plain and 2 for Custom, and the shrink
    // multiplies it instead of replacing it.
    EXPECT_FLOAT_EQ(feedback->OriginalScale().x, c.base);
    // The Plain round lasts about 13 frames, less than the half-second click sound. Without the
    // stop, its one-shot would still count in the Custom round.
    m->GetAudioSource()->Stop();
    // Plain has no UiButton in the scene, so the one clicked here must have come with its UIButton
    // component.
    ASSERT_TRUE(Button(c.button)->Click());
    EXPECT_EQ(m->GetAudioSource()->oneShotsPlaying(), 1);
    // At 60 frames a second the halves are 6 and 12 frames. Rounding keeps a product just below a
    // whole number from losing a frame.
    const int frames = static_cast<int>(std::lround(c.half * 60));
    Frames(frames / 2);
    EXPECT_LT(t.localScale().x, c.base);
    EXPECT_GT(t.localScale().x, c.base * c.amount);
    Frames(frames - frames / 2);
    // The lowest point is reached after one half: 0.95 for Plain, and 2 * 0.5 = 1 in x and y for
    // Custom.
    const glm::vec3 bottom = feedback->OriginalScale() * c.amount;
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(t.localScale()[axis], bottom[axis], 0.01f * c.base) << axis;
    Frames(frames + 1);
    // The comparison is exact: the animation must end on the original scale itself, or small
    // errors would add up over many clicks.
    EXPECT_EQ(t.localScale(), feedback->OriginalScale());
  }
}

TEST_F(MessageBoxTest, GetOrAddComponentAddsOnlyWhenMissing) {
  Object& o = engine->CreateObject("Thing");
  UiRect* made = UIExtensions::GetOrAddComponent<UiRect>(o);
  ASSERT_TRUE(made);
  // The second call must return the first component, and the count below confirms that no second
  // one was added.
  EXPECT_EQ(UIExtensions::GetOrAddComponent<UiRect>(o), made);
  std::vector<UiRect*> rects;
  o.GetComponents(rects);
  EXPECT_EQ(rects.size(), 1u);
}

}  // namespace
