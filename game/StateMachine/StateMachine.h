#pragma once
// A component that runs one current state on its object.
//
// First frame: every listed state is initialised (in list order), then InitialState is entered.
// Every frame: the current state's Update, then the transitions are checked: the first one in
// list order that leaves the current state and whose guards hold is taken, and the walk stops
// there (at most one transition per frame; a satisfied transition back to the current state or
// to no state stops the walk too). Every physics step: the current state's FixedUpdate. After
// every frame: the current state's LateUpdate, then the triggers of the shared parameter store
// are cleared (always, with or without a current state).
//
// Data form:
//   {"type": "StateMachine", "InitialState": "statemachine/IdleState.json",
//    "States": ["statemachine/IdleState.json", ...], "Transitions": [<StateTransition>, ...],
//    "EnableDebug": false, "LogStateChanges": true, "LogTransitionChecks": false}
// States are records: every machine that names the same file works on the same state object.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "game/StateMachine/State.h"
#include "game/StateMachine/StateTransition.h"

namespace StateMachine {

class StateMachine : public eng::Component {
 public:
  static constexpr size_t MaxHistorySize = 10;
  static void Reflect(eng::TypeBuilder<StateMachine>& t);

  // Leaves the current state (Exit) and enters newState (Enter), then raises OnStateChanged.
  // Null: the error "Cannot transition to null state!". The current state: nothing (a warning
  // under EnableDebug).
  void TransitionToState(const std::shared_ptr<State>& newState);
  // The first listed state whose asset name equals stateName exactly; else the error
  // "State not found: <name>".
  void TransitionToState(const std::string& stateName);
  State* CurrentState() const { return currentState.get(); }
  const std::shared_ptr<State>& CurrentStatePtr() const { return currentState; }
  // "12.30s - Idle" entries of the last state changes under EnableDebug, oldest first.
  const std::deque<std::string>& History() const { return stateHistory; }

  // Inspector aids.
  // Logs every configuration issue (missing initial state, no states, empty entries, transitions
  // without ends) as errors, or one info line when there is none.
  void ValidateConfiguration();
  void ForceStateChange(const std::string& stateName) { TransitionToState(stateName); }
  // Asset names of the listed states, in list order (empty entries skipped).
  std::vector<std::string> GetStateNames() const;
  // A new transition from States[0] to States[1] (to States[0] with one state; both none
  // without states). It is not added to Transitions.
  StateTransition AddNewTransition() const;
  // Replaces States with every state record under the asset folder, in path order: what was
  // listed before is dropped first, so the list holds each state of the folder once.
  void AddAllStatesInProject();
  void CreateAnyStateTransitions() {}

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

  std::shared_ptr<State> InitialState;
  std::vector<std::shared_ptr<State>> States;
  std::vector<StateTransition> Transitions;
  bool EnableDebug = false;
  bool LogStateChanges = true;
  bool LogTransitionChecks = false;

  // (previous state or null, new state), after every state change.
  eng::Event<State*, State*> OnStateChanged;

 private:
  void InitializeStateMachine();
  void CheckTransitions();
  void AddToHistory(const std::string& stateName);

  std::shared_ptr<State> currentState;
  std::deque<std::string> stateHistory;
};

}  // namespace StateMachine
