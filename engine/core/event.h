#pragma once
// Multicast code events. Handlers run in subscription order. Subscribing or unsubscribing from
// inside a handler is safe: a handler added during an invocation first runs on the next one,
// a handler removed during an invocation is not called afterwards (the listener list's Skipped
// rule, engine/core/listener_list.h). A handler subscribed with an owner is dropped silently
// once the owner is gone.
#include <cstdint>
#include <functional>

#include "engine/core/handle.h"
#include "engine/core/listener_list.h"

namespace eng {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Subscribe(Handler h, const Handleable* owner = nullptr) { return {handlers_.Add(std::move(h), owner)}; }
  void Unsubscribe(EventToken t) { handlers_.Remove(t.id); }
  // Room for `n` handlers, so that subscribing that many later allocates nothing.
  void Reserve(size_t n) { handlers_.Reserve(n); }
  void Clear() { handlers_.Clear(); }
  size_t Count() const { return handlers_.Count(); }
  void Invoke(Args... args) { handlers_.Raise(args...); }
  void operator()(Args... args) { Invoke(args...); }

 private:
  ListenerList<Handler, RemovedDuringRaise::Skipped> handlers_;
};

}  // namespace eng
