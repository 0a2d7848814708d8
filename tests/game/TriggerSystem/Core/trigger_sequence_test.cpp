// Staged sequences: the frame-by-frame pacing of a stage, waits, holds, loops, restarts by
// firing and by code, resets while waiting, skips, and the cases that must not hang or stick.
#include "../flow_fixture.h"

#include "TriggerSystem/Actions/EventAction.h"
#include "TriggerSystem/Core/TriggerSequence.h"
#include "engine/data/loader.h"

namespace flow_test {
namespace {

// Builds one sequence of probes per case and keeps two records: the journal from FlowTest holds
// what the actions did and on which frame, while events holds what the sequence announced.
// MakeSequence must run before Stage, and again after each Remake, because both work through seq.
class SequenceTest : public FlowTest {
 protected:
  // All three events write into one list, so a test can assert their order relative to each other,
  // such as "done 0" before "start 1", and not just that each was raised.
  TriggerSequence& MakeSequence() {
    seq = &Make<TriggerSequence>("Seq");
    seq->OnStageStarted.Subscribe([this](int i) { events.push_back("start " + std::to_string(i)); });
    seq->OnStageCompleted.Subscribe([this](int i) { events.push_back("done " + std::to_string(i)); });
    seq->OnSequenceCompleted.Subscribe([this] { events.push_back("complete"); });
    return *seq;
  }
  // Appends a stage with one probe per name.
  TriggerStage& Stage(std::initializer_list<const char*> names) {
    // The returned reference points into seq->stages. Finish setting up a stage before appending
    // the next one, since growing the list can move its elements.
    TriggerStage& st = seq->stages.emplace_back();
    for (const char* n : names) st.actions.emplace_back(&MakeProbe(n));
    return st;
  }
  // The frame of each journal entry with that text.
  std::vector<uint64_t> FramesOf(const std::string& what) const {
    // Keeps one entry per occurrence, so comparing the result with a one-element list proves both
    // the frame and that the action ran only once.
    std::vector<uint64_t> out;
    for (auto& e : journal.entries)
      if (e.what == what) out.push_back(e.frame);
    return out;
  }

  TriggerSequence* seq = nullptr;
  std::vector<std::string> events;
};

TEST_F(SequenceTest, AStageFiresItsActionsOnConsecutiveFramesThenWaitsItsDelayAfter) {
  MakeSequence();
  TriggerStage& one = Stage({"A", "B", "C"});
  // The empty entry sits between A and B. B is still expected one frame after A, so passing over
  // an entry must not use up a step.
  one.actions.insert(one.actions.begin() + 1, eng::Ref<TriggerableBase>());  // costs no frame
  one.delayAfter = 0.5f;
  TriggerStage& two = Stage({"D", "E"});
  two.parallel = true;
  seq->startTriggered = true;
  Run(1.5f);
  const uint64_t f0 = 0;  // started on the first frame; its first step runs at once
  EXPECT_EQ(FramesOf("A run"), std::vector<uint64_t>{f0});
  EXPECT_EQ(FramesOf("B run"), std::vector<uint64_t>{f0 + 1});
  EXPECT_EQ(FramesOf("C run"), std::vector<uint64_t>{f0 + 2});
  // delayAfter starts one frame after the third action: 0.5 s at 0.1 s a frame.
  ASSERT_EQ(FramesOf("D run").size(), 1u);
  // C runs on frame 2, the wait begins on frame 3 and lasts 0.5 / 0.1 = 5 frames, so D runs on
  // frame 8.
  EXPECT_EQ(FramesOf("D run")[0], f0 + 3 + 5);
  EXPECT_EQ(FramesOf("E run"), FramesOf("D run"));  // parallel: same frame
  EXPECT_EQ(events, (std::vector<std::string>{"start 0", "done 0", "start 1", "done 1", "complete"}));
  EXPECT_FALSE(seq->IsRunning());
  EXPECT_TRUE(seq->IsTriggered());
  // One record per stage, from the sequence, carrying the stage index.
  EXPECT_EQ(journal.entries[0].data.source.get(), &seq->object());
  EXPECT_EQ(journal.entries[0].data.stageIndex, 0);
  EXPECT_EQ(journal.entries.back().data.stageIndex, 1);
}

// loopCount counts the restarts after the first pass, so 2 gives three passes and 0 gives one. A
// negative count has no end, and without loop the count is ignored, as the 5 in the first case
// shows.
TEST_F(SequenceTest, LoopCountDecidesHowManyPassesRun) {
  struct Case {
    const char* name;
    bool loop;
    int loopCount;
    int passes;  // after 10 s; -1: still running
  };
  const Case cases[] = {
      {"no loop", false, 5, 1},
      {"loop 0 never restarts", true, 0, 1},
      {"loop 2 runs three times", true, 2, 3},
      {"loop -1 runs until stopped", true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Remake();
    journal.Clear();
    events.clear();
    MakeSequence();
    // The wait makes a pass last at least 0.5 s, so 10 s leave room for about 20 passes at most.
    // The bound of 15 for the endless case allows for the extra frames a pass may spend between
    // its waits.
    Stage({"A"}).delayBefore = 0.5f;
    seq->loop = c.loop;
    seq->loopCount = c.loopCount;
    seq->StartSequence();
    Run(10);
    if (c.passes < 0) {
      EXPECT_TRUE(seq->IsRunning());
      EXPECT_GE(journal.Count("A run"), 15);
      seq->StopSequence();
      // The count is taken right after the stop and compared again 2 s later, which is time enough
      // for several more passes if the loop were still alive.
      const int runs = journal.Count("A run");
      Run(2);
      EXPECT_EQ(journal.Count("A run"), runs);
    } else {
      EXPECT_EQ(journal.Count("A run"), c.passes);
      EXPECT_FALSE(seq->IsRunning());
      // Completion is announced once for the whole run, not once per pass, even when the stage ran
      // three times.
      EXPECT_EQ(std::count(events.begin(), events.end(), "complete"), 1);
    }
  }
}

// A once-only action stays triggered after its first run, so later passes skip it unless it is
// reset in between. With three passes there are two gaps, hence 3 runs and 2 resets: the last pass
// is not followed by a reset.
TEST_F(SequenceTest, ResetOnCompleteLetsOnceOnlyActionsRunInEveryPass) {
  for (bool resetOnComplete : {false, true}) {
    SCOPED_TRACE(resetOnComplete);
    Remake();
    journal.Clear();
    MakeSequence();
    TriggerStage& st = Stage({"A"});
    st.delayAfter = 0.2f;
    st.actions[0]->triggerOnce = true;
    seq->loop = true;
    seq->loopCount = 2;
    seq->resetOnComplete = resetOnComplete;
    seq->StartSequence();
    Run(3);
    EXPECT_EQ(journal.Count("A run"), resetOnComplete ? 3 : 1);
    EXPECT_EQ(journal.Count("A reset"), resetOnComplete ? 2 : 0);
  }
}

TEST_F(SequenceTest, AHoldAfterEveryStageButTheLastIsReleasedByNextStage) {
  MakeSequence();
  Stage({"A"});
  Stage({"B"}).delayBefore = 0.3f;
  Stage({"C"});
  seq->pauseOnStageComplete = true;
  seq->StartSequence();
  Run(1);
  EXPECT_EQ(journal.Names(), std::vector<std::string>{"A run"});
  EXPECT_TRUE(seq->IsPaused());
  // During this hold the index still names the finished stage. It moves on only after the release,
  // unlike a plain pause, which takes effect once the index has advanced.
  EXPECT_EQ(seq->CurrentStageIndex(), 0);
  seq->NextStage();
  Run(0.2f);
  EXPECT_EQ(journal.Count("B run"), 0);  // the next stage's delayBefore runs after the release
  Run(0.2f);
  EXPECT_EQ(journal.Count("B run"), 1);
  Run(1);
  EXPECT_TRUE(seq->IsPaused());
  // ResumeSequence lifts the hold just as NextStage did for the first one, so either call may be
  // used to go on.
  seq->ResumeSequence();
  Run(0.3f);
  EXPECT_EQ(journal.Count("C run"), 1);
  EXPECT_FALSE(seq->IsPaused());  // no hold after the last stage
  EXPECT_FALSE(seq->IsRunning());
}

TEST_F(SequenceTest, APauseIsHonouredBeforeTheNextStageBegins) {
  MakeSequence();
  Stage({"A"}).delayAfter = 0.5f;
  Stage({"B"});
  seq->StartSequence();
  seq->PauseSequence();  // set during stage 0's delayAfter: stage 1 waits
  Run(2);
  EXPECT_EQ(journal.Count("B run"), 0);
  // The pause did not cut stage 0's wait short or freeze it: that stage ended, the index moved to
  // 1, and only then did the sequence stop, ahead of B.
  EXPECT_EQ(seq->CurrentStageIndex(), 1);
  seq->TogglePause();
  Run(0.2f);
  EXPECT_EQ(journal.Count("B run"), 1);
}

TEST_F(SequenceTest, FiringStartsOnlyAnIdleSequenceAndTheOnceRuleHoldsUntilReset) {
  MakeSequence();
  Stage({"A"}).delayAfter = 0.5f;
  seq->triggerOnce = true;
  Fire(*seq);
  Fire(*seq);  // running (and triggered): nothing
  Run(1);
  EXPECT_EQ(journal.Count("A run"), 1);
  EXPECT_FALSE(seq->IsRunning());
  Fire(*seq);  // finished, still triggered: the once rule ignores it
  Run(1);
  EXPECT_EQ(journal.Count("A run"), 1);
  // The once rule guards firing only. StartSequence bypasses it, even though the triggered flag is
  // still set from the first run.
  seq->StartSequence();  // code still restarts it
  Run(1);
  EXPECT_EQ(journal.Count("A run"), 2);
  seq->OnTriggerReset();
  Fire(*seq);
  Run(1);
  EXPECT_EQ(journal.Count("A run"), 3);
}

TEST_F(SequenceTest, AResetWhileWaitingStopsAtOnceAndResetsEveryStageAction) {
  MakeSequence();
  Stage({"A", "B"}).parallel = true;
  Stage({"C"}).delayBefore = 1;
  seq->stages[1].actions.emplace_back();  // empty entries are passed over
  seq->StartSequence();
  // After 0.5 s the sequence is inside the 1 s delayBefore of stage 1, so C has not run yet. It is
  // reset all the same, because the reset walks all stages and not just those already played.
  Run(0.5f);
  journal.Clear();
  seq->OnTriggerReset();
  EXPECT_EQ(journal.Names(), (std::vector<std::string>{"A reset", "B reset", "C reset"}));
  EXPECT_FALSE(seq->IsRunning());
  EXPECT_FALSE(seq->IsTriggered());
  EXPECT_EQ(seq->CurrentStageIndex(), 0);
  Run(2);
  EXPECT_EQ(journal.Count("C run"), 0);
  // The waiting routine must be gone from the engine, not merely prevented from firing C.
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(SequenceTest, SkipToStageDuringAStageRenamesItsRestAndGoesOnAfterTheNewIndex) {
  MakeSequence();
  Stage({"A"}).delayAfter = 0.5f;
  Stage({"B"});
  Stage({"C"});
  Stage({"D"});
  seq->StartSequence();
  // A already ran inside StartSequence, so this lands in stage 0's delayAfter. Only the index
  // changes: the wait in progress finishes, is reported as "done 2", and the sequence continues
  // with 3. Neither B nor C runs, so the stage skipped to is itself passed over.
  seq->SkipToStage(2);
  seq->SkipToStage(9);   // out of range: ignored
  seq->SkipToStage(-1);
  Run(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start 0", "done 2", "start 3", "done 3", "complete"}));
  EXPECT_EQ(journal.Names(), (std::vector<std::string>{"A run", "D run"}));
}

TEST_F(SequenceTest, AnEndlessLoopThatNeverWaitsGivesBackOneFramePerPass) {
  MakeSequence();
  TriggerStage& st = Stage({"A"});
  st.waitForCompletion = false;
  seq->loop = true;
  seq->StartSequence();  // returns: the pass yields before it loops
  Run(1);
  // One run happens inside the start call and one on each of the ten frames of 0.1 s, which makes
  // 11. Without the yield between passes, StartSequence would never return.
  EXPECT_EQ(journal.Count("A run"), 11);
  EXPECT_TRUE(seq->IsRunning());
}

TEST_F(SequenceTest, WithoutStagesItCompletesInsideTheStartCall) {
  MakeSequence();
  seq->StartSequence();
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
  EXPECT_FALSE(seq->IsRunning());
  EXPECT_TRUE(seq->IsTriggered());
  // With no stages there is nothing to divide the index by, so progress must come out as 0 and not
  // as an invalid number.
  EXPECT_FLOAT_EQ(seq->Progress(), 0);
}

TEST_F(SequenceTest, DeactivationEndsThePassAndTheSequenceCanStartAgain) {
  MakeSequence();
  Stage({"A"});
  Stage({"B"}).delayBefore = 1;
  seq->StartSequence();
  Run(0.3f);
  seq->object().SetActive(false);
  EXPECT_FALSE(seq->IsRunning());
  Run(2);
  EXPECT_EQ(journal.Count("B run"), 0);
  seq->object().SetActive(true);
  // Activating the object again does not resume the old pass. The new start begins at stage 0,
  // which is why A runs a second time while B runs once.
  seq->StartSequence();
  Run(1.5f);
  EXPECT_EQ(journal.Count("A run"), 2);
  EXPECT_EQ(journal.Count("B run"), 1);

  // Started while inactive, nothing runs and nothing sticks.
  seq->object().SetActive(false);
  seq->StartSequence();
  EXPECT_FALSE(seq->IsRunning());
}

// An action runs in the middle of the sequence's own step, so after each action the sequence has
// to find out whether its pass is still current, or whether it still exists, before it touches the
// next one.
TEST_F(SequenceTest, ActionsThatStopRestartResetOrFreeTheSequenceMidStage) {
  // Each case: what stage 0's first action does to the sequence; stage 0 has a second action.
  struct Case {
    const char* name;
    std::function<void(TriggerSequence&)> act;
    int secondRuns;
    bool running;
  };
  const Case cases[] = {
      {"stop", [](TriggerSequence& s) { s.StopSequence(); }, 0, false},
      {"reset", [](TriggerSequence& s) { s.OnTriggerReset(); }, 0, false},
      {"fire itself", [](TriggerSequence& s) { FlowTest::Fire(s); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Remake();
    journal.Clear();
    MakeSequence();
    TriggerStage& st = Stage({"A", "B"});
    // The long wait keeps an undisturbed sequence running at the 0.5 s check. Without it, the
    // "fire itself" case would have finished and could not be told from a stopped one.
    st.delayAfter = 5;
    // The cast holds because Stage puts nothing but probes into a stage.
    static_cast<Probe*>(st.actions[0].get())->onPerform = [&](TriggerEventData&) { c.act(*seq); };
    seq->StartSequence();
    Run(0.5f);
    EXPECT_EQ(journal.Count("B run"), c.secondRuns);
    EXPECT_EQ(seq->IsRunning(), c.running);
  }

  // Stopped and restarted from inside a stage: the old pass ends, the new one runs alone.
  Remake();
  journal.Clear();
  MakeSequence();
  TriggerStage& st = Stage({"A", "B"});
  int starts = 0;
  static_cast<Probe*>(st.actions[0].get())->onPerform = [&](TriggerEventData&) {
    // The restart runs A again at once, nested inside this very callback. The counter lets only
    // the first call restart, or the nesting would not end.
    if (starts++ == 0) {
      seq->StopSequence();
      seq->StartSequence();
    }
  };
  seq->StartSequence();
  Run(1);
  EXPECT_EQ(journal.Count("A run"), 2);
  // A second B run would mean that the old pass had carried on beside the new one.
  EXPECT_EQ(journal.Count("B run"), 1);

  // Freed by its own action.
  Remake();
  journal.Clear();
  MakeSequence();
  TriggerStage& st2 = Stage({"A", "B"});
  static_cast<Probe*>(st2.actions[0].get())->onPerform = [&](TriggerEventData&) {
    // From here on seq points to a destroyed component, so the checks below read only the journal
    // and the engine.
    engine->DestroyImmediate(&seq->object());
  };
  seq->StartSequence();
  Run(1);
  EXPECT_EQ(journal.Count("B run"), 0);
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(SequenceTest, ASequenceAmongItsOwnActionsResetsWithoutRecursingForever) {
  MakeSequence();
  TriggerStage& st = Stage({"A"});
  // When its turn comes, the sequence fires itself while running, which does nothing. The reset is
  // the harder case, as walking the stage actions leads back to the sequence being reset.
  st.actions.emplace_back(seq);
  seq->StartSequence();
  Run(0.3f);
  journal.Clear();
  seq->OnTriggerReset();
  EXPECT_EQ(journal.Names(), std::vector<std::string>{"A reset"});
  EXPECT_FALSE(seq->IsRunning());
}

TEST_F(SequenceTest, StartTriggerAndAutoStartStartOnce) {
  for (int mode = 0; mode < 3; ++mode) {  // start trigger, auto start, both
    SCOPED_TRACE(mode);
    Remake();
    journal.Clear();
    MakeSequence();
    Stage({"A"}).delayAfter = 0.3f;
    // Mode 0 sets only startTriggered, mode 1 only autoStart and mode 2 both. In mode 2 the second
    // start must find the sequence already started, or A would run twice.
    seq->startTriggered = mode != 1;
    seq->autoStart = mode != 0;
    engine->Step(0.1f);
    EXPECT_TRUE(seq->IsRunning());
    Run(1);
    EXPECT_EQ(journal.Count("A run"), 1);
  }
}

TEST_F(SequenceTest, EditorAidsAndStageEditing) {
  MakeSequence();
  eng::Registry::Get().RunCommand(*seq, "AddNewStage");
  seq->AddStage();
  seq->AddActionToStage(1, &MakeProbe("X"));
  seq->AddActionToStage(1, nullptr);  // kept: passed over when run
  seq->AddActionToStage(2, &MakeProbe("Y"));  // no such stage
  ASSERT_EQ(seq->stages.size(), 2u);
  EXPECT_EQ(seq->stages[0].stageName, "Stage 0");
  EXPECT_EQ(seq->stages[1].stageName, "New Stage");
  EXPECT_EQ(seq->stages[1].actions.size(), 2u);
  EXPECT_TRUE(seq->stages[0].waitForCompletion);
  const eng::FieldInfo* color = seq->type()->FindField("progressColor");
  ASSERT_TRUE(color);
  EXPECT_EQ(std::get<eng::Color>(color->get(seq)), (eng::Color{1, 0.92156863f, 0.015686275f, 1}));
  // Skipping works on an idle sequence too and just moves the index. Index 1 of 2 stages gives a
  // progress of 0.5, and the colour, computed on reading, has its red and blue halved from their
  // values at progress 0.
  seq->SkipToStage(1);
  EXPECT_FLOAT_EQ(seq->Progress(), 0.5f);
  const eng::Color half = std::get<eng::Color>(color->get(seq));
  EXPECT_FLOAT_EQ(half.r, 0.5f);
  EXPECT_FLOAT_EQ(half.b, 0.015686275f / 2);
}

TEST_F(SequenceTest, WiredStageEditingTakesTheOperationsOwnArgumentsAndDefaults) {
  // AddStage without an argument names the stage as the operation does; AddActionToStage gets
  // both its arguments, and an index beyond the stages does nothing.
  WriteAsset("templates/edit.json", R"({"name": "Edit", "children": [
    {"id": 1, "name": "Seq", "components": [{"type": "TriggerSequence", "id": 2}]},
    {"id": 3, "name": "Probe", "components": [{"type": "FlowProbe", "id": 4}]},
    {"id": 5, "name": "Editor", "components": [{"type": "EventAction", "id": 6, "onTriggered": [
      {"target": 2, "method": "AddStage"},
      {"target": 2, "method": "AddStage", "argument": "Second"},
      {"target": 2, "method": "AddActionToStage", "arguments": [1, 4]},
      {"target": 2, "method": "AddActionToStage", "arguments": [2, 4]}]}]}]})");
  std::vector<std::string> errors;
  eng::Object* root = eng::Instantiate(*engine, *engine->assets().Load<eng::Template>("templates/edit.json"), {}, {},
                                       nullptr, &errors);
  ASSERT_TRUE(root && errors.empty()) << (errors.empty() ? "" : errors[0]);
  engine->Step(0.1f);
  // The wired calls run in list order, which matters here: stage 1 exists only after the second
  // AddStage, so the third call can fill it, while index 2 is still beyond the end for the fourth.
  Fire(*root->GetComponentInChildren<EventAction>());
  auto* edited = root->GetComponentInChildren<TriggerSequence>();
  ASSERT_EQ(edited->stages.size(), 2u);
  EXPECT_EQ(edited->stages[0].stageName, "New Stage");
  EXPECT_EQ(edited->stages[1].stageName, "Second");
  EXPECT_TRUE(edited->stages[0].actions.empty());
  ASSERT_EQ(edited->stages[1].actions.size(), 1u);
  // The 4 in the wired arguments is the id of the probe component in the template, and it must
  // arrive as a reference to the instantiated probe.
  EXPECT_EQ(edited->stages[1].actions[0].get(), root->GetComponentInChildren<Probe>());
}

}  // namespace
}  // namespace flow_test
