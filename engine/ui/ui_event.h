#pragma once
// Widget events (a button's click, a toggle's or slider's change, a pointer relay's entries).
//
// A UiEvent holds two kinds of listener:
//   - persistent calls, bound in the scene file: a component and the name of one of its
//     registered methods (optionally with a fixed argument). They belong to the data and stay
//     until the widget is destroyed;
//   - code listeners, added with AddListener. RemoveAllListeners removes only these.
// Invoke runs the persistent calls in file order, then the code listeners in the order added.
// Code listeners are a code event's (engine/core/event.h): one added during Invoke first hears
// the next click or change, one removed during it is not called afterwards.
// A persistent call whose method takes an argument and that has no fixed one receives the
// event's value when its kind matches (a toggle's bool, a slider's float); otherwise the method
// gets its kind's default. A call whose component is gone is skipped.
//
// Scene files list persistent calls under the event's field name, in the format of the engine's
// designer event lists (engine/core/event_list.h):
//   "onClick": [{"target": 12, "method": "StartGame"},
//               {"target": 7, "component": "AudioSettingsUI", "method": "ResetToDefaults"},
//               {"target": 9, "method": "SetVolume", "argument": 0.5}]
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/event_list.h"
#include "engine/core/field_traits.h"
#include "engine/core/registry.h"
#include "engine/core/value.h"

namespace eng {

using UiCall = BoundCall;

namespace ui_detail {
// The value wired calls receive: the event's first argument (a record when it is one).
template <class A>
Value ToEventValue(const A& a) {
  using D = std::decay_t<A>;
  if constexpr (requires { Value(std::in_place_type<D>, a); })
    return Value(std::in_place_type<D>, a);
  else if constexpr (std::is_class_v<D>)
    return RecordRef::Of(a);
  else return std::monostate{};
}
inline Value EventValue() { return std::monostate{}; }

// What the wired calls of an event with these arguments are raised with (for "recordField").
template <class... Args>
RaisedWith RaisedOf() {
  if constexpr (sizeof...(Args) == 0) {
    return {};
  } else {
    using D = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
    if constexpr (requires(const D& a) { Value(std::in_place_type<D>, a); } || !std::is_class_v<D>) {
      return {};
    } else {
      return RaisedWithRecord<D>();
    }
  }
}
template <class A, class... Rest>
Value EventValue(const A& a, const Rest&...) {
  return ToEventValue(a);
}
}  // namespace ui_detail

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Room for the code listeners a screen adds when it first opens (a button has one or two),
  // made with the widget rather than then.
  UiEvent() { listeners_.Reserve(2); }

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
      RunBoundCalls(persistent_, ui_detail::EventValue(args...));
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
  static void Read(UiEvent<Args...>& v, const nlohmann::json& j, ReadContext& ctx, const JsonPath& p) {
    ReadBoundCalls(v.persistentCalls(), j, ctx, p, ui_detail::RaisedOf<Args...>());
  }
  static nlohmann::json Write(const UiEvent<Args...>& v, WriteContext& c) {
    return WriteBoundCalls(v.persistentCalls(), c);
  }
};

}  // namespace eng
