// Wiring that loops back into itself within one call: played, the firing is stopped after a
// fixed number of re-entries with one error naming the loop's objects and the game goes on;
// validated, the loop is a warning naming them. Wiring that only looks like a loop (a once-only
// source, a delayed action) plays normally and is not reported.
#include <gtest/gtest.h>

#include "TriggerSystem/Actions/EventAction.h"
#include "TriggerSystem/Core/TriggerCondition.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "engine/core/engine.h"
#include "engine/core/event_list.h"
#include "engine/data/loader.h"
#include "engine/tween/tween.h"
#include "support/fixture.h"

namespace {

using namespace TriggerSystem;

struct LoopCase {
  const char* name;
  const char* children;  // the template's children; "Switch" holds the source fired or reset
  bool reset;            // start the chain with a reset of the source instead of a firing
  bool loops;
  std::vector<const char*> named;  // objects the error and the warning name
};

// Object "Switch" (id 1): a Manual source (2), unless the case makes its own.
const LoopCase kCases[] = {
    {"an event action calls its own source's ManualTrigger",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "targets": [3]},
          {"type": "EventAction", "id": 3, "onTriggered": [{"target": 2, "method": "ManualTrigger"}]}]})",
     false, true, {"Switch"}},
    {"FireTrigger with the firing's cause, through a second object",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "targets": [5]}]},
        {"id": 4, "name": "Relay", "components": [
          {"type": "EventAction", "id": 5, "onTriggeredWithData": [
            {"target": 2, "method": "FireTrigger", "recordField": "triggeredBy"}]}]})",
     false, true, {"Switch", "Relay"}},
    {"two actions that fire each other",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "targets": [5]}]},
        {"id": 4, "name": "Ping", "components": [
          {"type": "EventAction", "id": 5, "onTriggered": [{"target": 7, "method": "OnTriggered"}]}]},
        {"id": 6, "name": "Pong", "components": [
          {"type": "EventAction", "id": 7, "onTriggered": [{"target": 5, "method": "OnTriggered"}]}]})",
     false, true, {"Ping", "Pong"}},
    {"a condition whose target is the action it watches",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "targets": [5]}]},
        {"id": 4, "name": "Lamp", "components": [{"type": "EventAction", "id": 5}]},
        {"id": 6, "name": "Watcher", "components": [
          {"type": "TriggerCondition", "conditionType": "AnyTriggered", "sources": [5], "targets": [5],
           "autoCheck": false}]})",
     false, true, {"Lamp", "Watcher"}},
    {"a reset that resets its own source",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "targets": [3]},
          {"type": "EventAction", "id": 3, "onReset": [{"target": 2, "method": "ResetTrigger"}]}]})",
     true, true, {"Switch"}},
    {"a once-only source ends its own loop",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "triggerOnce": true, "targets": [3]},
          {"type": "EventAction", "id": 3, "onTriggered": [{"target": 2, "method": "ManualTrigger"}]}]})",
     false, false, {}},
    {"a delayed action is no loop within a call",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Manual", "targets": [3]},
          {"type": "EventAction", "id": 3, "triggerDelay": 0.5, "onTriggered": [{"target": 2, "method": "ManualTrigger"}]}]})",
     false, false, {}},
    {"ManualTrigger of a source that is not Manual does nothing",
     R"({"id": 1, "name": "Switch", "components": [
          {"type": "TriggerSource", "id": 2, "triggerType": "Collision", "targets": [3]},
          {"type": "EventAction", "id": 3, "onTriggered": [{"target": 2, "method": "ManualTrigger"}]}]})",
     false, false, {}},
};

std::string Template(const LoopCase& c) {
  return std::string(R"({"name": "Trap", "children": [)") + c.children + "]}";
}

class WiringLoopsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->AddModule(std::make_unique<eng::TweenSystem>());
  }
};

TEST_F(WiringLoopsTest, ALoopPlayedIsStoppedWithOneErrorNamingItsObjectsAndTheGameGoesOn) {
  for (const LoopCase& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeEngine();
    engine->AddModule(std::make_unique<eng::TweenSystem>());
    log->Clear();
    WriteAsset("templates/trap.json", Template(c));
    std::vector<std::string> errors;
    eng::Object* root = eng::Instantiate(*engine, *engine->assets().Load<eng::Template>("templates/trap.json"), {},
                                         {}, nullptr, &errors);
    ASSERT_TRUE(root && errors.empty()) << (errors.empty() ? "" : errors[0]);
    engine->Step(0.1f);
    auto* source = root->transform().Find("Switch")->object().GetComponent<TriggerSource>();
    int executions = 0;
    for (auto* a : root->GetComponentsInChildren<EventAction>())
      a->OnTriggeredEvent.Subscribe([&](TriggerEventData&) { ++executions; });
    for (int round = 0; round < 2; ++round) {
      if (c.reset)
        source->ResetTrigger();
      else
        source->FireTrigger(nullptr);
      EXPECT_EQ(eng::CallChain::depth(), 0);
      engine->Step(0.1f);
    }
    Frames(60);  // delayed executions come due; none of them loops within its call
    // The first round reports the loop; the second is stopped again, silently.
    EXPECT_EQ(log->Count(eng::LogLevel::Error), c.loops ? 1 : 0);
    if (c.loops) {
      ASSERT_TRUE(log->Contains("Wiring loop: "));
      for (const char* name : c.named) EXPECT_TRUE(log->Contains(std::string("\"Trap/") + name + "\"")) << name;
      EXPECT_LE(executions, 2 * 2 * eng::CallChain::kMaxReentries);
    }
  }
}

TEST_F(WiringLoopsTest, ValidationWarnsOfEachLoopItCanSeeNamingItsObjects) {
  for (const LoopCase& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir root;
    root.Write("templates/trap.json", Template(c));
    std::vector<std::string> warnings;
    const std::vector<std::string> errors = eng::ValidateAssets(root.str(), &warnings);
    EXPECT_TRUE(errors.empty()) << errors[0];
    if (!c.loops) {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("templates/trap.json: wiring loop: ", 0), 0u) << warnings[0];
    for (const char* name : c.named)
      EXPECT_NE(warnings[0].find(std::string("\"Trap/") + name + "\""), std::string::npos) << warnings[0];
  }
}

}  // namespace
