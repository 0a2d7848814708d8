#pragma once
// The ordered list of code listeners under every kind of event: code events (`Event`), widget
// events (`UiEvent`, through `Event`), designer event lists (`EventList`) and the game's event
// bus. Listeners run in the order they were added. A listener may add or remove listeners, or
// raise the same list again, from inside a raise; what that does is one rule for everyone and
// one choice, the list's `RemovedDuringRaise` rule:
//
//   Skipped     - changes apply at once; a listener removed during a raise is not called again,
//                 not even by the raise under way (code and widget events: a handler that
//                 unsubscribes another stops it at once);
//   StillCalled - changes apply at once; the raise under way still calls a listener removed
//                 meanwhile: every raise calls whoever listened when it began (event lists, whose
//                 wired calls run over the same fixed list);
//   Deferred    - changes made while a raise is under way wait for it to end, then apply in
//                 order, removals first and additions after, so until then Count and every raise
//                 see the list as it was (the event bus: a publish never sees its own type's list
//                 change under it). A nested raise is the first to end: it applies what waited,
//                 and for the rest of the raise around it changes apply at once. Whoever listened
//                 when a raise began is called by it, whatever is removed meanwhile.
//
// Under every rule a listener added during a raise first hears the next raise begun after the
// addition took effect (a nested raise is such a raise); the raise under way never calls it. A
// listener added with an owner is dropped silently once the owner is freed and is not called
// after that, whatever the rule. RemoveIf and Clear apply at once under every rule.
//
// Raising allocates nothing beyond what copying a listener's function allocates: removed
// entries stay in place, marked, until the outermost raise ends, so positions hold still while
// listeners run. A listener that throws leaves the list as a raise that ended would. Main
// thread only.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace eng {

enum class RemovedDuringRaise { Skipped, StillCalled, Deferred };

template <class Fn, RemovedDuringRaise Rule>
class ListenerList {
  static constexpr bool kDeferred = Rule == RemovedDuringRaise::Deferred;

 public:
  ListenerList() = default;
  // A copy holds the live listeners and their ids, never the original's raise under way nor
  // its waiting changes.
  ListenerList(const ListenerList& o) : nextId_(o.nextId_) { CopyLive(o); }
  ListenerList& operator=(const ListenerList& o) {
    if (this == &o) return *this;
    Clear();
    nextId_ = o.nextId_;
    if (depth_ == 0) entries_.clear();
    CopyLive(o);
    return *this;
  }

  // Adds a listener; returns its id (never 0). With an owner, it lasts as long as the owner.
  uint64_t Add(Fn fn, const Handleable* owner = nullptr) {
    Entry e{nextId_, std::move(fn), owner ? owner->handleId() : HandleId{}, owner != nullptr};
    if (Waiting())
      waiting_.push_back(Change{ChangeKind::Add, std::move(e)});
    else
      entries_.push_back(std::move(e));
    return nextId_++;
  }
  // Adds a listener unless an equal one is held. When the addition waits, an equal addition
  // already waiting keeps it from waiting twice, and the list is checked again when it applies.
  void AddOnce(Fn fn)
    requires std::equality_comparable<Fn>
  {
    if (!Waiting()) {
      if (!HoldsLive(fn)) entries_.push_back(Entry{nextId_++, std::move(fn), HandleId{}, false});
      return;
    }
    for (const Change& c : waiting_)
      if (c.kind == ChangeKind::AddOnce && c.entry.fn == fn) return;
    waiting_.push_back(Change{ChangeKind::AddOnce, Entry{nextId_++, std::move(fn), HandleId{}, false}});
  }
  // Removes the listener with this id; an unknown id changes nothing.
  void Remove(uint64_t id) {
    if constexpr (kDeferred) {
      if (Waiting()) {
        waiting_.push_back(Change{ChangeKind::RemoveId, Entry{id, Fn{}, HandleId{}, false}});
        return;
      }
    }
    for (Entry& e : entries_)
      if (e.id == id) Drop(e);
    Compact();
  }
  // Removes the first listener equal to `fn`; true when one was removed now (a removal that
  // waits, or of a listener not held, returns false). A removal already waiting is not queued
  // twice.
  bool RemoveFirst(const Fn& fn)
    requires std::equality_comparable<Fn>
  {
    if (Waiting()) {
      for (const Change& c : waiting_)
        if (c.kind == ChangeKind::RemoveEqual && c.entry.fn == fn) return false;
      waiting_.push_back(Change{ChangeKind::RemoveEqual, Entry{0, fn, HandleId{}, false}});
      return false;
    }
    const bool removed = DropFirstEqual(fn);
    Compact();
    return removed;
  }
  // Removes at once, whatever the rule, every listener for which `pred(fn)` holds; changes
  // waiting are left alone.
  template <class Pred>
  void RemoveIf(Pred pred) {
    for (Entry& e : entries_)
      if (!e.removed && pred(std::as_const(e.fn))) Drop(e);
    Compact();
  }
  // Removes every listener and forgets the changes waiting, at once: with nothing left to wait
  // for, changes made later in the raise under way apply at once.
  void Clear() {
    for (Entry& e : entries_) Drop(e);
    waiting_.clear();
    deferring_ = false;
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
  // True while a raise is under way (the list must outlive it).
  bool Raising() const { return depth_ > 0; }
  // True while changes wait for a raise to end (Deferred lists only).
  bool Deferring() const { return Waiting(); }

  template <class... A>
  void Raise(A&&... args) {
    const uint64_t raise = ++raises_;
    RaiseScope scope(*this);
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
  enum class ChangeKind { Add, AddOnce, RemoveId, RemoveEqual };
  struct Change {
    ChangeKind kind;
    Entry entry;
  };

  // Ends a raise also when a listener throws: the depth falls back and what waited applies.
  struct RaiseScope {
    explicit RaiseScope(ListenerList& l) : list(l) {
      ++list.depth_;
      if constexpr (kDeferred) list.deferring_ = true;
    }
    ~RaiseScope() {
      --list.depth_;
      if constexpr (kDeferred) list.ApplyWaiting();
      list.Compact();
    }
    ListenerList& list;
  };

  bool Waiting() const { return kDeferred && deferring_; }
  bool Live(const Entry& e) const { return !e.removed && (!e.owned || HandleTable::Lookup(e.owner)); }
  bool HoldsLive(const Fn& fn) const {
    for (const Entry& e : entries_)
      if (!e.removed && e.fn == fn) return true;
    return false;
  }
  bool DropFirstEqual(const Fn& fn) {
    for (Entry& e : entries_)
      if (!e.removed && e.fn == fn) {
        Drop(e);
        return true;
      }
    return false;
  }
  void Drop(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.removedAt = raises_;
    dirty_ = true;
  }
  bool CalledAfterRemoval(const Entry& e, uint64_t raise) const {
    return Rule != RemovedDuringRaise::Skipped && e.removedAt >= raise;
  }
  // Removals first, in the order made, then additions.
  void ApplyWaiting() {
    deferring_ = false;
    if (waiting_.empty()) return;
    for (Change& c : waiting_) {
      if (c.kind == ChangeKind::RemoveId) {
        for (Entry& e : entries_)
          if (e.id == c.entry.id) Drop(e);
      } else if (c.kind == ChangeKind::RemoveEqual) {
        if constexpr (std::equality_comparable<Fn>) DropFirstEqual(c.entry.fn);
      }
    }
    for (Change& c : waiting_) {
      if (c.kind == ChangeKind::Add) entries_.push_back(std::move(c.entry));
      if (c.kind == ChangeKind::AddOnce) {
        if constexpr (std::equality_comparable<Fn>)
          if (!HoldsLive(c.entry.fn)) entries_.push_back(std::move(c.entry));
      }
    }
    waiting_.clear();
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
  std::vector<Change> waiting_;  // Deferred lists: changes made during a raise, in order
  uint64_t nextId_ = 1;
  uint64_t raises_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
  bool deferring_ = false;
};

}  // namespace eng
