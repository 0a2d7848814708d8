#include "Events/EventBus.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "engine/data/format.h"

namespace GameTemplate::Events {

namespace {

using detail::ListenerSlot;
using SlotList = std::vector<ListenerSlot>;

struct BusState {
  std::unordered_map<std::type_index, SlotList> _eventListeners;
  std::unordered_map<std::type_index, SlotList> _pendingRemovals;
  std::unordered_map<std::type_index, SlotList> _pendingAdds;
  // Few types are published at once: a flat list keeps marking free of allocations.
  std::vector<std::type_index> _eventsInProgress;
  std::vector<SlotList> _listPool;
};

BusState& State() {
  static BusState state;
  return state;
}

// The class name without namespaces: "GameTemplate::Events::CoinPicked" -> "CoinPicked".
std::string ClassName(std::type_index type) { return eng::UnqualifiedName(type); }

bool InProgress(std::type_index type) {
  auto& v = State()._eventsInProgress;
  return std::find(v.begin(), v.end(), type) != v.end();
}
void Mark(std::type_index type) {
  if (!InProgress(type)) State()._eventsInProgress.push_back(type);
}
void Unmark(std::type_index type) { std::erase(State()._eventsInProgress, type); }

bool Holds(const SlotList& list, const ListenerSlot& slot) {
  return std::any_of(list.begin(), list.end(), [&](const ListenerSlot& s) { return s.SameAs(slot); });
}
// Removes the first equal entry; true when one was removed.
bool RemoveFirst(SlotList& list, const ListenerSlot& slot) {
  auto it = std::find_if(list.begin(), list.end(), [&](const ListenerSlot& s) { return s.SameAs(slot); });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

SlotList GetPooledList() {
  auto& pool = State()._listPool;
  if (pool.empty()) {
    SlotList list;
    list.reserve(4);
    return list;
  }
  SlotList list = std::move(pool.back());
  pool.pop_back();
  return list;
}

void ReturnToPool(SlotList list) {
  list.clear();
  auto& pool = State()._listPool;
  if (static_cast<int>(pool.size()) < EventBus::MAX_POOL_SIZE) pool.push_back(std::move(list));
}

// Removals first, then additions.
void ProcessPendingActions(std::type_index type) {
  BusState& s = State();
  if (auto rem = s._pendingRemovals.find(type); rem != s._pendingRemovals.end()) {
    if (auto live = s._eventListeners.find(type); live != s._eventListeners.end()) {
      for (const ListenerSlot& slot : rem->second) RemoveFirst(live->second, slot);
      if (live->second.empty()) s._eventListeners.erase(live);
    }
    s._pendingRemovals.erase(rem);
  }
  if (auto add = s._pendingAdds.find(type); add != s._pendingAdds.end()) {
    SlotList& live = s._eventListeners[type];
    for (const ListenerSlot& slot : add->second)
      if (!Holds(live, slot)) live.push_back(slot);
    s._pendingAdds.erase(add);
  }
}

}  // namespace

void EventBus::SubscribeSlot(std::type_index type, const ListenerSlot& slot) {
  if (slot.empty()) {
    eng::Log::Warning("[EventBus] Null listener for " + ClassName(type));
    return;
  }
  BusState& s = State();
  if (InProgress(type)) {
    SlotList& pending = s._pendingAdds[type];
    if (!Holds(pending, slot)) pending.push_back(slot);
    return;
  }
  SlotList& live = s._eventListeners[type];
  if (!Holds(live, slot)) live.push_back(slot);
}

void EventBus::UnsubscribeSlot(std::type_index type, const ListenerSlot& slot) {
  if (slot.empty()) return;
  BusState& s = State();
  if (InProgress(type)) {
    SlotList& pending = s._pendingRemovals[type];
    if (!Holds(pending, slot)) pending.push_back(slot);
    return;
  }
  auto live = s._eventListeners.find(type);
  if (live == s._eventListeners.end()) return;
  if (RemoveFirst(live->second, slot) && live->second.empty()) s._eventListeners.erase(live);
}

void EventBus::PublishSlot(std::type_index type, const void* event) {
  BusState& s = State();
  auto live = s._eventListeners.find(type);
  if (live == s._eventListeners.end() || live->second.empty()) return;
  // Listeners whose receiver has been freed are dropped here, before anyone is called.
  std::erase_if(live->second, [](const ListenerSlot& l) { return l.ReceiverGone(); });
  if (live->second.empty()) {
    s._eventListeners.erase(live);
    return;
  }

  Mark(type);
  SlotList snapshot = GetPooledList();
  snapshot.insert(snapshot.end(), live->second.begin(), live->second.end());
  for (size_t i = 0; i < snapshot.size(); ++i) {
    const ListenerSlot& l = snapshot[i];
    if (l.empty() || l.ReceiverGone()) continue;  // freed by an earlier listener of this event
    try {
      l.invoke(l, event);
    } catch (const std::exception& e) {
      eng::Log::Error(eng::Format("[EventBus] Error in {0} listener [{1}]: {2}", ClassName(type), i, e.what()));
    } catch (...) {
      eng::Log::Error(
          eng::Format("[EventBus] Error in {0} listener [{1}]: {2}", ClassName(type), i, "unknown error"));
    }
  }
  ReturnToPool(std::move(snapshot));
  Unmark(type);
  ProcessPendingActions(type);
}

void EventBus::ClearType(std::type_index type) {
  BusState& s = State();
  s._eventListeners.erase(type);
  s._pendingRemovals.erase(type);
  s._pendingAdds.erase(type);
  Unmark(type);
}

void EventBus::Clear() {
  BusState& s = State();
  s._eventListeners.clear();
  s._pendingRemovals.clear();
  s._pendingAdds.clear();
  s._eventsInProgress.clear();
  s._listPool.clear();
}

void EventBus::UnsubscribeReceiver(const ListenerSlot& receiver) {
  for (auto& [type, list] : State()._eventListeners)
    std::erase_if(list, [&](const ListenerSlot& l) { return l.SameReceiver(receiver); });
}

int EventBus::CountOf(std::type_index type) {
  auto& m = State()._eventListeners;
  auto it = m.find(type);
  return it == m.end() ? 0 : static_cast<int>(it->second.size());
}

bool EventBus::HasEntryFor(std::type_index type) { return State()._eventListeners.count(type) > 0; }

int EventBus::PooledListCount() { return static_cast<int>(State()._listPool.size()); }

}  // namespace GameTemplate::Events
