#pragma once
// The one store of named values that every state machine of a scene shares: bools, floats,
// 32-bit integers and triggers. States and game code write it, transition conditions read it,
// and every state machine clears the triggers after every frame.
//
// Reached through Instance(), which adopts the store of the loaded scenes or creates one on a
// new object named "StateMachineParameters". The store lives and dies with its scene: nothing is
// persisted, and a scene that replaces it starts with a new, empty store.
//
// Names are compared exactly (case-sensitive). The three maps and the triggers are separate: one
// name may exist as a bool, a float, an integer and a trigger at once. Every name list keeps the
// order in which its names were first set.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "InstanceSlot.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace StateMachine {

class StateMachineParameters : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<StateMachineParameters>& t);

  // The adopted store; else a live store of the loaded scenes; else a new one. Null only when no
  // engine exists.
  static StateMachineParameters* Instance();

  void SetBool(const std::string& name, bool value);
  void SetFloat(const std::string& name, float value);
  void SetInt(const std::string& name, int value);
  // The value, or false / 0 / 0 for a name never set.
  bool GetBool(const std::string& name) const;
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const;

  // Live lists of names, in the order of first setting.
  const std::vector<std::string>& GetBoolParameterNames() const { return bools_.names; }
  const std::vector<std::string>& GetFloatParameterNames() const { return floats_.names; }
  const std::vector<std::string>& GetIntParameterNames() const { return ints_.names; }
  // Every trigger name ever set or registered, in the order of first registration.
  const std::vector<std::string>& GetTriggerParameterNames() const { return registeredTriggers; }

  // Registers the name (once) and makes the trigger active; setting an active trigger again
  // changes nothing.
  void SetTrigger(const std::string& name);
  // Whether the trigger is active. Reading does not consume it.
  bool GetTrigger(const std::string& name) const;
  // Deactivates one trigger (it stays registered); unknown names change nothing.
  void ResetTrigger(const std::string& name);
  // Deactivates every trigger; the registered names stay.
  void ResetAllTriggers();
  size_t activeTriggerCount() const { return activeTriggers.size(); }

  // Inspector aids.
  void AddBoolParameter();   // "NewBoolParam_<bool count>" = false, unless that name exists
  void AddFloatParameter();  // "NewFloatParam_<float count>" = 0, unless it exists
  void AddIntParameter();    // "NewIntParam_<int count>" = 0, unless it exists
  void RegisterNewTrigger();  // registers "NewTrigger_<registered count>", not activated
  // Every bool false, every float and integer 0 (the names stay); no trigger active.
  void ResetAllParameters();
  // Info lines: every bool, float and integer in the order of first setting, then the active
  // triggers.
  void LogAllParameters();

  void OnCreate() override;

 private:
  template <class V>
  struct NamedValues {
    std::vector<std::string> names;
    std::unordered_map<std::string, V> values;
    void Set(const std::string& name, V v) {
      auto [it, added] = values.try_emplace(name, v);
      if (added) names.push_back(name);
      else it->second = v;
    }
    V Get(const std::string& name) const {
      auto it = values.find(name);
      return it == values.end() ? V{} : it->second;
    }
    bool Has(const std::string& name) const { return values.count(name) != 0; }
  };

  NamedValues<bool> bools_;
  NamedValues<float> floats_;
  NamedValues<int> ints_;
  std::unordered_set<std::string> activeTriggers;
  std::vector<std::string> registeredTriggers;
  std::unordered_set<std::string> registeredSet_;  // the names of registeredTriggers

  inline static InstanceSlot<StateMachineParameters> _instance{
      {.search = true, .create = true, .objectName = "StateMachineParameters"}};
};

}  // namespace StateMachine
