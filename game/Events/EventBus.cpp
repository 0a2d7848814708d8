#include "Events/EventBus.h"

#include <exception>
#include <iterator>
#include <string>
#include <unordered_map>

#include "engine/core/listener_list.h"
#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "engine/data/format.h"

namespace GameTemplate::Events {

namespace {

using detail::ListenerSlot;

// One publish under way: what is delivered, and the position of the next listener called.
struct Delivery {
  std::type_index type;
  const void* event;
  size_t position = 0;
};

// The class name without namespaces: "GameTemplate::Events::CoinPicked" -> "CoinPicked".
std::string ClassName(std::type_index type) { return eng::UnqualifiedName(type); }

// A listener as a type's list holds it: the same receiver and operation make the same listener.
struct BusListener {
  ListenerSlot slot;
  bool operator==(const BusListener& o) const { return slot.SameAs(o.slot); }
  // Every listener the publish began with takes a position, also one skipped because an earlier
  // listener freed its receiver, so that an error names the listener's place in the list.
  void operator()(Delivery& d) const {
    const size_t position = d.position++;
    if (slot.empty() || slot.ReceiverGone()) return;
    try {
      slot.invoke(slot, d.event);
    } catch (const std::exception& e) {
      eng::Log::Error(eng::Format("[EventBus] Error in {0} listener [{1}]: {2}", ClassName(d.type), position, e.what()));
    } catch (...) {
      eng::Log::Error(
          eng::Format("[EventBus] Error in {0} listener [{1}]: {2}", ClassName(d.type), position, "unknown error"));
    }
  }
};

// A type's listeners. Changes made while the type is published wait for the publish to end
// (the list's Deferred rule). The entry is "held" from the first subscription until the last
// listener is unsubscribed or the type is cleared; the list itself stays while it is raised, as
// the publish under way still runs over it.
struct TypeEntry {
  eng::ListenerList<BusListener, eng::RemovedDuringRaise::Deferred> listeners;
  bool held = false;
  bool removalsWaiting = false;
  bool additionsWaiting = false;
};

std::unordered_map<std::type_index, TypeEntry>& Types() {
  static std::unordered_map<std::type_index, TypeEntry> types;
  return types;
}

TypeEntry* Find(std::type_index type) {
  auto it = Types().find(type);
  return it == Types().end() ? nullptr : &it->second;
}

// Lets go of a type's entry; its list goes once no publish runs over it.
void Forget(std::type_index type, TypeEntry& entry) {
  entry.held = false;
  entry.removalsWaiting = entry.additionsWaiting = false;
  if (!entry.listeners.Raising()) Types().erase(type);
}

// After a publish's end applied the changes that waited: an entry that the removals emptied is
// dropped, and one that additions reached is held.
void SettleWaitingChanges(std::type_index type, TypeEntry& entry) {
  const bool emptied = entry.removalsWaiting && entry.listeners.Count() == 0;
  const bool added = entry.additionsWaiting;
  entry.removalsWaiting = entry.additionsWaiting = false;
  if (added) entry.held = true;
  if (emptied) entry.held = false;
  if (!entry.held && !entry.listeners.Raising()) Types().erase(type);
}

}  // namespace

void EventBus::SubscribeSlot(std::type_index type, const ListenerSlot& slot) {
  if (slot.empty()) {
    eng::Log::Warning("[EventBus] Null listener for " + ClassName(type));
    return;
  }
  TypeEntry& entry = Types()[type];
  if (entry.listeners.Deferring())
    entry.additionsWaiting = true;
  else
    entry.held = true;
  entry.listeners.AddOnce(BusListener{slot});
}

void EventBus::UnsubscribeSlot(std::type_index type, const ListenerSlot& slot) {
  if (slot.empty()) return;
  TypeEntry* entry = Find(type);
  if (!entry) return;
  if (entry->listeners.Deferring()) {
    entry->removalsWaiting = true;
    entry->listeners.RemoveFirst(BusListener{slot});
    return;
  }
  if (entry->listeners.RemoveFirst(BusListener{slot}) && entry->listeners.Count() == 0) Forget(type, *entry);
}

void EventBus::PublishSlot(std::type_index type, const void* event) {
  TypeEntry* entry = Find(type);
  if (!entry || entry->listeners.Count() == 0) return;
  // Listeners whose receiver has been freed are dropped here, before anyone is called.
  entry->listeners.RemoveIf([](const BusListener& l) { return l.slot.ReceiverGone(); });
  if (entry->listeners.Count() == 0) {
    entry->held = false;
    if (!entry->listeners.Raising()) Types().erase(type);
    return;
  }
  Delivery delivery{type, event};
  entry->listeners.Raise(delivery);
  SettleWaitingChanges(type, *entry);
}

void EventBus::ClearType(std::type_index type) {
  if (TypeEntry* entry = Find(type)) {
    entry->listeners.Clear();
    Forget(type, *entry);
  }
}

void EventBus::Clear() {
  for (auto it = Types().begin(); it != Types().end();) {
    TypeEntry& entry = it->second;
    entry.listeners.Clear();
    entry.held = entry.removalsWaiting = entry.additionsWaiting = false;
    it = entry.listeners.Raising() ? std::next(it) : Types().erase(it);
  }
}

void EventBus::UnsubscribeReceiver(const ListenerSlot& receiver) {
  for (auto& [type, entry] : Types())
    entry.listeners.RemoveIf([&](const BusListener& l) { return l.slot.SameReceiver(receiver); });
}

int EventBus::CountOf(std::type_index type) {
  const TypeEntry* entry = Find(type);
  return entry ? static_cast<int>(entry->listeners.Count()) : 0;
}

bool EventBus::HasEntryFor(std::type_index type) {
  const TypeEntry* entry = Find(type);
  return entry && entry->held;
}

}  // namespace GameTemplate::Events
