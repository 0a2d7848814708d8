// The rules every action shares: the once rule, the real-time delay, resets (which leave
// waiting executions to run), the start trigger and the shared firing record.
#include "../trigger_fixture.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace trigger_test {
namespace {

using BaseTest = TriggerTest;

// One row of the rule table: the action's settings, the script played on it, and its counters and
// triggered flag afterwards.
struct RuleCase {
  const char* name;
  bool once;
  float delay;
  // F fire, R reset, W wait 0.3 real seconds (the game is paused throughout)
  const char* script;
  int executed;
  int resets;
  bool triggered;
};

// The triggered flag is set on execution, not on acceptance. With a delay of 0.5 s, FWRW fires at
// 0, resets at 0.3 s and executes at 0.5 s, so it ends triggered despite the reset. For the same
// reason a once-only action accepts all three firings of FFF during the delay, but ignores one
// that comes after the execution.
TEST_F(BaseTest, OnceDelayAndResetRules) {
  const RuleCase cases[] = {
      {"fires each time", false, 0, "FF", 2, 0, true},
      {"once ignores a second firing", true, 0, "FF", 1, 0, true},
      {"reset re-arms the once rule", true, 0, "FRF", 2, 1, true},
      {"reset always runs the undo", false, 0, "RR", 0, 2, false},
      {"delay waits in real time", false, 0.5f, "FW", 0, 0, false},
      {"delay runs while paused", false, 0.5f, "FWW", 1, 0, true},
      {"every firing during the delay runs", false, 0.5f, "FFFWW", 3, 0, true},
      {"once: every firing during the delay runs", true, 0.5f, "FFFWWWW", 3, 0, true},
      {"once: a firing after the delayed execution is ignored", true, 0.5f, "FWWFWW", 1, 0, true},
      {"once: accepted again after the execution and a reset", true, 0.5f, "FWWRFWW", 2, 1, true},
      {"a reset does not cancel a waiting execution", false, 0.5f, "FRWWWW", 1, 1, true},
      {"once: the execution after a reset leaves it triggered", true, 0.5f, "FWRW", 1, 1, true},
      {"a firing after the reset runs too", false, 0.5f, "FRFWW", 2, 1, true},
      {"zero delay runs in the call", false, 0, "F", 1, 0, true},
      {"negative delay runs in the call", true, -2, "F", 1, 0, true},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEngine();
    engine->AddModule(std::make_unique<eng::TweenSystem>());
    // With game time stopped, a delay that still runs out can only be counting real time.
    engine->time().SetTimeScale(0);
    Tally tally;
    RecordingAction& a = MakeAction(tally);
    a.triggerOnce = c.once;
    a.triggerDelay = c.delay;
    for (const char* s = c.script; *s; ++s) {
      if (*s == 'F') {
        TriggerEventData data;
        a.OnTriggered(data);
      } else if (*s == 'R') {
        a.OnTriggerReset();
      } else {
        // 18 frames of 1/60 s make 0.3 s, so one W ends before the 0.5 s delay is over and two W
        // end after it.
        for (int i = 0; i < 18; ++i) engine->Step(1.f / 60);
      }
    }
    EXPECT_EQ(tally.executed, c.executed);
    EXPECT_EQ(tally.resets, c.resets);
    EXPECT_EQ(a.IsTriggered(), c.triggered);
  }
}

// An accepted firing writes the current time into the caller's record. The once rule turns a
// firing away before that step, so the marker value -7 must survive.
TEST_F(BaseTest, IgnoredFiringIsNotStamped) {
  Tally tally;
  RecordingAction& a = MakeAction(tally);
  a.triggerOnce = true;
  Run(1);
  TriggerEventData first, second;
  a.OnTriggered(first);
  Run(1);
  second.triggerTime = -7;
  a.OnTriggered(second);
  EXPECT_FLOAT_EQ(first.triggerTime, 1.f);
  EXPECT_FLOAT_EQ(second.triggerTime, -7.f);
  EXPECT_EQ(tally.executed, 1);
}

// The waiting call is tied to the action's lifetime. The count of 0 shows that the tween itself is
// gone, not just that its callback did nothing.
TEST_F(BaseTest, DelayedExecutionOfADestroyedActionIsDropped) {
  Tally tally;
  RecordingAction& a = MakeAction(tally);
  a.triggerDelay = 0.5f;
  TriggerEventData data;
  a.OnTriggered(data);
  engine->Destroy(&a.object());
  Run(2);
  EXPECT_EQ(tally.executed, 0);
  EXPECT_EQ(tweens->activeCount(), 0);
}

// One record is passed by reference to both actions, and each accepted firing stamps it. A delayed
// action copies it on acceptance, so its record keeps stage 3 and the time 0.5 s, although it
// executes at 0.75 s.
TEST_F(BaseTest, SharedRecordCarriesTheLastStampAndEachWaitingCopyItsOwn) {
  Tally t1, t2;
  RecordingAction& a = MakeAction(t1, "A");
  RecordingAction& b = MakeAction(t2, "B");
  b.triggerDelay = 0.25f;
  Run(0.5f);
  TriggerEventData data;
  data.stageIndex = 3;
  a.OnTriggered(data);
  b.OnTriggered(data);
  data.stageIndex = 9;  // written after b accepted it: b's waiting copy keeps 3
  Run(0.5f);
  ASSERT_EQ(t1.executed, 1);
  ASSERT_EQ(t2.executed, 1);
  EXPECT_FLOAT_EQ(data.triggerTime, 0.5f);
  EXPECT_EQ(t2.records[0].stageIndex, 3);
  EXPECT_FLOAT_EQ(t2.records[0].triggerTime, 0.5f);
}

// The flag is set after the component is added but before the first step, and that is early
// enough. A start trigger goes through the normal delay, and its record names the action's own
// object as source, with no cause.
TEST_F(BaseTest, StartTriggerFiresOnTheFirstFrameFromItsOwnObject) {
  Tally now, later;
  RecordingAction& a = MakeAction(now, "Now");
  RecordingAction& b = MakeAction(later, "Later");
  a.startTriggered = true;
  b.startTriggered = true;
  b.triggerDelay = 0.5f;
  engine->Step(0.125f);
  ASSERT_EQ(now.executed, 1);
  EXPECT_EQ(now.records[0].source.get(), &a.object());
  EXPECT_EQ(now.records[0].triggeredBy.get(), nullptr);
  EXPECT_EQ(later.executed, 0);
  Run(0.5f);
  EXPECT_EQ(later.executed, 1);
}

// The triggered flag is already set when the event runs, and handlers get the same record as the
// action, so the stage 5 written here reaches it. On a reset the event runs before the undo, when
// the reset count is still 0.
TEST_F(BaseTest, EventsRunBeforeTheActionAndItsUndo) {
  Tally tally;
  RecordingAction& a = MakeAction(tally);
  std::vector<std::string> order;
  a.onPerform = [&](TriggerEventData&) { order.push_back("perform"); };
  a.OnTriggeredEvent.Subscribe([&](TriggerEventData& d) {
    order.push_back(std::string("event ") + (a.IsTriggered() ? "triggered" : "untriggered"));
    d.stageIndex = 5;
  });
  a.OnResetEvent.Subscribe([&] { order.push_back("reset event " + std::to_string(tally.resets)); });
  TriggerEventData data;
  a.OnTriggered(data);
  a.OnTriggerReset();
  EXPECT_EQ(order, (std::vector<std::string>{"event triggered", "perform", "reset event 0"}));
  EXPECT_EQ(tally.records[0].stageIndex, 5);
}

TEST_F(BaseTest, ResetKillsTheRunningTweenWithoutCompletingIt) {
  Tally tally;
  RecordingAction& a = MakeAction(tally);
  bool completed = false, killed = false;
  a.onPerform = [&](TriggerEventData&) {
    // The action must store its tween in activeTween, because that is the one a reset kills.
    a.activeTween = tweens->DelayedCall(1, &a, [&] { completed = true; });
    a.activeTween.OnKill([&] { killed = true; });
  };
  TriggerEventData data;
  a.OnTriggered(data);
  a.OnTriggerReset();
  // Runs past the tween's 1 s, so a tween that had survived the reset would have completed by now.
  Run(2);
  EXPECT_TRUE(killed);
  EXPECT_FALSE(completed);
}

TEST_F(BaseTest, DebugCommandsFireAndReset) {
  // Commands are looked up through the registry, so the test's own action type has to be
  // registered before they can run on it.
  eng::Registry::Get().Register<RecordingAction>("TestRecordingAction");
  Tally tally;
  RecordingAction& a = MakeAction(tally);
  ASSERT_TRUE(eng::Registry::Get().RunCommand(a, "DebugTrigger"));
  EXPECT_EQ(tally.executed, 1);
  EXPECT_EQ(tally.records[0].source.get(), &a.object());
  ASSERT_TRUE(eng::Registry::Get().RunCommand(a, "DebugReset"));
  EXPECT_FALSE(a.IsTriggered());
  EXPECT_EQ(tally.resets, 1);
}

}  // namespace
}  // namespace trigger_test
