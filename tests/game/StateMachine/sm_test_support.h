/*
 * A test on StateMachineTest builds states with MakeState, joins them with Transition and guards
 * such as BoolIs, hands both to a machine from MakeMachine and then runs frames. The states append
 * to one journal owned by the fixture, so the order of hooks across several states can be compared
 * as a single list. Guards read the parameters that the test writes through Store(). A test that
 * needs physics calls RemakeWithPhysics before it creates objects, because that call replaces the
 * engine.
 */
#pragma once
// Shared set-up of the state machine tests: an engine with input (and, when asked, physics),
// states that record their hooks, and conditions that count their evaluations.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "game/StateMachine/StateMachine.h"
#include "game/StateMachine/StateMachineParameters.h"
#include "support/fixture.h"

namespace sm = ::StateMachine;

namespace sm_test {

// Records every hook as "<state>.<hook>" into a shared journal.
class RecordingState : public sm::State {
 public:
  // The journal may be null, in which case nothing is recorded. It is not owned and has to outlive
  // the state.
  RecordingState(std::string name, std::vector<std::string>* journal) : journal_(journal) {
    SetIdentity(nullptr, std::move(name));
  }
  void Initialize(sm::StateMachine& machine) override {
    // The base runs first, so the note is written only once its own initialisation has finished.
    State::Initialize(machine);
    Note("Initialize");
  }
  float enteredAtStateTime = -1;

 protected:
  void OnEnter() override { Note("Enter"); }
  void OnExit() override { Note("Exit"); }
  void OnUpdate() override { Note("Update"); }
  void OnFixedUpdate() override { Note("FixedUpdate"); }
  void OnLateUpdate() override { Note("LateUpdate"); }

 private:
  void Note(const char* hook) {
    if (journal_) journal_->push_back(name() + "." + hook);
  }
  std::vector<std::string>* journal_;
};

// A guard with a fixed answer that counts how often it was asked.
class CountingCondition : public sm::TransitionCondition {
 public:
  explicit CountingCondition(bool answer) : answer(answer) {}
  bool IsMet() const override {
    ++calls;
    return answer;
  }
  std::string GetConditionName() const override { return "Counting"; }
  const char* KindName() const override { return "Counting"; }
  bool answer;
  // Mutable because IsMet is const, yet each evaluation must be counted.
  mutable int calls = 0;
};

inline std::shared_ptr<sm::BoolCondition> BoolIs(const std::string& name, bool expected = true) {
  auto c = std::make_shared<sm::BoolCondition>();
  c->BoolParameterName = name;
  c->ExpectedValue = expected;
  return c;
}

inline std::shared_ptr<sm::TriggerCondition> TriggerIs(const std::string& name) {
  auto c = std::make_shared<sm::TriggerCondition>();
  c->TriggerParameterName = name;
  return c;
}

// Null states and null guards are passed on unchanged, which lets tests check a transition by
// itself or with an empty slot.
inline sm::StateTransition Transition(std::shared_ptr<sm::State> from, std::shared_ptr<sm::State> to,
                                      std::vector<std::shared_ptr<sm::TransitionCondition>> conditions,
                                      sm::StateTransition::TransitionLogic logic =
                                          sm::StateTransition::TransitionLogic::AND) {
  sm::StateTransition t;
  t.FromState = std::move(from);
  t.ToState = std::move(to);
  t.Logic = logic;
  for (auto& c : conditions) t.AddCondition(c);
  return t;
}

class StateMachineTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // Creates the engine that AddModules dereferences, so it has to come first.
    EngineTest::SetUp();
    AddModules();
  }
  void AddModules(bool physics = false) {
    // The engine takes ownership; the fixture keeps plain pointers that are valid only as long as
    // that engine. `world` stays null without physics.
    input = &engine->AddModule(std::make_unique<eng::Input>(*engine));
    if (physics) world = &engine->AddModule(std::make_unique<eng::PhysicsWorld>());
  }
  void RemakeWithPhysics() {
    MakeEngine();
    // The new engine has no modules yet, and `input` still points into the old one until this
    // call.
    AddModules(true);
  }
  // Looks the store up on each call, so it also yields the right one after a scene change. A
  // reference kept across the change would not.
  sm::StateMachineParameters& Store() { return *sm::StateMachineParameters::Instance(); }
  std::shared_ptr<RecordingState> MakeState(const std::string& name) {
    return std::make_shared<RecordingState>(name, &journal);
  }
  // A machine on a new object; fill its fields before the first frame.
  sm::StateMachine& MakeMachine(const std::string& objectName = "Machine") {
    return *engine->CreateObject(objectName).AddComponent<sm::StateMachine>();
  }
  // Presses a key for exactly the next frame.
  void PressNextFrame(eng::Key key) {
    bool sent = false;
    // The pump holds its own copy of `sent`, so the flag outlives this method. The first pump
    // sends key down, and each later one sends key up until another pump is installed.
    input->SetEventPump([this, key, sent]() mutable {
      input->KeyEvent(key, !sent);
      sent = true;
    });
  }
  int Errors() const { return log->Count(eng::LogLevel::Error); }

  eng::Input* input = nullptr;
  eng::PhysicsWorld* world = nullptr;
  std::vector<std::string> journal;
};

}  // namespace sm_test
