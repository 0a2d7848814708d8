#pragma once
// A small driver for demonstrations: the Space key fires the trigger "Jump" and the primary
// mouse button the trigger "Attack" on the shared parameter store, and debugging actions set
// parameters, fire triggers, force a state change and list names.
//
// Data form: {"type": "StateMachineController", "StateMachine": <id of a StateMachine or null>}
// Without a machine set, the one on the same object is taken on the first frame; without one
// there, the error "StateMachine component not found!" is logged and the driver stays idle.
//
// Frame order: place this component before its machine on the object (or earlier in the scene),
// so that a key press reaches the machine's transition check in the same frame. A trigger set
// after the machine's check is cleared at the end of that frame, before any transition sees it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace StateMachine {

class StateMachine;

class StateMachineController : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<StateMachineController>& t);

  // Each logs "Set {0} = {1}" at info level.
  void SetBoolParameter(const std::string& parameterName, bool value);
  void SetFloatParameter(const std::string& parameterName, float value);
  void SetIntParameter(const std::string& parameterName, int value);
  // Logs "Fired trigger: <name>".
  void FireTrigger(const std::string& triggerName);
  void StartMoving();  // "IsMoving" true, "Speed" 5
  void StopMoving();   // "IsMoving" false, "Speed" 0
  void TriggerJump();
  void TriggerAttack();
  // The machine's change by state name; nothing without a machine.
  void ForceStateChange(const std::string& stateName);
  // "IsMoving", "IsJumping", "IsGrounded" (true), "IsSprinting", "Speed", then every trigger off.
  void ResetAllParameters();

  // Name lists for editor choice lists.
  std::vector<std::string> GetBoolParameters() const;
  std::vector<std::string> GetFloatParameters() const;
  std::vector<std::string> GetIntParameters() const;
  std::vector<std::string> GetTriggerParameters() const;
  // Asset names of the machine's listed states (empty entries skipped); empty without a machine.
  std::vector<std::string> GetStateNames() const;

  void OnFirstFrame() override;
  void OnFrame() override;

  eng::Ref<::StateMachine::StateMachine> machine;  // the "StateMachine" field
};

}  // namespace StateMachine
