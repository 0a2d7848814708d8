#pragma once
// The ordered list of code listeners under every kind of event: code events (`Event`), widget
// events (`UiEvent`, through `Event`) and designer event lists (`EventList`). Listeners run in
// the order they were added. A listener may add or remove listeners, or raise the same list
// again, from inside a raise; what that does is one rule for everyone and one choice:
//
//   - a listener added during a raise first hears the next raise begun after it (a nested
//     raise from inside a listener is such a raise); the raise under way never calls it;
//   - a listener removed during a raise is gone at once for Count and for every raise begun
//     afterwards; whether the raise under way still calls it when it comes later is the list's
//     `RemovedDuringRaise` rule:
//       Skipped     - it is not called again, not even by the raise under way (code and widget
//                     events: a handler that unsubscribes another stops it at once);
//       StillCalled - the raise under way calls it: every raise calls whoever listened when it
//                     began (event lists, whose wired calls run over the same fixed list).
//   - a listener added with an owner is dropped silently once the owner is freed, and is not
//     called after that, whatever the rule.
//
// Raising allocates nothing beyond what copying a listener's function allocates: removed
// entries stay in place, marked, until the outermost raise ends, so positions hold still while
// listeners run. Main thread only.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

enum class RemovedDuringRaise { Skipped, StillCalled };

template <class Fn, RemovedDuringRaise Rule>
class ListenerList {
 public:
  ListenerList() = default;
  // A copy holds the live listeners and their ids, never the original's raise under way.
  ListenerList(const ListenerList& o) : nextId_(o.nextId_) { CopyLive(o); }
  ListenerList& operator=(const ListenerList& o) {
    if (this == &o) return *this;
    for (Entry& e : entries_) Drop(e);
    nextId_ = o.nextId_;
    if (depth_ == 0) entries_.clear();
    CopyLive(o);
    return *this;
  }

  // Adds a listener; returns its id (never 0). With an owner, it lasts as long as the owner.
  uint64_t Add(Fn fn, const Handleable* owner = nullptr) {
    entries_.push_back(Entry{nextId_, std::move(fn), owner ? owner->handleId() : HandleId{}, owner != nullptr});
    return nextId_++;
  }
  // Removes the listener with this id; an unknown id changes nothing.
  void Remove(uint64_t id) {
    for (Entry& e : entries_)
      if (e.id == id) Drop(e);
    Compact();
  }
  void Clear() {
    for (Entry& e : entries_) Drop(e);
    Compact();
  }
  // Room for `n` listeners, so that adding that many later allocates nothing.
  void Reserve(size_t n) { entries_.reserve(n); }
  // Listeners that would hear a raise begun now.
  size_t Count() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += Live(e);
    return n;
  }

  template <class... A>
  void Raise(A&&... args) {
    const uint64_t raise = ++raises_;
    ++depth_;
    const size_t n = entries_.size();  // listeners added meanwhile wait for the next raise
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.owned && !HandleTable::Lookup(e.owner)) {
        Drop(e);
        continue;
      }
      if (e.removed && !CalledAfterRemoval(e, raise)) continue;
      Fn fn = e.fn;  // the listener may remove itself, or add others and move the list
      fn(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    uint64_t id;
    Fn fn;
    HandleId owner;
    bool owned;
    bool removed = false;
    uint64_t removedAt = 0;  // the raises begun before the removal
  };

  bool Live(const Entry& e) const { return !e.removed && (!e.owned || HandleTable::Lookup(e.owner)); }
  void Drop(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.removedAt = raises_;
    dirty_ = true;
  }
  bool CalledAfterRemoval(const Entry& e, uint64_t raise) const {
    return Rule == RemovedDuringRaise::StillCalled && e.removedAt >= raise;
  }
  void Compact() {
    if (depth_ > 0 || !dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
  }
  void CopyLive(const ListenerList& o) {
    for (const Entry& e : o.entries_)
      if (!e.removed) entries_.push_back(Entry{e.id, e.fn, e.owner, e.owned});
  }

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  uint64_t raises_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace eng
