/*
 * Keeps shared named values in three typed tables and tracks triggers in two collections: a set of
 * the active ones, and an ordered name list with a set beside it that catches duplicates. Setters
 * create a name on first use, while getters leave the tables as they are. Setting a trigger
 * records and activates it; clearing only deactivates. The inspector commands work on the same
 * tables, so a name they add shows up in the name lists at once.
 */
#include "game/StateMachine/StateMachineParameters.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/format.h"

namespace StateMachine {

void StateMachineParameters::Reflect(eng::TypeBuilder<StateMachineParameters>& t) {
  t.Getter("boolParameters", [](const StateMachineParameters& s) { return s.bools_.names; });
  t.Getter("floatParameters", [](const StateMachineParameters& s) { return s.floats_.names; });
  t.Getter("intParameters", [](const StateMachineParameters& s) { return s.ints_.names; });
  t.Getter("registeredTriggers", [](const StateMachineParameters& s) { return s.registeredTriggers; });
  t.Getter("activeTriggerCount",
           [](const StateMachineParameters& s) { return static_cast<int>(s.activeTriggers.size()); });
  t.Method("SetTrigger", &StateMachineParameters::SetTrigger);
  t.Method("ResetTrigger", &StateMachineParameters::ResetTrigger);
  t.Method("ResetAllTriggers", &StateMachineParameters::ResetAllTriggers);
  t.Command("Add Bool Parameter", &StateMachineParameters::AddBoolParameter);
  t.Command("Add Float Parameter", &StateMachineParameters::AddFloatParameter);
  t.Command("Add Int Parameter", &StateMachineParameters::AddIntParameter);
  t.Command("Register New Trigger", &StateMachineParameters::RegisterNewTrigger);
  t.Command("Reset All Parameters", &StateMachineParameters::ResetAllParameters);
  t.Command("Log All Parameters", &StateMachineParameters::LogAllParameters);
}

StateMachineParameters* StateMachineParameters::Instance() { return _instance.Instance(); }

// Hands this store to the slot that Instance() reads, so a store placed in a scene can serve its
// callers.
void StateMachineParameters::OnCreate() { _instance.Adopt(*this); }

void StateMachineParameters::SetBool(const std::string& name, bool value) { bools_.Set(name, value); }
void StateMachineParameters::SetFloat(const std::string& name, float value) { floats_.Set(name, value); }
void StateMachineParameters::SetInt(const std::string& name, int value) { ints_.Set(name, value); }
bool StateMachineParameters::GetBool(const std::string& name) const { return bools_.Get(name); }
float StateMachineParameters::GetFloat(const std::string& name) const { return floats_.Get(name); }
int StateMachineParameters::GetInt(const std::string& name) const { return ints_.Get(name); }

void StateMachineParameters::SetTrigger(const std::string& name) {
  // insert().second is true only for a name not seen before, so setting "Jump" twice leaves one
  // entry in the ordered list.
  if (registeredSet_.insert(name).second) registeredTriggers.push_back(name);
  // Activation does not depend on the result above: a trigger that was registered and later
  // cleared becomes active again here.
  activeTriggers.insert(name);
}

bool StateMachineParameters::GetTrigger(const std::string& name) const {
  return activeTriggers.count(name) != 0;
}

void StateMachineParameters::ResetTrigger(const std::string& name) { activeTriggers.erase(name); }

void StateMachineParameters::ResetAllTriggers() { activeTriggers.clear(); }

void StateMachineParameters::AddBoolParameter() {
  // The current count is the suffix: with two bools stored, the new name is "NewBoolParam_2".
  std::string name = "NewBoolParam_" + std::to_string(bools_.names.size());
  // Set overwrites the value of an existing name, so without this check the command could turn a
  // stored true into false.
  if (!bools_.Has(name)) bools_.Set(name, false);
}

void StateMachineParameters::AddFloatParameter() {
  std::string name = "NewFloatParam_" + std::to_string(floats_.names.size());
  if (!floats_.Has(name)) floats_.Set(name, 0.f);
}

void StateMachineParameters::AddIntParameter() {
  std::string name = "NewIntParam_" + std::to_string(ints_.names.size());
  if (!ints_.Has(name)) ints_.Set(name, 0);
}

void StateMachineParameters::RegisterNewTrigger() {
  std::string name = "NewTrigger_" + std::to_string(registeredTriggers.size());
  // Touches only the list and its set; the trigger stays inactive until SetTrigger is called with
  // this name.
  if (registeredSet_.insert(name).second) registeredTriggers.push_back(name);
}

void StateMachineParameters::ResetAllParameters() {
  // The bindings are references, so these loops write into the maps. Keys and name lists stay
  // untouched, which keeps the listing order.
  for (auto& [name, v] : bools_.values) v = false;
  for (auto& [name, v] : floats_.values) v = 0.f;
  for (auto& [name, v] : ints_.values) v = 0;
  activeTriggers.clear();
}

void StateMachineParameters::LogAllParameters() {
  eng::Log::Info("=== State Machine Parameters ===");
  eng::Log::Info("Bool Parameters:");
  // Walks the name list because the unordered map has no stable order; the active triggers below
  // come from a set, so their order is unspecified.
  for (const std::string& n : bools_.names) eng::Log::Info(eng::Format("  {0}: {1}", n, bools_.Get(n)));
  eng::Log::Info("Float Parameters:");
  for (const std::string& n : floats_.names) eng::Log::Info(eng::Format("  {0}: {1}", n, floats_.Get(n)));
  eng::Log::Info("Int Parameters:");
  for (const std::string& n : ints_.names) eng::Log::Info(eng::Format("  {0}: {1}", n, ints_.Get(n)));
  eng::Log::Info("Active Triggers:");
  for (const std::string& n : activeTriggers) eng::Log::Info("  " + n);
}

}  // namespace StateMachine
