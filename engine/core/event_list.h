#pragma once
// Designer event lists: calls on registered methods of scene components, wired in files, plus
// listeners added by code. Invoked in the order they were added (file calls first), at once,
// inside the operation that raises them. A call whose target is gone is skipped.
//
// JSON: [{"target": 12, "method": "StartGame"},
//        {"target": 14, "method": "SetVolume", "argument": 0.5}]
// A call without "argument" receives the value the event is raised with (or none).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/registry.h"

namespace eng {

class EventList {
 public:
  struct Call {
    Ref<Component> target;
    std::string method;
    bool hasArgument = false;
    Value argument;
  };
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
  static void Read(EventList& v, const nlohmann::json& j, ReadContext& ctx, const std::string& p);
  static nlohmann::json Write(const EventList& v, WriteContext& c);
};

}  // namespace eng
