#pragma once
// Designer event lists: calls on registered methods of scene components, wired in files, plus
// listeners added by code. Invoked in the order they were added (file calls first), at once,
// inside the operation that raises them. A call whose target is gone is skipped.
//
// JSON, one entry per call:
//   [{"target": 12, "method": "StartGame"},
//    {"target": 14, "method": "SetVolume", "argument": 0.5},
//    {"target": 7, "component": "TriggerSource", "method": "FireTrigger", "argument": 30},
//    {"target": 9, "method": "AddPoint", "argument": [2, 0, 4]},
//    {"target": 5, "method": "AddActionToStage", "arguments": [1, 12]}]
// "target" is the local id of a component, or of an object: then "component" names the type
// (without it, the object's first component that has the method). "argument" fixes the
// argument in the kind the method takes (`--list TYPE` shows them): a bool, number or string,
// an enumeration name, [x, y] / [x, y, z] vectors, a colour, or an object or component id.
// A call without "argument" receives the value the list is raised with when the method takes
// that kind (a toggle's bool, a trigger firing's record), else the kind's default; with
// "recordField" it receives that field of the record the list is raised with:
//   {"target": 7, "method": "FireTrigger", "recordField": "triggeredBy"}
// The field must be of the kind the method takes (an int field may go to a float, a vector3 to
// a rotation, a vector4 to a colour), and the list must be one raised with a record that has it.
// A method of several arguments takes them all fixed, as "arguments" in order. A method's
// result is ignored. Unknown methods, components, arguments of the wrong kind or number, and
// record fields that do not fit are errors naming the file, the entry, the method and the kinds,
// and the call is left out.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/listener_list.h"
#include "engine/core/registry.h"

namespace eng {

// One wired call: the same for event lists, widget events and anything else bound in files.
struct BoundCall {
  Ref<Component> target;
  std::string method;
  bool hasArgument = false;  // the file (or code) fixed the argument
  Value argument;
  std::string recordField;  // else: this field of the raised record is the argument
  std::vector<Value> arguments;  // a method of several arguments: all of them, in order

  // Calls the method with the fixed argument, else with `raised` when the method takes that
  // kind, else with the parameter's default. False when the target is gone or has no such
  // method (logged).
  bool Run(const Value& raised) const;
};

// What a list is raised with, as far as "recordField" cares: nothing or a plain value (the
// default), or a record of a registered type (whose fields the calls may take).
struct RaisedWith {
  bool record = false;
  const TypeInfo* type = nullptr;  // the record's registered type; null: a record without fields
  std::string name;                // how messages name the record
};

template <class R>
RaisedWith RaisedWithRecord() {
  const TypeInfo* t = Registry::Get().Of<R>();
  return {true, t, t ? t->name : "its record"};
}

// Reads a list of calls; bad entries are reported and left out.
void ReadBoundCalls(std::vector<BoundCall>& out, const nlohmann::json& j, ReadContext& ctx,
                    const JsonPath& p, const RaisedWith& raised = {});
nlohmann::json WriteBoundCalls(const std::vector<BoundCall>& calls, WriteContext& ctx);
// Runs each call over a copy of the list (a call may change the list it runs from).
void RunBoundCalls(const std::vector<BoundCall>& calls, const Value& raised);

// Wired calls and trigger firings can loop back into what started them (a trigger source whose
// action calls the same source, an action that fires back the source's own target). Every entry
// into a component by a wired call or a firing holds a place on one chain while it runs (a
// component that enters itself again at once holds one place). A component entered more than
// kMaxReentries times on the chain, or a chain deeper than kMaxDepth, is a loop: one error, once
// per component, names the objects of the loop, and every entry made until the chain has unwound
// is refused, so the firing that started it ends and the game goes on.
class CallChain {
 public:
  static constexpr int kMaxReentries = 8;
  static constexpr int kMaxDepth = 64;

  class Entry {
   public:
    explicit Entry(Component& c);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    // False: refused (a loop was found); the caller returns at once.
    explicit operator bool() const { return entered_; }

   private:
    bool entered_ = false;
    bool held_ = false;  // holds a place of its own on the chain
  };

  static int depth();
};

class EventList {
 public:
  using Call = BoundCall;
  using Listener = std::function<void(const Value&)>;

  void AddCall(Component* target, std::string method);
  void AddCall(Component* target, std::string method, Value argument);
  // Code listeners; RemoveAllListeners removes only these, never the wired calls. A listener
  // removed while the list is being invoked still hears that invocation, as the wired calls do
  // (the listener list's StillCalled rule, engine/core/listener_list.h).
  uint64_t AddListener(Listener l);  // the listener's id, never 0
  void RemoveListener(uint64_t id);
  void RemoveAllListeners() { listeners_.Clear(); }

  void Invoke(const Value& argument = {}) const;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call>& calls() { return calls_; }
  size_t listenerCount() const { return listeners_.Count(); }

 private:
  std::vector<Call> calls_;
  // Raising marks the list's place in its raise, also through a const list.
  mutable ListenerList<Listener, RemovedDuringRaise::StillCalled> listeners_;
};

// An event list raised with a record of type R: its calls may take R's fields ("recordField").
template <class R>
class RecordEventList : public EventList {};

// A plain EventList is raised without a record.
template <>
struct FieldTraits<EventList> : FieldTraitsBase<EventList> {
  static std::string Name() { return "events"; }
  static void Read(EventList& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    ReadBoundCalls(v.calls(), j, ctx, p);
  }
  static nlohmann::json Write(const EventList& v, WriteContext& c) { return WriteBoundCalls(v.calls(), c); }
};

template <class R>
struct FieldTraits<RecordEventList<R>> : FieldTraitsBase<RecordEventList<R>> {
  static std::string Name() { return "events"; }
  static void Read(RecordEventList<R>& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    ReadBoundCalls(v.calls(), j, ctx, p, RaisedWithRecord<R>());
  }
  static nlohmann::json Write(const RecordEventList<R>& v, WriteContext& c) { return WriteBoundCalls(v.calls(), c); }
};

}  // namespace eng
