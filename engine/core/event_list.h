#pragma once
// Designer event lists: calls on registered methods of scene components, wired in files, plus
// listeners added by code. Invoked in the order they were added (file calls first), at once,
// inside the operation that raises them. A call whose target is gone is skipped.
//
// JSON, one entry per call:
//   [{"target": 12, "method": "StartGame"},
//    {"target": 14, "method": "SetVolume", "argument": 0.5},
//    {"target": 7, "component": "TriggerSource", "method": "FireTrigger", "argument": 30},
//    {"target": 9, "method": "AddPoint", "argument": [2, 0, 4]}]
// "target" is the local id of a component, or of an object: then "component" names the type
// (without it, the object's first component that has the method). "argument" fixes the
// argument in the kind the method takes (`--list TYPE` shows them): a bool, number or string,
// an enumeration name, [x, y] / [x, y, z] vectors, a colour, or an object or component id.
// A call without "argument" receives the value the list is raised with when the method takes
// that kind (a toggle's bool, a trigger firing's record), else the kind's default; with
// "recordField" it receives that field of the record the list is raised with:
//   {"target": 7, "method": "FireTrigger", "recordField": "triggeredBy"}
// A method's
// result is ignored. Unknown methods, components and arguments of the wrong kind are errors
// naming the file and the entry, and the call is left out.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/registry.h"

namespace eng {

// One wired call: the same for event lists, widget events and anything else bound in files.
struct BoundCall {
  Ref<Component> target;
  std::string method;
  bool hasArgument = false;  // the file (or code) fixed the argument
  Value argument;
  std::string recordField;  // else: this field of the raised record is the argument

  // Calls the method with the fixed argument, else with `raised` when the method takes that
  // kind, else with the parameter's default. False when the target is gone or has no such
  // method (logged).
  bool Run(const Value& raised) const;
};

// Reads a list of calls; bad entries are reported and left out. `record`: the type of the record
// the list is raised with, when it is known, to check "recordField" against.
void ReadBoundCalls(std::vector<BoundCall>& out, const nlohmann::json& j, ReadContext& ctx,
                    const JsonPath& p, const TypeInfo* record = nullptr);
nlohmann::json WriteBoundCalls(const std::vector<BoundCall>& calls, WriteContext& ctx);
// Runs each call over a copy of the list (a call may change the list it runs from).
void RunBoundCalls(const std::vector<BoundCall>& calls, const Value& raised);

class EventList {
 public:
  using Call = BoundCall;
  using Listener = std::function<void(const Value&)>;

  void AddCall(Component* target, std::string method);
  void AddCall(Component* target, std::string method, Value argument);
  // Code listeners; RemoveAllListeners removes only these, never the wired calls.
  int AddListener(Listener l);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }

  void Invoke(const Value& argument = {}) const;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call>& calls() { return calls_; }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<Call> calls_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

template <>
struct FieldTraits<EventList> : FieldTraitsBase<EventList> {
  static std::string Name() { return "events"; }
  static void Read(EventList& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    ReadBoundCalls(v.calls(), j, ctx, p);
  }
  static nlohmann::json Write(const EventList& v, WriteContext& c) { return WriteBoundCalls(v.calls(), c); }
};

}  // namespace eng
