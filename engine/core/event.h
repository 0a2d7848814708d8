#pragma once
// Multicast code events. Handlers run in subscription order. Subscribing or unsubscribing from
// inside a handler is safe: a handler added during an invocation first runs on the next one,
// a handler removed during an invocation is not called afterwards. A handler subscribed with
// an owner is dropped silently once the owner is gone.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventToken Subscribe(Handler h, const Handleable* owner = nullptr) {
    Entry e{nextId_++, std::move(h), owner ? owner->handleId() : HandleId{}, owner != nullptr};
    entries_.push_back(std::move(e));
    return {entries_.back().id};
  }
  void Unsubscribe(EventToken t) {
    for (auto& e : entries_)
      if (e.id == t.id) {
        e.handler = nullptr;
        dirty_ = true;
      }
    Compact();
  }
  // Room for `n` handlers, so that subscribing that many later allocates nothing.
  void Reserve(size_t n) { entries_.reserve(n); }
  void Clear() {
    for (auto& e : entries_) e.handler = nullptr;
    dirty_ = true;
    Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_)
      if (e.handler && (!e.owned || HandleTable::Lookup(e.owner))) ++n;
    return n;
  }
  void Invoke(Args... args) {
    ++depth_;
    const size_t n = entries_.size();  // handlers added meanwhile wait for the next invocation
    for (size_t i = 0; i < n; ++i) {
      if (!entries_[i].handler) continue;
      if (entries_[i].owned && !HandleTable::Lookup(entries_[i].owner)) {
        entries_[i].handler = nullptr;
        dirty_ = true;
        continue;
      }
      Handler h = entries_[i].handler;  // the handler may unsubscribe itself
      h(args...);
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    uint64_t id;
    Handler handler;
    HandleId owner;
    bool owned;
  };
  void Compact() {
    if (depth_ > 0 || !dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
    dirty_ = false;
  }
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace eng
