#pragma once
// The base of every state of a data-driven state machine: a designer data record.
//
// A machine works on the state records themselves, not on copies, so the run-time values below
// live on the record: one state record serves one machine at a time. A second machine that
// initialises the same record becomes its machine, and both then share its time and active flag.
//
// The machine calls (see StateMachine.h):
//   Initialize   once, on the machine's first frame, for every state the machine lists;
//   Enter        when the machine makes the state current; Exit when it leaves it;
//   Update       every frame while current, before the machine checks its transitions;
//   FixedUpdate  every physics step while current;
//   LateUpdate   after every frame while current, just before the triggers are cleared.
// Derived states put their behaviour in OnEnter, OnExit, OnUpdate, OnFixedUpdate and
// OnLateUpdate, and override Initialize only to find what they need on the machine's object
// (calling the base first). The public hooks keep StateTime and IsActive right.
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace StateMachine {

class StateMachine;

class State : public eng::Record, public std::enable_shared_from_this<State> {
 public:
  static void Reflect(eng::TypeBuilder<State>& t);
  ~State() override = default;

  virtual void Initialize(StateMachine& machine);
  virtual void Enter();
  virtual void Exit();
  virtual void Update();
  virtual void FixedUpdate();
  virtual void LateUpdate();

  // Seconds of game time since the last Enter.
  float StateTime() const { return stateTime_; }
  // True from Enter to Exit.
  bool IsActive() const { return _isActive; }
  // The machine that initialised this state last, or null (also once that machine is gone).
  StateMachine* Machine() const;

 protected:
  virtual void OnEnter() {}
  virtual void OnExit() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}

 private:
  // Inspector aid: while the game runs, asks the machine to make this state current.
  void ForceTransition();

  float stateTime_ = 0;
  eng::Ref<StateMachine> machine_;
  bool _isActive = false;
};

}  // namespace StateMachine
