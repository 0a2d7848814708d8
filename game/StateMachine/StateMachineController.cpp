/*
 * Turns key and pointer input, and calls made by name, into writes to the shared parameter store
 * and state changes on one StateMachine. The parameter methods fetch the store anew on each call
 * and pass over a null one, so they do not depend on the machine reference. ForceStateChange and
 * GetStateNames are the two that go through the machine. Triggers set here are short-lived, since
 * StateMachine clears them after every frame.
 */
#include "game/StateMachine/StateMachineController.h"

#include "engine/core/log.h"
#include "engine/data/format.h"
#include "engine/input/input.h"
#include "game/StateMachine/StateMachine.h"
#include "game/StateMachine/StateMachineParameters.h"

namespace StateMachine {

void StateMachineController::Reflect(eng::TypeBuilder<StateMachineController>& t) {
  // The data key differs from the member's name; data files use the key, so the member can be
  // renamed freely but the key cannot.
  t.Field("StateMachine", &StateMachineController::machine);
  t.Method("FireTrigger", &StateMachineController::FireTrigger);
  t.Method("StartMoving", &StateMachineController::StartMoving);
  t.Method("StopMoving", &StateMachineController::StopMoving);
  t.Method("TriggerJump", &StateMachineController::TriggerJump);
  t.Method("TriggerAttack", &StateMachineController::TriggerAttack);
  t.Method("ForceStateChange", &StateMachineController::ForceStateChange);
  t.Method("ResetAllParameters", &StateMachineController::ResetAllParameters);
  t.Command("Reset All Parameters", &StateMachineController::ResetAllParameters);
}

void StateMachineController::OnFirstFrame() {
  // A machine assigned in the data wins; the search covers this object only when none was given.
  if (!machine) machine = object().GetComponent<StateMachine>();
  if (!machine) eng::Log::Error("StateMachine component not found!");
}

void StateMachineController::OnFrame() {
  // Without a machine, input is ignored, though TriggerJump and TriggerAttack still write to the
  // store when called directly.
  if (!machine) return;
  if (eng::Input::GetKeyDown(eng::Key::Space)) TriggerJump();
  if (eng::Input* in = eng::Input::Current()) {
    // The pointer lookup can give null, so it is tested before pressed is read.
    const eng::Pointer* mouse = in->FindPointer(eng::kMousePointer);
    if (mouse && mouse->pressed) TriggerAttack();
  }
}

void StateMachineController::SetBoolParameter(const std::string& parameterName, bool value) {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetBool(parameterName, value);
  eng::Log::Info(eng::Format("Set {0} = {1}", parameterName, value));
}

void StateMachineController::SetFloatParameter(const std::string& parameterName, float value) {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetFloat(parameterName, value);
  eng::Log::Info(eng::Format("Set {0} = {1}", parameterName, value));
}

void StateMachineController::SetIntParameter(const std::string& parameterName, int value) {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetInt(parameterName, value);
  eng::Log::Info(eng::Format("Set {0} = {1}", parameterName, value));
}

// Logs the name like the setters above, while the fixed shortcuts below add no log line of their
// own.
void StateMachineController::FireTrigger(const std::string& triggerName) {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetTrigger(triggerName);
  eng::Log::Info("Fired trigger: " + triggerName);
}

// Writes IsMoving and Speed as a pair that StopMoving undoes: true and 5 here, false and 0 there.
// Change both methods together, or the two values can disagree.
void StateMachineController::StartMoving() {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) {
    store->SetBool("IsMoving", true);
    store->SetFloat("Speed", 5);
  }
}

void StateMachineController::StopMoving() {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) {
    store->SetBool("IsMoving", false);
    store->SetFloat("Speed", 0);
  }
}

void StateMachineController::TriggerJump() {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetTrigger("Jump");
}

void StateMachineController::TriggerAttack() {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) store->SetTrigger("Attack");
}

// Goes straight to the named state without asking the guards in Transitions. A name the machine
// does not list is reported there as an error; with no machine the call does nothing.
void StateMachineController::ForceStateChange(const std::string& stateName) {
  if (StateMachine* m = machine.get()) m->TransitionToState(stateName);
}

// Bools and floats are reset from this fixed list of names, so others keep their values and a new
// parameter needs its own line here. Triggers need none, as the store clears them together.
void StateMachineController::ResetAllParameters() {
  if (StateMachineParameters* store = StateMachineParameters::Instance()) {
    store->SetBool("IsMoving", false);
    store->SetBool("IsJumping", false);
    // The one bool whose resting value is true.
    store->SetBool("IsGrounded", true);
    store->SetBool("IsSprinting", false);
    store->SetFloat("Speed", 0);
    store->ResetAllTriggers();
  }
  eng::Log::Info("All parameters have been reset");
}

// With no store the result is an empty list, so callers need no null check; the three getters
// after it do the same.
std::vector<std::string> StateMachineController::GetBoolParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetBoolParameterNames() : std::vector<std::string>{};
}

std::vector<std::string> StateMachineController::GetFloatParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetFloatParameterNames() : std::vector<std::string>{};
}

std::vector<std::string> StateMachineController::GetIntParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetIntParameterNames() : std::vector<std::string>{};
}

std::vector<std::string> StateMachineController::GetTriggerParameters() const {
  StateMachineParameters* store = StateMachineParameters::Instance();
  return store ? store->GetTriggerParameterNames() : std::vector<std::string>{};
}

std::vector<std::string> StateMachineController::GetStateNames() const {
  // Reads the machine's list at each call, so the names follow later changes to States.
  if (StateMachine* m = machine.get()) return m->GetStateNames();
  return {};
}

}  // namespace StateMachine
