// Scripted input: parsing, bad lines, and playback through the input module.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "support/fixture.h"

using namespace eng;

namespace {

// Each callback goes through Add, which drops the event's contents and stamps the frame count, so
// a trace shows the frame on which a callback came. The first stepped frame counts as 0.
class Recorder : public Component, public PointerHandler {
 public:
  std::vector<std::string>* trace = nullptr;
  void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Add("click", e); }

 private:
  void Add(const char* what, const PointerEvent&) {
    if (trace) trace->push_back(object().name() + "." + what + "@" + std::to_string(Time().frameCount));
  }
};

TEST(InputScriptParse, GoodLinesParseInTimeOrderAndKeepTheirLineNumbers) {
  std::vector<std::string> errors;
  auto s = InputScript::Parse(
      "# a comment\n"
      "\n"
      "1.5 key-up Up\r\n"
      "0.5   key-down   up\n"
      "0.5 click Canvas/Main Panel/Play\n"
      "  2 pointer-down A/B \n"
      "3e0 pointer-up A/B\n"
      "0 key-press Escape",
      "demo.txt", errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(s.events().size(), 6u);
  struct Want {
    double time;
    ScriptVerb verb;
    Key key;
    std::string path;
    int line;
  };
  const Want want[] = {
      {0, ScriptVerb::KeyPress, Key::Escape, "", 8},
      {0.5, ScriptVerb::KeyDown, Key::Up, "", 4},
      {0.5, ScriptVerb::Click, Key::None, "Canvas/Main Panel/Play", 5},
      {1.5, ScriptVerb::KeyUp, Key::Up, "", 3},
      {2, ScriptVerb::PointerDown, Key::None, "A/B", 6},
      {3, ScriptVerb::PointerUp, Key::None, "A/B", 7},
  };
  for (size_t i = 0; i < 6; ++i) {
    const ScriptEvent& e = s.events()[i];
    EXPECT_EQ(e.time, want[i].time) << i;
    EXPECT_EQ(e.verb, want[i].verb) << i;
    EXPECT_EQ(e.key, want[i].key) << i;
    EXPECT_EQ(e.path, want[i].path) << i;
    EXPECT_EQ(e.line, want[i].line) << i;
  }
  EXPECT_EQ(s.Where(s.events()[0]), "demo.txt:8");
}

TEST(InputScriptParse, EachBadLineIsAnErrorNamingFileAndLineAndTheRestStillPlays) {
  struct Case {
    const char* line;
    const char* says;
  };
  // A time must be finite, not negative and fill its whole word: 1e999 overflows a double and is
  // refused like inf, and 0.5s fails on its suffix. Verbs are case-sensitive, although key names
  // are not.
  const Case cases[] = {
      {"key-down Up", "expected a time"},
      {"-1 key-down Up", "expected a time"},
      {"nan key-down Up", "expected a time"},
      {"inf key-down Up", "expected a time"},
      {"1e999 key-down Up", "expected a time"},
      {"0.5s key-down Up", "expected a time"},
      {"1", "missing verb"},
      {"1 press Up", "unknown verb \"press\""},
      {"1 KEY-DOWN Up", "unknown verb"},
      {"1 key-down", "key-down needs a key name"},
      {"1 key-down Upp", "unknown key \"Upp\""},
      {"1 click", "click needs an object path"},
      {"1 pointer-up   ", "pointer-up needs an object path"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    auto s = InputScript::Parse(std::string("0 key-down Space\n") + c.line + "\n2 key-up Space\n", "in.txt",
                                errors);
    ASSERT_EQ(errors.size(), 1u) << c.line;
    // A search from the end that starts at position 0 can only match there, so this is a prefix
    // test.
    EXPECT_EQ(errors[0].rfind("in.txt:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    EXPECT_EQ(s.events().size(), 2u) << c.line;
  }
}

class InputScriptTest : public testing_support::EngineTest {
 protected:
  // The base set-up has to run first, since the module is built on its engine. The engine takes
  // ownership; input is only a borrowed pointer.
  void SetUp() override {
    EngineTest::SetUp();
    input = &engine->AddModule(std::make_unique<Input>(*engine));
  }
  Object& Handled(const std::string& name, Transform* parent = nullptr) {
    Object& o = engine->CreateObject(name, parent);
    o.AddComponent<Recorder>()->trace = &trace;
    return o;
  }
  // Steps frames of 0.1 s, recording the Space key's three states per frame as "HPR" letters.
  std::string SpaceTimeline(int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
      engine->Step(0.1f);
      out += input->Held(Key::Space) ? 'H' : '-';
      out += input->Pressed(Key::Space) ? 'P' : '-';
      out += input->Released(Key::Space) ? 'R' : '-';
      out += ' ';
    }
    return out;
  }
  Input* input = nullptr;
  std::vector<std::string> trace;
};

TEST_F(InputScriptTest, KeyEventsPlayOnTheFrameTheirTimeIsReached) {
  // Frame k runs at time 0.1 k (k = 1, 2, ...).
  input->LoadScript(
      "0.2 key-down Space\n"
      "0.35 key-up Space\n"
      "0.5 key-press Space\n"
      "0.8 key-down Space\n"
      "0.8 key-up Space\n",
      "keys.txt");
  // Time 0.35 is first reached on frame 4, at 0.4. A key-press holds for one frame: down on 5, up
  // on 6. The two events at 0.8 both land on frame 8, so Space is pressed and released there
  // without being held.
  EXPECT_EQ(SpaceTimeline(9), "--- HP- H-- --R HP- --R --- -PR --- ");
  EXPECT_TRUE(input->scriptFinished());
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(InputScriptTest, ClickPressesOnTheObjectAndReleasesOnTheNextFrame) {
  Handled("Canvas");
  Handled("Play", &engine->FindObjectByName("Canvas")->transform());
  input->LoadScript("0.1 click Canvas/Play\n", "ui.txt");
  Frames(1, 0.1f);
  EXPECT_EQ(trace, (std::vector<std::string>{"Play.down@0"}));
  ASSERT_EQ(input->pointers().size(), 1u);
  EXPECT_TRUE(input->pointers()[0].held);
  Frames(1, 0.1f);
  // Up comes before click. Canvas has a recorder too but gets nothing, as Play handles the events
  // itself.
  EXPECT_EQ(trace, (std::vector<std::string>{"Play.down@0", "Play.up@1", "Play.click@1"}));
  EXPECT_TRUE(input->scriptFinished());
}

TEST_F(InputScriptTest, AHeldFingerStaysDownWhileAnotherTaps) {
  Handled("Forward");
  Handled("Jump");
  input->LoadScript(
      "0.1 pointer-down Forward\n"
      "0.2 click Jump\n"
      "0.4 pointer-up Forward\n",
      "touch.txt");
  Frames(2, 0.1f);
  ASSERT_EQ(input->pointers().size(), 2u);
  EXPECT_NE(input->pointers()[0].id, input->pointers()[1].id);
  Frames(3, 0.1f);
  // With steps of 0.1 s, an event at 0.1 n lands on frame n - 1. Jump's tap is over on frame 2,
  // while Forward stays down until frame 3.
  EXPECT_EQ(trace, (std::vector<std::string>{"Forward.down@0", "Jump.down@1", "Jump.up@2", "Jump.click@2",
                                             "Forward.up@3", "Forward.click@3"}));
  EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

TEST_F(InputScriptTest, AMissingPathOrAReleaseWithoutAPressIsAnErrorNamingTheLine) {
  Handled("Forward");
  input->LoadScript(
      "0.1 pointer-down Canvas/Nowhere\n"
      "0.1 click Forward/Nothing\n"
      "0.2 pointer-up Forward\n"
      "0.3 click Forward\n",
      "bad.txt");
  Frames(5, 0.1f);
  EXPECT_TRUE(log->Contains("bad.txt:1: no object at path \"Canvas/Nowhere\""));
  EXPECT_TRUE(log->Contains("bad.txt:2: no object at path \"Forward/Nothing\""));
  EXPECT_TRUE(log->Contains("bad.txt:3: pointer-up on \"Forward\""));
  EXPECT_EQ(log->Count(LogLevel::Error), 3);
  // The good line still played.
  EXPECT_EQ(trace, (std::vector<std::string>{"Forward.down@2", "Forward.up@3", "Forward.click@3"}));
}

TEST_F(InputScriptTest, AnUnreadableFileIsAnError) {
  EXPECT_FALSE(input->LoadScriptFile(assets.str() + "/missing.txt"));
  EXPECT_TRUE(log->Contains("missing.txt"));
}

TEST_F(InputScriptTest, HeadlessProgramPlaysTheScriptAndNamesBadLines) {
  std::string script = WriteAsset("play.txt",
                                  "0.1 key-press Space\n"
                                  "0.2 jump Space\n"
                                  "0.3 click Canvas/NoSuchButton\n");
  auto r =
      testing_support::RunTraproad("--headless --frames 30 --data-dir " + data.str() + " --input " + script);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("play.txt:2: unknown verb \"jump\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("play.txt:3: no object at path \"Canvas/NoSuchButton\""), std::string::npos) << r.err;
}

}  // namespace
