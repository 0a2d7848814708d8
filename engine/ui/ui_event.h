#pragma once
// Widget events (a button's click, a toggle's or slider's change, a pointer relay's entries).
//
// A UiEvent holds two kinds of listener:
//   - persistent calls, bound in the scene file: a component and the name of one of its
//     registered methods (optionally with a fixed argument). They belong to the data and stay
//     until the widget is destroyed;
//   - code listeners, added with AddListener. RemoveAllListeners removes only these.
// Invoke runs the persistent calls in file order, then the code listeners in the order added.
// A persistent call whose method takes an argument and that has no fixed one receives the
// event's value when its kind matches (a toggle's bool, a slider's float); otherwise the method
// gets its kind's default. A call whose component is gone is skipped.
//
// Scene files list persistent calls under the event's field name, in the format of the engine's
// designer event lists (engine/core/event_list.h) with two additions, "component" and the
// search by method name:
//   "onClick": [{"target": 12, "method": "StartGame"},
//               {"target": 7, "component": "AudioSettingsUI", "method": "ResetToDefaults"},
//               {"target": 9, "method": "SetVolume", "argument": 0.5}]
// "target" is a local id of a component, or of an object together with "component" (a type
// name; without it the object's first component that has the method). Unknown methods,
// components and argument kinds are errors naming the file and the entry.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/core/field_traits.h"
#include "engine/core/registry.h"
#include "engine/core/value.h"

namespace eng {

struct UiCall {
  Ref<Component> target;
  std::string method;
  Value arg;            // the fixed argument, or monostate for none
  bool hasArg = false;  // true when the file (or code) fixed the argument

  // Calls the method with the fixed argument, else with `eventValue` when the method takes
  // that kind. False when the target or its method is gone.
  bool Run(const Value& eventValue) const;
};

namespace ui_detail {
template <class A>
Value ToEventValue(const A& a) {
  if constexpr (std::is_same_v<std::decay_t<A>, bool>) return a;
  else if constexpr (std::is_same_v<std::decay_t<A>, float>) return a;
  else if constexpr (std::is_same_v<std::decay_t<A>, int>) return a;
  else if constexpr (std::is_same_v<std::decay_t<A>, std::string>) return a;
  else return std::monostate{};
}
inline Value EventValue() { return std::monostate{}; }
template <class A, class... Rest>
Value EventValue(const A& a, const Rest&...) {
  return ToEventValue(a);
}
void ReadCalls(std::vector<UiCall>& out, const nlohmann::json& j, ReadContext& ctx, const std::string& p);
nlohmann::json WriteCalls(const std::vector<UiCall>& calls, WriteContext& ctx);
}  // namespace ui_detail

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Code listeners. With an owner, the listener is dropped once the owner is freed.
  EventToken AddListener(Listener fn, const Handleable* owner = nullptr) {
    return listeners_.Subscribe(std::move(fn), owner);
  }
  void RemoveListener(EventToken token) { listeners_.Unsubscribe(token); }
  // Removes every code listener; persistent calls stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t listenerCount() const { return listeners_.Count(); }

  // Persistent calls (normally from the scene file).
  void AddPersistentCall(UiCall call) { persistent_.push_back(std::move(call)); }
  const std::vector<UiCall>& persistentCalls() const { return persistent_; }
  std::vector<UiCall>& persistentCalls() { return persistent_; }

  void Invoke(Args... args) {
    if (!persistent_.empty()) {
      const Value v = ui_detail::EventValue(args...);
      // Copy: a call may rebind the event it runs from.
      std::vector<UiCall> calls = persistent_;
      for (const UiCall& c : calls) c.Run(v);
    }
    listeners_.Invoke(args...);
  }

 private:
  std::vector<UiCall> persistent_;
  Event<Args...> listeners_;
};

template <class... Args>
struct FieldTraits<UiEvent<Args...>> : FieldTraitsBase<UiEvent<Args...>> {
  static std::string Name() { return "event"; }
  static void Read(UiEvent<Args...>& v, const nlohmann::json& j, ReadContext& ctx, const std::string& p) {
    ui_detail::ReadCalls(v.persistentCalls(), j, ctx, p);
  }
  static nlohmann::json Write(const UiEvent<Args...>& v, WriteContext& c) {
    return ui_detail::WriteCalls(v.persistentCalls(), c);
  }
};

}  // namespace eng
