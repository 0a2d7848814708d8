// Conditions over watched actions: the periodic check, the rules, the immediate firing of
// AnyTriggered, the recorded order of SequenceComplete, the reset, and what happens when the
// condition or its targets misbehave.
#include "TriggerSystem/Core/TriggerCondition.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "engine/core/event_list.h"
#include "engine/data/format.h"
#include "../flow_fixture.h"

namespace flow_test {
namespace {

class ConditionTest : public FlowTest {
 protected:
  // A condition over `n` watched switches ("S0".."Sn-1") that fires one target "Gate".
  TriggerCondition& Build(ConditionType type, int n) {
    TriggerCondition& c = Make<TriggerCondition>("Condition");
    c.conditionType = type;
    switches.clear();
    for (int i = 0; i < n; ++i) {
      switches.push_back(&MakeProbe(eng::Format("S{0}", i)));
      c.sources.emplace_back(switches.back());
    }
    gate = &MakeProbe("Gate");
    c.targets.emplace_back(gate);
    return c;
  }
  int gateRuns() const { return journal.Count("Gate run"); }

  std::vector<Probe*> switches;
  Probe* gate = nullptr;
};

TEST_F(ConditionTest, AllTriggeredFiresAtTheNextCheckAndAgainEveryIntervalWhileItHolds) {
  TriggerCondition& c = Build(ConditionType::AllTriggered, 2);
  c.transform().SetPosition({1, 2, 3});
  Run(0.5f, 0.05f);
  Fire(*switches[0]);
  Run(0.55f, 0.05f);  // checks run on frames 1, 3, 5, ...: the 21st frame has just checked
  EXPECT_EQ(gateRuns(), 0);
  Fire(*switches[1]);
  engine->Step(0.05f);
  EXPECT_EQ(gateRuns(), 0);  // the check is at most checkInterval away, not at once
  engine->Step(0.05f);
  ASSERT_EQ(gateRuns(), 1);
  const TriggerEventData& data = journal.entries.back().data;
  EXPECT_EQ(data.source.get(), &c.object());
  EXPECT_EQ(data.triggerPosition, glm::vec3(1, 2, 3));
  EXPECT_FALSE(data.triggeredBy);
  Run(1.0f, 0.05f);
  EXPECT_EQ(gateRuns(), 11);  // every 0.1 s while both stay triggered
  switches[0]->OnTriggerReset();
  Run(1.0f, 0.05f);
  EXPECT_EQ(gateRuns(), 11);
}

TEST_F(ConditionTest, AnyTriggeredOnceFiresInsideTheFirstExecutionThenStaysSilentUntilReset) {
  TriggerCondition& c = Build(ConditionType::AnyTriggered, 2);
  c.triggerOnce = true;
  engine->Step(0.05f);
  Fire(*switches[1]);
  // Fired at once, before the switch performed its own step.
  EXPECT_EQ(journal.Names(), (std::vector<std::string>{"Gate run", "S1 run"}));
  Fire(*switches[0]);
  Run(1, 0.05f);
  EXPECT_EQ(gateRuns(), 1);
  EXPECT_TRUE(c.hasTriggered());

  journal.Clear();
  c.ResetCondition();
  // The watched actions are reset, in list order; the targets are not.
  EXPECT_EQ(journal.Names(), (std::vector<std::string>{"S0 reset", "S1 reset"}));
  EXPECT_TRUE(gate->IsTriggered());
  EXPECT_FALSE(c.hasTriggered());
  Fire(*switches[0]);
  EXPECT_EQ(gateRuns(), 1);
}

TEST_F(ConditionTest, SequenceCompleteHoldsOnlyForTheLastRunsInListOrder) {
  struct Case {
    const char* name;
    std::vector<int> runs;      // indices of the watched actions, in execution order
    int firstHoldingRun;        // 1-based run after which the rule holds first; 0: never
    bool emptyMiddleEntry;      // the middle source is an empty entry
  };
  const Case cases[] = {
      {"0 2 1 0 1 2 holds at the sixth", {0, 2, 1, 0, 1, 2}, 6, false},
      {"0 and 1 alone never hold", {0, 1, 0, 1, 1}, 0, false},
      {"in order at once", {0, 1, 2}, 3, false},
      {"an empty entry is never recorded", {0, 2, 0, 2}, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Remake();
    journal.Clear();
    TriggerCondition& c = Build(ConditionType::SequenceComplete, 3);
    if (k.emptyMiddleEntry) c.sources[1].reset();
    c.autoCheck = false;
    engine->Step(0.05f);
    int first = 0;
    for (size_t i = 0; i < k.runs.size(); ++i) {
      Probe* s = switches[static_cast<size_t>(k.runs[i])];
      s->OnTriggerReset();
      Fire(*s);
      if (c.Evaluate() && !first) first = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(first, k.firstHoldingRun);
    EXPECT_LE(c.triggeredSequence().size(), 3u);  // only what the rule can look at is kept
  }
}

TEST_F(ConditionTest, RulesOverFlagsAndEmptyLists) {
  struct Case {
    const char* name;
    ConditionType type;
    int sources;
    std::vector<int> triggered;  // indices fired before the check
    int requiredCount;
    bool emptyEntry;  // a last, empty entry in sources
    bool holds;
  };
  using T = ConditionType;
  const Case cases[] = {
      {"all: empty list is false", T::AllTriggered, 0, {}, 1, false, false},
      {"all: both", T::AllTriggered, 2, {0, 1}, 1, false, true},
      {"all: an empty entry is passed over", T::AllTriggered, 2, {0, 1}, 1, true, true},
      {"all: only an empty entry", T::AllTriggered, 0, {}, 1, true, true},
      {"any: empty list is false", T::AnyTriggered, 0, {}, 1, false, false},
      {"any: one of two", T::AnyTriggered, 2, {1}, 1, false, true},
      {"none: empty list is true", T::NoneTriggered, 0, {}, 1, false, true},
      {"none: one fired", T::NoneTriggered, 2, {0}, 1, false, false},
      {"count: 2 of 3 reach 2", T::CountReached, 3, {0, 2}, 2, false, true},
      {"count: 1 of 3 misses 2", T::CountReached, 3, {2}, 2, false, false},
      {"count: 0 holds with nothing", T::CountReached, 3, {}, 0, false, true},
      {"sequence: empty list holds", T::SequenceComplete, 0, {}, 1, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Remake();
    journal.Clear();
    TriggerCondition& c = Build(k.type, k.sources);
    c.requiredCount = k.requiredCount;
    c.autoCheck = false;
    if (k.emptyEntry) c.sources.emplace_back();
    engine->Step(0.05f);
    for (int i : k.triggered) Fire(*switches[static_cast<size_t>(i)]);
    const int before = gateRuns();
    EXPECT_EQ(c.CheckCondition(), k.holds);
    EXPECT_EQ(gateRuns() - before, k.holds ? 1 : 0);
  }
}

TEST_F(ConditionTest, CountReachedZeroFiresOnTheFirstFrameAndNoneTriggeredUntilAnActionRuns) {
  TriggerCondition& count = Build(ConditionType::CountReached, 2);
  count.requiredCount = 0;
  count.triggerOnce = true;
  engine->Step(0.05f);
  EXPECT_EQ(gateRuns(), 1);

  Remake();
  journal.Clear();
  TriggerCondition& none = Build(ConditionType::NoneTriggered, 2);
  Run(0.5f, 0.05f);
  EXPECT_EQ(gateRuns(), 5);
  Fire(*switches[0]);
  Run(0.5f, 0.05f);
  EXPECT_EQ(gateRuns(), 5);
  (void)none;
}

TEST_F(ConditionTest, ValueCompareComparesANamedNumberOfEveryWatchedAction) {
  TriggerCondition& c = Build(ConditionType::ValueCompare, 2);
  c.autoCheck = false;
  c.valuePropertyName = "level";
  c.compareOperator = CompareOperator::GreaterOrEqual;
  c.compareValue = 2;
  engine->Step(0.05f);
  switches[0]->level = 3;
  switches[1]->level = 1;
  EXPECT_FALSE(c.CheckCondition());
  switches[1]->level = 2;
  EXPECT_TRUE(c.CheckCondition());
  c.compareOperator = CompareOperator::NotEqual;
  EXPECT_FALSE(c.CheckCondition());
  // Bools count as 0 and 1.
  c.valuePropertyName = "IsTriggered";
  c.compareOperator = CompareOperator::Equal;
  c.compareValue = 1;
  EXPECT_FALSE(c.CheckCondition());
  Fire(*switches[0]);
  Fire(*switches[1]);
  EXPECT_TRUE(c.CheckCondition());
  EXPECT_EQ(gateRuns(), 2);

  // A property that the watched action does not have: never holds, one warning on the first frame.
  Remake();
  TriggerCondition& bad = Build(ConditionType::ValueCompare, 1);
  bad.valuePropertyName = "speed";
  log->Clear();
  Run(0.5f, 0.05f);
  EXPECT_FALSE(bad.Evaluate());
  EXPECT_EQ(log->Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(log->Contains("has no number property \"speed\"")) << (log->lines().empty() ? "" : log->lines()[0].text);
}

TEST_F(ConditionTest, ADestroyedConditionNoLongerHearsItsActions) {
  TriggerCondition& c = Build(ConditionType::AnyTriggered, 1);
  engine->Step(0.05f);
  engine->DestroyImmediate(&c.object());
  Fire(*switches[0]);
  EXPECT_EQ(gateRuns(), 0);
  EXPECT_EQ(journal.Count("S0 run"), 1);
  EXPECT_EQ(switches[0]->OnTriggeredEvent.Count(), 0u);
}

TEST_F(ConditionTest, ATargetThatFreesTheConditionOrRefiresItIsSafe) {
  // The gate is also the watched action: without a guard the firing would never end. It nests
  // until the call chain finds the loop and stops it, with one error.
  TriggerCondition& c = Build(ConditionType::AnyTriggered, 1);
  c.targets[0] = switches[0];
  engine->Step(0.05f);
  log->Clear();
  Fire(*switches[0]);
  EXPECT_EQ(journal.Count("S0 run"), eng::CallChain::kMaxReentries);
  EXPECT_EQ(log->Count(eng::LogLevel::Error), 1);
  EXPECT_TRUE(log->Contains("Wiring loop"));

  // A target that destroys the condition at once stops the walk.
  Remake();
  journal.Clear();
  TriggerCondition& d = Build(ConditionType::AnyTriggered, 1);
  Probe& second = MakeProbe("Second");
  d.targets.emplace_back(&second);
  gate->onPerform = [&](TriggerEventData&) { engine->DestroyImmediate(&d.object()); };
  engine->Step(0.05f);
  Fire(*switches[0]);
  EXPECT_EQ(gateRuns(), 1);
  EXPECT_EQ(journal.Count("Second run"), 0);
  Run(0.5f);
}

TEST_F(ConditionTest, WatchesASequenceThroughItsOwnTriggeredFlag) {
  // A condition over a sequence and a switch: a sequence counts as triggered from its start.
  TriggerCondition& c = Build(ConditionType::AllTriggered, 1);
  TriggerSequence& seq = Make<TriggerSequence>("Seq");
  seq.AddStage("Only");
  c.sources.emplace_back(&seq);
  engine->Step(0.05f);
  Fire(*switches[0]);
  Run(0.3f, 0.05f);
  EXPECT_EQ(gateRuns(), 0);
  seq.StartSequence();
  Run(0.1f, 0.05f);
  EXPECT_GE(gateRuns(), 1);
}

}  // namespace
}  // namespace flow_test
