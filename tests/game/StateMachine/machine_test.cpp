// The state machine component: first frame, per-frame order, transitions, logs and history.
#include <gtest/gtest.h>

#include <algorithm>

#include "sm_test_support.h"

namespace {

using sm_test::CountingCondition;
using Journal = std::vector<std::string>;

// Checks the machine by the sequence of calls its states receive. Recording states append entries
// such as "Walk.Enter" to a shared journal, so one comparison covers both which hooks ran and in
// what order. A test lists states and transitions before the first frame, because that frame
// initialises the listed states and enters the initial one. Parameters and triggers are then set
// in the shared store between frames, and the next frame's transition check sees them. Conditions
// that count their calls show which transitions were never evaluated.
class MachineTest : public sm_test::StateMachineTest {
 protected:
  void SetUp() override {
    StateMachineTest::SetUp();
    idle = MakeState("Idle");
    walk = MakeState("Walk");
    jump = MakeState("Jump");
  }
  // Idle, Walk and Jump listed; Idle first.
  sm::StateMachine& Standard() {
    auto& m = MakeMachine();
    m.States = {idle, walk, jump};
    m.InitialState = idle;
    return m;
  }
  std::shared_ptr<sm_test::RecordingState> idle, walk, jump;
};

TEST_F(MachineTest, FirstFrameInitialisesListedStatesThenEntersTheInitialOne) {
  auto& m = MakeMachine();
  m.States = {idle, nullptr, walk};
  m.InitialState = jump;  // not listed: entered without being initialised
  std::vector<std::pair<sm::State*, sm::State*>> changes;
  m.OnStateChanged.Subscribe([&](sm::State* from, sm::State* to) { changes.push_back({from, to}); });
  Frames(1, 0.25f);
  // The null entry in the list is passed over. The initial state is entered and also updated
  // within this one frame, which is why its time already reads 0.25 further down.
  EXPECT_EQ(journal, (Journal{"Idle.Initialize", "Walk.Initialize", "Jump.Enter", "Jump.Update", "Jump.LateUpdate"}));
  EXPECT_EQ(idle->Machine(), &m);
  EXPECT_EQ(jump->Machine(), nullptr);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, nullptr);
  EXPECT_EQ(changes[0].second, jump.get());
  EXPECT_EQ(m.CurrentState(), jump.get());
  EXPECT_TRUE(jump->IsActive());
  EXPECT_FLOAT_EQ(jump->StateTime(), 0.25f) << "entered before the machine's first update";
  EXPECT_EQ(Errors(), 0);
}

TEST_F(MachineTest, WithoutInitialStateItReportsAndStillClearsTriggers) {
  auto& m = MakeMachine();
  m.States = {idle};
  Frames(1);
  EXPECT_TRUE(log->Contains("Initial State is not set!"));
  EXPECT_EQ(m.CurrentState(), nullptr);
  Store().SetTrigger("Jump");
  Frames(1);
  EXPECT_FALSE(Store().GetTrigger("Jump"));
  // A failed start does not lock the machine: a direct transition still works, even to a state
  // that is not listed.
  m.TransitionToState(walk);
  EXPECT_EQ(m.CurrentState(), walk.get());
}

TEST_F(MachineTest, FrameOrderAroundATransition) {
  auto& m = Standard();
  m.Transitions = {sm_test::Transition(idle, walk, {sm_test::BoolIs("Go")})};
  // A step of 10 s is longer than the frames run here, which keeps FixedUpdate entries out of the
  // first journal comparison.
  engine->time().fixedDeltaTime = 10;  // no physics step in these frames
  Frames(1);
  journal.clear();
  Store().SetBool("Go", true);
  Frames(1);
  // The old state's update still runs in the frame of the change; the new state gets its
  // after-frame step in the same frame.
  EXPECT_EQ(journal, (Journal{"Idle.Update", "Idle.Exit", "Walk.Enter", "Walk.LateUpdate"}));
  EXPECT_FALSE(idle->IsActive());
  EXPECT_TRUE(walk->IsActive());
  // Entering happens after the frame's update, so the new state has not been advanced yet.
  EXPECT_EQ(walk->StateTime(), 0.f);
  journal.clear();
  engine->time().fixedDeltaTime = 0.01f;
  Frames(1, 0.05f);
  // Physics steps come first in a frame, one FixedUpdate each.
  ASSERT_GE(journal.size(), 3u);
  Journal steps(journal.begin(), journal.end() - 2);
  // Builds a journal of the same length filled with one entry, so any other call among the steps
  // would fail the comparison.
  EXPECT_EQ(steps, Journal(steps.size(), "Walk.FixedUpdate"));
  EXPECT_EQ(Journal(journal.end() - 2, journal.end()), (Journal{"Walk.Update", "Walk.LateUpdate"}));
}

TEST_F(MachineTest, TheEarlierSatisfiedTransitionWinsAndStopsTheWalk) {
  auto& m = Standard();
  auto laterGuard = std::make_shared<CountingCondition>(true);
  auto otherFrom = std::make_shared<CountingCondition>(true);
  m.Transitions = {sm_test::Transition(walk, jump, {otherFrom}),  // leaves another state: skipped
                   sm_test::Transition(idle, walk, {std::make_shared<CountingCondition>(true)}),
                   sm_test::Transition(idle, jump, {laterGuard})};
  // A single frame is run on purpose: in a second one the first transition, from Walk to Jump,
  // would apply and move the machine on.
  Frames(1);
  EXPECT_EQ(m.CurrentState(), walk.get());
  // Zero calls means that the condition was not even evaluated. Conditions of transitions behind
  // the winner, or leaving another state, therefore cannot be relied on to run every frame.
  EXPECT_EQ(laterGuard->calls, 0);
  EXPECT_EQ(otherFrom->calls, 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Walk.Enter"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Jump.Enter"), 0) << "one transition per frame";
}

TEST_F(MachineTest, ASatisfiedTransitionToTheCurrentOrToNoStateBlocksLaterOnes) {
  auto& m = Standard();
  m.EnableDebug = true;
  auto later = std::make_shared<CountingCondition>(true);
  // A transition from Idle to Idle changes nothing, yet being satisfied it ends the search. In
  // three frames the way to Walk is never looked at, so the order of the list matters.
  m.Transitions = {sm_test::Transition(idle, idle, {std::make_shared<CountingCondition>(true)}),
                   sm_test::Transition(idle, walk, {later})};
  Frames(3);
  EXPECT_EQ(m.CurrentState(), idle.get());
  EXPECT_EQ(later->calls, 0);
  EXPECT_TRUE(log->Contains("Already in state: Idle"));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Idle.Exit"), 0);

  // The list is read afresh each frame, so the edit takes effect on the running machine.
  m.Transitions[0].ToState = nullptr;
  log->Clear();
  Frames(2);
  EXPECT_EQ(m.CurrentState(), idle.get());
  EXPECT_EQ(later->calls, 0);
  EXPECT_EQ(Errors(), 2) << "\"Cannot transition to null state!\" every frame";
  EXPECT_TRUE(log->Contains("Cannot transition to null state!"));
}

TEST_F(MachineTest, ATriggerFiresOneTransitionAndIsGoneAfterTheFrame) {
  auto& m = Standard();
  // Both directions wait for the same trigger. If it survived the frame, the machine would return
  // to Idle in the next one.
  m.Transitions = {sm_test::Transition(idle, jump, {sm_test::TriggerIs("Jump")}),
                   sm_test::Transition(jump, idle, {sm_test::TriggerIs("Jump")})};
  Frames(1);
  Store().SetTrigger("Jump");  // set between frames: seen by the next frame's check
  Frames(1);
  EXPECT_EQ(m.CurrentState(), jump.get());
  EXPECT_FALSE(Store().GetTrigger("Jump"));
  Frames(1);
  EXPECT_EQ(m.CurrentState(), jump.get()) << "the trigger was cleared, so it does not bounce back";
}

TEST_F(MachineTest, DebugSwitchesLogsAndHistory) {
  auto& m = Standard();
  Frames(1);
  m.TransitionToState(walk);
  EXPECT_EQ(log->lines().size(), 0u) << "no line without EnableDebug";
  // Two state changes have happened by now, the initial entry and the one to Walk, but neither is
  // recorded while debugging is off.
  EXPECT_TRUE(m.History().empty());

  m.EnableDebug = true;
  m.LogTransitionChecks = true;
  m.Transitions = {sm_test::Transition(walk, jump, {std::make_shared<CountingCondition>(true)})};
  Frames(1);
  EXPECT_TRUE(log->Contains("[StateMachine] Transition condition met: Walk -> Jump"));
  EXPECT_TRUE(log->Contains("[StateMachine] Exiting State: Walk"));
  EXPECT_TRUE(log->Contains("[StateMachine] Entering State: Jump"));
  m.LogStateChanges = false;
  log->Clear();
  m.TransitionToState(idle);
  EXPECT_EQ(log->lines().size(), 0u);
  EXPECT_EQ(m.History().size(), 2u) << "the history does not depend on LogStateChanges";

  m.Transitions.clear();
  // The clock is set by hand to give the new entries a known time stamp, written with two
  // decimals.
  engine->time().time = 12.3;
  // The machine is in Idle, so starting with Walk makes all twelve calls real changes; a call for
  // the current state would not be one. The last, i = 11, goes to Idle.
  for (int i = 0; i < 12; ++i) m.TransitionToState(i % 2 ? idle : walk);
  ASSERT_EQ(m.History().size(), sm::StateMachine::MaxHistorySize);
  EXPECT_EQ(m.History().back(), "12.30s - Idle");
  // Two older entries and twelve new ones make fourteen. The oldest are dropped to keep the limit,
  // so the front already carries the new time.
  EXPECT_EQ(m.History().front(), "12.30s - Walk");
}

TEST_F(MachineTest, TransitionByNameUsesTheFirstListedMatch) {
  auto& m = Standard();
  auto otherIdle = MakeState("Idle");
  m.States = {nullptr, walk, idle, otherIdle};
  m.InitialState = walk;
  Frames(1);
  // The fixture made a state of this name, but the search covers only the machine's own list.
  m.TransitionToState(std::string("Jump"));
  EXPECT_TRUE(log->Contains("State not found: Jump"));
  EXPECT_EQ(m.CurrentState(), walk.get());
  m.TransitionToState(std::string("idle"));
  EXPECT_EQ(m.CurrentState(), walk.get()) << "names are case-sensitive";
  m.ForceStateChange("Idle");
  // Two listed states share this name, and the one that comes first is taken.
  EXPECT_EQ(m.CurrentState(), idle.get());
  // The type is spelled out because a bare nullptr could convert to a string as well as to a
  // shared pointer, which leaves the overload ambiguous.
  m.TransitionToState(std::shared_ptr<sm::State>());
  EXPECT_TRUE(log->Contains("Cannot transition to null state!"));
  EXPECT_EQ(m.CurrentState(), idle.get());
}

TEST_F(MachineTest, ValidateConfigurationListsEveryIssue) {
  auto& m = MakeMachine();
  m.ValidateConfiguration();
  m.States = {idle, nullptr, nullptr};
  // The first transition lacks both ends and is reported twice. With the missing initial state,
  // two null states and the second transition's target that makes 1 + 2 + 2 + 1 = 6 issues.
  m.Transitions = {sm_test::Transition(nullptr, nullptr, {}), sm_test::Transition(idle, nullptr, {})};
  log->Clear();
  m.ValidateConfiguration();
  std::vector<std::string> lines;
  for (auto& l : log->lines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"State Machine has 6 configuration issues:",
                                             "  \xE2\x80\xA2 Initial State is not set",
                                             "  \xE2\x80\xA2 Null state found in States list",
                                             "  \xE2\x80\xA2 Null state found in States list",
                                             "  \xE2\x80\xA2 Transition with null FromState found",
                                             "  \xE2\x80\xA2 Transition with null ToState found",
                                             "  \xE2\x80\xA2 Transition with null ToState found"}));
  // The heading counts as an error too, so six issues give seven lines.
  EXPECT_EQ(Errors(), 7);

  m.InitialState = idle;
  m.States = {idle};
  // A transition to its own state, without conditions, passes as valid.
  m.Transitions = {sm_test::Transition(idle, idle, {})};
  log->Clear();
  m.ValidateConfiguration();
  ASSERT_EQ(log->lines().size(), 1u);
  EXPECT_EQ(log->lines()[0].level, eng::LogLevel::Info);
  EXPECT_EQ(log->lines()[0].text, "<color=green>\xE2\x9C\x93 State Machine configuration is valid!</color>");
}

TEST_F(MachineTest, EditorAids) {
  auto& m = MakeMachine();
  sm::StateTransition none = m.AddNewTransition();
  // With no states listed there is nothing to suggest, so both ends stay empty.
  EXPECT_FALSE(none.FromState || none.ToState);
  m.States = {idle};
  EXPECT_EQ(m.AddNewTransition().ToState, idle);
  m.States = {nullptr, walk, idle};
  EXPECT_EQ(m.GetStateNames(), (std::vector<std::string>{"Walk", "Idle"}));
  // The suggested target is the first state that is not null, here the second entry.
  EXPECT_EQ(m.AddNewTransition().ToState, walk);
  EXPECT_TRUE(m.Transitions.empty()) << "the new transition is not added";

  WriteAsset("states/a_idle.json", R"({"type": "IdleState"})");
  WriteAsset("states/b_jump.json", R"({"type": "JumpingState"})");
  // This asset lies in the same folder but is not a state, so it must be left out by its type and
  // without an error.
  WriteAsset("states/chapter.json", R"({"type": "ChapterData"})");
  WriteAsset("scenes/s.json", R"({"objects": []})");
  // What was listed before goes, whether it is a state of the folder or not.
  auto listed = engine->assets().Load<sm::State>("states/b_jump.json");
  m.States = {listed, nullptr, walk};
  m.AddAllStatesInProject();
  EXPECT_EQ(m.GetStateNames(), (std::vector<std::string>{"a_idle", "b_jump"}));
  EXPECT_EQ(m.States.size(), 2u);
  EXPECT_EQ(m.States[1], listed) << "the folder's state is the one already loaded";
  EXPECT_EQ(Errors(), 0);
}

TEST_F(MachineTest, TwoMachinesShareOneStateObjectAndOneStore) {
  auto& a = MakeMachine("A");
  auto& b = MakeMachine("B");
  a.States = b.States = {idle, walk};
  a.InitialState = b.InitialState = idle;
  b.Transitions = {sm_test::Transition(idle, walk, {sm_test::TriggerIs("Go")})};
  Frames(1);
  // Both machines initialise the same object, and its single back reference keeps the later one.
  EXPECT_EQ(idle->Machine(), &b) << "the last machine to initialise the state is its machine";
  Store().SetTrigger("Go");
  Frames(1);
  EXPECT_EQ(b.CurrentState(), walk.get());
  EXPECT_EQ(a.CurrentState(), idle.get());
  // The active flag lives in the shared state, not in the machine. Machine a is still in Idle, yet
  // the state reports itself inactive, so the flag says nothing reliable about one machine when
  // states are shared.
  EXPECT_FALSE(idle->IsActive()) << "b's exit is seen by a as well";
}

}  // namespace
