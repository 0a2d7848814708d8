/*
 * Drives one current state through the engine's frame, physics and after-frame hooks, and moves
 * between states by guarded transitions or by request. Both routes end in the pointer overload of
 * TransitionToState, which alone replaces currentState and keeps Exit, Enter and OnStateChanged in
 * order. State hooks and listeners may call back into the machine or edit its lists, so shared
 * pointers are copied to locals before such calls. The remaining methods help set up and check the
 * lists.
 */
#include "game/StateMachine/StateMachine.h"


#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/data/json.h"
#include "game/StateMachine/StateMachineParameters.h"

namespace StateMachine {

namespace {
// Returns a reference, so the fallback for null has to be static to outlive the call.
const std::string& NameOf(const State* s) {
  static const std::string none;
  return s ? s->name() : none;
}
}  // namespace

void StateMachine::Reflect(eng::TypeBuilder<StateMachine>& t) {
  t.Field("InitialState", &StateMachine::InitialState);
  t.Field("States", &StateMachine::States);
  t.Field("Transitions", &StateMachine::Transitions);
  t.Field("EnableDebug", &StateMachine::EnableDebug);
  t.Field("LogStateChanges", &StateMachine::LogStateChanges);
  t.Field("LogTransitionChecks", &StateMachine::LogTransitionChecks);
  t.Getter("CurrentState", [](const StateMachine& m) { return NameOf(m.currentState.get()); });
  t.Getter("stateHistory", [](const StateMachine& m) {
    return std::vector<std::string>(m.stateHistory.begin(), m.stateHistory.end());
  });
  // The cast picks the overload that takes a name; without it the address of the overloaded method
  // is ambiguous.
  t.Method("TransitionToState", static_cast<void (StateMachine::*)(const std::string&)>(
                                    &StateMachine::TransitionToState));
  t.Method("ForceStateChange", &StateMachine::ForceStateChange);
  t.Command("Validate Configuration", &StateMachine::ValidateConfiguration);
  t.Command("Add All States In Project", &StateMachine::AddAllStatesInProject);
  t.Command("Create Any State Transitions", &StateMachine::CreateAnyStateTransitions);
}

void StateMachine::OnFirstFrame() { InitializeStateMachine(); }

void StateMachine::InitializeStateMachine() {
  // A state's Initialize may not change the list under the walk: walk a copy.
  std::vector<std::shared_ptr<State>> states = States;
  for (const auto& s : states)
    if (s) s->Initialize(*this);
  // Entered only once the listed states are initialised. InitialState must itself be in States,
  // because the walk above initialises nothing else.
  if (InitialState) TransitionToState(InitialState);
  else eng::Log::Error("Initial State is not set!");
}

void StateMachine::OnFrame() {
  // The local pointer keeps the state alive through its own Update, even if that changes the
  // current state. CheckTransitions reads the member again, so after such a change it looks at the
  // new state's transitions in the same frame.
  if (std::shared_ptr<State> current = currentState) {
    current->Update();
    CheckTransitions();
  }
}

void StateMachine::OnPhysicsStep() {
  if (std::shared_ptr<State> current = currentState) current->FixedUpdate();
}

void StateMachine::OnAfterFrame() {
  if (std::shared_ptr<State> current = currentState) current->LateUpdate();
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->ResetAllTriggers();
}

void StateMachine::CheckTransitions() {
  if (!currentState) return;
  // List order is priority: if A to B at index 0 and A to C at index 1 both hold, B is entered and
  // C's guards are not asked.
  for (size_t i = 0; i < Transitions.size(); ++i) {
    const StateTransition& t = Transitions[i];
    if (t.FromState != currentState) continue;
    if (!t.CanTransition()) continue;
    std::shared_ptr<State> to = Transitions[i].ToState;  // the list may change below
    if (EnableDebug && LogTransitionChecks)
      eng::Log::Info("[StateMachine] Transition condition met: " + NameOf(currentState.get()) + " -> " +
                     NameOf(to.get()));
    // Exit, Enter and the listeners can edit Transitions during this call, so neither t nor the
    // index may be used after it.
    TransitionToState(to);
    return;
  }
}

void StateMachine::TransitionToState(const std::shared_ptr<State>& target) {
  if (!target) {
    eng::Log::Error("Cannot transition to null state!");
    return;
  }
  std::shared_ptr<State> newState = target;  // the caller's pointer may be the one replaced below
  // Compares pointers, not names: two different records with the same name count as different
  // states.
  if (newState == currentState) {
    if (EnableDebug) eng::Log::Warning("Already in state: " + newState->name());
    return;
  }
  std::shared_ptr<State> previous = currentState;
  if (previous) {
    previous->Exit();
    if (EnableDebug && LogStateChanges) eng::Log::Info("[StateMachine] Exiting State: " + previous->name());
  }
  // Switched between the two hooks, so CurrentState() gives the old state during Exit and the new
  // one during Enter.
  currentState = newState;
  newState->Enter();
  if (EnableDebug) {
    AddToHistory(newState->name());
    if (LogStateChanges) eng::Log::Info("[StateMachine] Entering State: " + newState->name());
  }
  // Raised whatever the debug flags say. The two locals keep both states alive while listeners use
  // the raw pointers.
  OnStateChanged(previous.get(), newState.get());
}

void StateMachine::TransitionToState(const std::string& stateName) {
  for (const auto& s : States)
    if (s && s->name() == stateName) {
      // A copy, because s refers into States and the transition's hooks may change that list. With
      // duplicate names the first one listed wins.
      std::shared_ptr<State> found = s;
      TransitionToState(found);
      return;
    }
  eng::Log::Error("State not found: " + stateName);
}

// Adds first and trims after, so an eleventh entry pushes out the oldest of ten. Without an engine
// the entry is stamped with time 0.
void StateMachine::AddToHistory(const std::string& stateName) {
  double clock = 0;
  if (eng::Engine* e = eng::Engine::TryGet()) clock = e->time().time;
  stateHistory.push_back(eng::Format("{0:F2}s - {1}", clock, stateName));
  while (stateHistory.size() > MaxHistorySize) stateHistory.pop_front();
}

void StateMachine::ValidateConfiguration() {
  std::vector<std::string> issues;
  if (!InitialState) issues.push_back("Initial State is not set");
  if (States.empty()) issues.push_back("No states added to the state machine");
  for (const auto& s : States)
    if (!s) issues.push_back("Null state found in States list");
  // Each missing end counts separately: one null state plus one transition with neither end gives
  // three issues.
  for (const auto& t : Transitions) {
    if (!t.FromState) issues.push_back("Transition with null FromState found");
    if (!t.ToState) issues.push_back("Transition with null ToState found");
  }
  if (issues.empty()) {
    eng::Log::Info("<color=green>\xE2\x9C\x93 State Machine configuration is valid!</color>");
    return;
  }
  eng::Log::Error(eng::Format("State Machine has {0} configuration issues:", static_cast<int>(issues.size())));
  for (const auto& issue : issues) eng::Log::Error("  \xE2\x80\xA2 " + issue);
}

std::vector<std::string> StateMachine::GetStateNames() const {
  std::vector<std::string> names;
  // Skipping nulls shifts positions: if the middle one of three entries is null, the third state's
  // name is at index 1, so a result index is not an index into States.
  for (const auto& s : States)
    if (s) names.push_back(s->name());
  return names;
}

StateTransition StateMachine::AddNewTransition() const {
  StateTransition t;
  if (!States.empty()) {
    t.FromState = States[0];
    t.ToState = States.size() > 1 ? States[1] : States[0];
  }
  return t;
}

void StateMachine::AddAllStatesInProject() {
  States.clear();
  eng::AssetDB& db = engine().assets();
  for (const std::string& path : db.List(".json")) {
    // Only record files whose type is a state are loaded; every other file is skipped.
    std::string error;
    auto doc = eng::LoadJsonFile(db.Resolve(path), &error);
    // A file that cannot be parsed is passed over without a message, as error is not read.
    if (!doc || !doc->root.is_object()) continue;
    auto type = doc->root.find("type");
    if (type == doc->root.end() || !type->is_string()) continue;
    const eng::TypeInfo* info = eng::Registry::Get().Find(type->get<std::string>());
    if (!info || info->kind != eng::TypeKind::Record || !info->createRecord) continue;
    // Builds a throwaway record just to ask whether its type derives from State, so new state
    // classes are picked up without a list of names here. The checks before it make sure
    // createRecord can be called.
    if (!std::dynamic_pointer_cast<State>(info->createRecord())) continue;
    // The parsed document served only for the type check; the state itself comes from the asset
    // database.
    auto state = db.Load<State>(path);
    if (state) States.push_back(state);
  }
}

}  // namespace StateMachine
