// The trigger rules scene (tests/game/TriggerSystem/trigger_rules/assets) played headless by the
// game program, as a designer's level would be, and validated; and a scene of wrongly wired
// record fields (tests/game/TriggerSystem/trigger_rules/bad_assets) validated and played. Each
// sequence of the rules scene logs, as stages added by wired calls, what its part of the scene
// did:
//   DelayedLog  two firings of a once-only action with a delay, arriving in one frame, its source
//               resetting it before either has run: both run; and a stage given an action by a
//               wired call of two arguments;
//   TickLog     a countdown of 1 s without repeat: it fires at 1 s and then on every frame;
//   LoopLog     an action that calls its own source again: the loop is stopped with one error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/event_list.h"
#include "support/fixture.h"
#include "support/inspect.h"

namespace {

const std::string kDir = std::string(TRAPROAD_TEST_DIR) + "/game/TriggerSystem/trigger_rules/";

int CountLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
    n += at == 0 || text[at - 1] == '\n';
  return n;
}

nlohmann::json Fields(const nlohmann::json& dump, const char* object, const char* type) {
  const nlohmann::json* o = testing_support::FindObjectInDump(dump, object);
  const nlohmann::json* c = o ? testing_support::ComponentOf(*o, type) : nullptr;
  return c ? c->value("fields", nlohmann::json::object()) : nlohmann::json::object();
}

std::vector<std::string> StageNames(const nlohmann::json& dump, const char* log) {
  std::vector<std::string> out;
  for (const auto& s : Fields(dump, log, "TriggerSequence").value("stages", nlohmann::json::array()))
    out.push_back(s.value("stageName", ""));
  return out;
}

TEST(TriggerRulesRunTest, DelaysCountdownsLoopsAndTwoArgumentCallsPlayAsWired) {
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "inspect.json").string();
  auto r = testing_support::RunTraproad("--headless --assets " + kDir + "assets --scene trigger_rules --seconds 2 --data-dir " +
                                        dir.str() + "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json dump = testing_support::ReadJson(out);

  // Both delayed executions ran, after the resets; the two-argument call filled stage 0 and the
  // one for a stage that does not exist did nothing.
  EXPECT_EQ(StageNames(dump, "DelayedLog"), (std::vector<std::string>{"first", "delayed", "delayed"}));
  const nlohmann::json stages = Fields(dump, "DelayedLog", "TriggerSequence").value("stages", nlohmann::json::array());
  ASSERT_EQ(stages.size(), 3u);
  const nlohmann::json actions = stages[0].value("actions", nlohmann::json::array());
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].value("object", ""), "Pad");
  EXPECT_TRUE(Fields(dump, "Pad", "EventAction").value("IsTriggered", false));

  // Fired at 1 s and on each of the 60 frames after it but the last few of the run.
  const size_t ticks = StageNames(dump, "TickLog").size();
  EXPECT_GE(ticks, 58u);
  EXPECT_LE(ticks, 61u);
  EXPECT_LE(Fields(dump, "Countdown", "TriggerSource").value("timeTimer", 1.f), 0.f);

  // The loop ran up to the re-entry limit, then one error named its objects; the run went on
  // (the countdown above ticked after it).
  EXPECT_EQ(StageNames(dump, "LoopLog").size(), static_cast<size_t>(eng::CallChain::kMaxReentries));
  EXPECT_EQ(CountLines(r.err, "[Error]"), 1) << r.err;
  EXPECT_NE(r.err.find("[Error] Wiring loop: \"Echo\" (EventAction) -> \"Echo\" (TriggerSource) -> \"Echo\" (EventAction)"),
            std::string::npos)
      << r.err;
}

TEST(TriggerRulesRunTest, ValidationWarnsOfTheLoopAndPassesTheScene) {
  auto r = testing_support::RunTraproad("--validate --assets " + kDir + "assets");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(CountLines(r.err, "[Warning]"), 1) << r.err;
  EXPECT_NE(r.err.find("[Warning] scenes/trigger_rules.json: wiring loop: \"Echo\" TriggerSource -> \"Echo\" EventAction"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("assets valid"), std::string::npos) << r.err;
}

TEST(TriggerRulesRunTest, RecordFieldsOfTheWrongKindAreRefusedWithTheirPlaceMethodAndKinds) {
  const char* expected[] = {
      "scenes/bad_fields.json:11:49: TriggerSource.FireTrigger takes an object; this list is raised without a "
      "record, so there is no field \"triggeredBy\"",
      "scenes/bad_fields.json:14:46: RouteAction.AddPoint takes a vector3 [x, y, z]; the field \"triggerTime\" of "
      "TriggerEventData is a float",
      "scenes/bad_fields.json:15:49: TriggerSource.FireTrigger takes an object; the field \"stageIndex\" of "
      "TriggerEventData is an int",
      "scenes/bad_fields.json:16:47: TriggerSource.AddTarget takes a component TriggerableBase; the field \"source\" of "
      "TriggerEventData is an object",
      "scenes/bad_fields.json:17:54: TriggerSequence.AddActionToStage takes an int and a component TriggerableBase: "
      "expected a list of 2 arguments",
  };
  auto v = testing_support::RunTraproad("--validate --assets " + kDir + "bad_assets");
  EXPECT_EQ(v.status, 1) << v.err;
  EXPECT_EQ(CountLines(v.err, "[Error]"), 5) << v.err;
  for (const char* line : expected) EXPECT_NE(v.err.find(std::string("[Error] ") + line), std::string::npos) << line;

  // Played, the same lines are logged as the scene loads; the calls that fit still run, the ones
  // left out never do: the route gets the plate's position and no point made of a time, the echo
  // no target.
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "inspect.json").string();
  auto r = testing_support::RunTraproad("--headless --assets " + kDir +
                                        "bad_assets --scene bad_fields --seconds 1 --data-dir " + dir.str() +
                                        "/data --inspect " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(CountLines(r.err, "[Error]"), 5) << r.err;
  for (const char* line : expected) EXPECT_NE(r.err.find(std::string("[Error] ") + line), std::string::npos) << line;
  const nlohmann::json dump = testing_support::ReadJson(out);
  EXPECT_EQ(StageNames(dump, "Stages"), (std::vector<std::string>{"only", "kept"}));
  const nlohmann::json points = Fields(dump, "Lift", "RouteAction").value("routePoints", nlohmann::json::array());
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].value("position", nlohmann::json()), nlohmann::json::parse("[0.0, 0.0, 7.0]"));
  EXPECT_TRUE(Fields(dump, "Echo", "TriggerSource").value("targets", nlohmann::json::array({1})).empty());
}

}  // namespace
