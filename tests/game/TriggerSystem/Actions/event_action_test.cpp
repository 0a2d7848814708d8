// Event actions: the order of the lists, the record reaching code listeners, the delayed list
// (one wait per firing, not cancelled by a reset, ended by deactivation), and wiring from files,
// the firing's record included.
#include "../flow_fixture.h"

#include "TriggerSystem/Actions/EventAction.h"
#include "TriggerSystem/Core/TriggerSource.h"
#include "engine/data/loader.h"

namespace flow_test {
namespace {

class EventActionTest : public FlowTest {
 protected:
  EventAction& MakeEventAction() {
    EventAction& a = Make<EventAction>("Events");
    a.onTriggered.AddListener([this](const eng::Value&) { calls.push_back("triggered"); });
    a.onTriggeredWithData.AddListener([this](TriggerEventData& d) {
      calls.push_back("data " + std::to_string(d.stageIndex));
      d.stageIndex = 42;  // the record is the firing's own
    });
    a.onReset.AddListener([this](const eng::Value&) { calls.push_back("reset"); });
    a.onDelayedTrigger.AddListener([this](const eng::Value&) {
      calls.push_back("delayed");
      delayedAt.push_back(engine->time().time);
    });
    return a;
  }
  std::vector<std::string> calls;
  std::vector<double> delayedAt;
};

TEST_F(EventActionTest, ListsRunInOrderWithTheFiringsOwnRecord) {
  EventAction& a = MakeEventAction();
  TriggerEventData data;
  data.stageIndex = 7;
  a.OnTriggered(data);
  EXPECT_EQ(calls, (std::vector<std::string>{"triggered", "data 7"}));
  EXPECT_EQ(data.stageIndex, 42);
  a.OnTriggerReset();
  EXPECT_EQ(calls.back(), "reset");
  Run(5);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "delayed"), 0);  // invokeDelay 0: never
}

TEST_F(EventActionTest, EveryFiringGetsItsOwnDelayedInvokeWhichAResetDoesNotCancel) {
  EventAction& a = MakeEventAction();
  a.invokeDelay = 2;
  Run(1);
  Fire(a);
  Run(0.5f);
  Fire(a);
  a.OnTriggerReset();  // does not cancel the waits
  Run(0.5f);
  Fire(a);
  EXPECT_EQ(a.PendingDelayedInvokes(), 3);
  Run(3);
  ASSERT_EQ(delayedAt.size(), 3u);
  EXPECT_NEAR(delayedAt[0], 3.0, 1e-3);
  EXPECT_NEAR(delayedAt[1], 3.5, 1e-3);
  EXPECT_NEAR(delayedAt[2], 4.0, 1e-3);
  EXPECT_EQ(a.PendingDelayedInvokes(), 0);

  // With the once rule only the accepted firing waits.
  calls.clear();
  delayedAt.clear();
  a.OnTriggerReset();
  a.triggerOnce = true;
  Fire(a);
  Fire(a);
  Run(3);
  EXPECT_EQ(delayedAt.size(), 1u);
}

TEST_F(EventActionTest, TheBaseDelayComesFirstAndTheInvokeDelayOnTop) {
  EventAction& a = MakeEventAction();
  a.triggerDelay = 1;  // real seconds
  a.invokeDelay = 2;   // game seconds
  Fire(a);
  Run(0.9f);
  EXPECT_TRUE(calls.empty());
  Run(0.2f);
  EXPECT_EQ(calls, (std::vector<std::string>{"triggered", "data 0"}));
  Run(1.8f);
  EXPECT_TRUE(delayedAt.empty());
  Run(0.2f);
  ASSERT_EQ(delayedAt.size(), 1u);
  EXPECT_NEAR(delayedAt[0], 3.0, 1e-3);
}

TEST_F(EventActionTest, DeactivationOrDestructionEndsAWaitWithoutInvoking) {
  EventAction& a = MakeEventAction();
  a.invokeDelay = 1;
  Fire(a);
  a.object().SetActive(false);
  EXPECT_EQ(a.PendingDelayedInvokes(), 0);
  a.object().SetActive(true);
  Run(2);
  EXPECT_TRUE(delayedAt.empty());

  Fire(a);
  engine->Destroy(&a.object());
  Run(2);
  EXPECT_TRUE(delayedAt.empty());
}

TEST_F(EventActionTest, WiredCallsFromAFileReachOtherComponents) {
  // A switch whose event action fires a manual source, pings a probe and, later, pings again.
  WriteAsset("templates/wired.json", R"({"name": "Wired", "children": [
    {"id": 1, "name": "Switch", "components": [
      {"type": "EventAction", "id": 2,
       "onTriggered": [{"target": 4, "method": "ManualTrigger"}],
       "onTriggeredWithData": [{"target": 6, "method": "Ping"}],
       "invokeDelay": 0.5,
       "onDelayedTrigger": [{"target": 6, "method": "Ping"}],
       "onReset": [{"target": 4, "method": "ResetTrigger"}]}]},
    {"id": 3, "name": "Source", "components": [
      {"type": "TriggerSource", "id": 4, "triggerType": "Manual", "triggerOnce": true, "targets": [6]}]},
    {"id": 5, "name": "Door", "components": [{"type": "FlowProbe", "id": 6}]}]})");
  std::vector<std::string> errors;
  auto tmpl = engine->assets().Load<eng::Template>("templates/wired.json", &errors);
  ASSERT_TRUE(tmpl);
  eng::Object* root = eng::Instantiate(*engine, *tmpl, {}, {}, nullptr, &errors);
  ASSERT_TRUE(root);
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* action = root->GetComponentInChildren<EventAction>();
  auto* door = root->GetComponentInChildren<Probe>();
  auto* source = root->GetComponentInChildren<TriggerSource>();
  ASSERT_TRUE(action && door && source);
  door->journal = &journal;
  engine->Step(0.1f);
  Fire(*action);
  EXPECT_EQ(journal.Names(), (std::vector<std::string>{"Door run", "Door ping"}));
  Run(0.6f);
  EXPECT_EQ(journal.Count("Door ping"), 2);
  action->OnTriggerReset();  // re-arms the source, which resets the door
  EXPECT_FALSE(source->hasTriggered());
  EXPECT_EQ(journal.Count("Door reset"), 1);

  // A wired call to a method the target does not have is an error naming the file and entry.
  WriteAsset("templates/bad.json", R"({"name": "Bad", "components": [
    {"type": "EventAction", "id": 1, "onReset": [{"target": 1, "method": "Explode"}]}]})");
  auto errs = eng::ValidateAssets(assets.str());
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("templates/bad.json"), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find("/onReset/0/method"), std::string::npos) << errs[0];
}

TEST_F(EventActionTest, WiredCallsTakeTheFiringsRecordWholeOrOneOfItsFields) {
  // The record goes whole to the door's OnTriggered and, by its cause, to the source's
  // FireTrigger, whose own firing reaches the bell with that cause.
  WriteAsset("templates/record.json", R"({"name": "Record", "children": [
    {"id": 1, "name": "Switch", "components": [
      {"type": "EventAction", "id": 2, "onTriggeredWithData": [
        {"target": 6, "method": "OnTriggered"},
        {"target": 3, "component": "TriggerSource", "method": "FireTrigger", "recordField": "triggeredBy"}]}]},
    {"id": 3, "name": "Source", "components": [{"type": "TriggerSource", "triggerType": "Manual", "targets": [8]}]},
    {"id": 5, "name": "Door", "components": [{"type": "FlowProbe", "id": 6}]},
    {"id": 7, "name": "Bell", "components": [{"type": "FlowProbe", "id": 8}]}]})");
  std::vector<std::string> errors;
  eng::Object* root = eng::Instantiate(
      *engine, *engine->assets().Load<eng::Template>("templates/record.json"), {}, {}, nullptr, &errors);
  ASSERT_TRUE(root && errors.empty()) << (errors.empty() ? "" : errors[0]);
  for (auto* p : root->GetComponentsInChildren<Probe>()) p->journal = &journal;
  engine->Step(0.1f);
  eng::Object& runner = engine->CreateObject("Runner");
  TriggerEventData data;
  data.triggeredBy = &runner;
  data.stageIndex = 5;
  root->GetComponentInChildren<EventAction>()->OnTriggered(data);
  ASSERT_EQ(journal.Names(), (std::vector<std::string>{"Door run", "Bell run"}));
  EXPECT_EQ(journal.entries[0].data.stageIndex, 5);  // the firing's own record
  EXPECT_EQ(journal.entries[1].data.triggeredBy.get(), &runner);
  EXPECT_EQ(journal.entries[1].data.source.get(), &root->transform().Find("Source")->object());

  // A field the record does not have is an error naming the file and entry.
  WriteAsset("templates/bad.json", R"({"name": "Bad", "components": [{"type": "TriggerSource", "id": 2},
    {"type": "EventAction", "onTriggeredWithData": [{"target": 2, "method": "FireTrigger", "recordField": "cause"}]}]})");
  auto errs = eng::ValidateAssets(assets.str());
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("templates/bad.json"), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find("TriggerEventData has no field \"cause\""), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find("/onTriggeredWithData/0/recordField"), std::string::npos) << errs[0];
}

}  // namespace
}  // namespace flow_test
