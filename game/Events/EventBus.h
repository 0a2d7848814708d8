#pragma once
// A process-wide publish/subscribe hub keyed by event type, for the frame loop's thread only.
//
// An event is a small copyable value type; a listener is a free function or a method of a
// receiver that takes the event by const reference:
//
//   struct CoinPicked { int amount = 0; };
//   EventBus::Subscribe<CoinPicked>(this, &Wallet::OnCoinPicked);
//   EventBus::Publish(CoinPicked{5});
//   EventBus::Unsubscribe<CoinPicked>(this, &Wallet::OnCoinPicked);   // or UnsubscribeAll(this)
//
// Two listeners are the same when they call the same function on the same receiver; a listener
// is held at most once per type, in subscription order.
//
// Publishing calls the type's listeners as they were when it began, in order, each with its own
// copy of the event; a listener that throws is logged ("[EventBus] Error in {0} listener [{1}]:
// {2}" with the type name, its position and the error's text) and the rest still run. While a
// type is being published, subscribing and unsubscribing it are deferred to the end of that
// publish (removals first, then additions), so a listener added meanwhile first hears the next
// event and one removed meanwhile still hears the current one. A nested publish of the same type
// calls the listeners held when it began and, when it ends, applies the deferred changes; for the
// rest of the outer publish, changes apply at once, while the outer publish still calls whoever
// listened when it began. Types do not affect each other's deferral. Each type's listeners are a
// listener list with the Deferred rule (engine/core/listener_list.h).
//
// A receiver that is a scene object or component (anything with a handle) is known by its
// generation-checked handle and watched: once it has been freed its listeners are skipped and
// dropped, so a forgotten unsubscribe never calls into a destroyed component, and a new receiver
// that happens to live at the freed one's address is a receiver of its own. Other receivers are
// known by their address and must unsubscribe before they die.
//
// A type's entry is made with its first subscription and dropped when its last listener is
// unsubscribed (UnsubscribeAll leaves empty entries in place). Publishing allocates nothing, also
// nested: a publish runs over the type's list in place and copies no list of listeners.
#include <array>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/core/handle.h"

namespace GameTemplate::Events {

// Event types are plain values: copyable, default-constructible (for PublishEmpty), not pointers.
template <class T>
concept EventValue = std::is_object_v<T> && !std::is_pointer_v<T> && std::copy_constructible<T> &&
                     std::default_initializable<T> && std::is_same_v<T, std::remove_cv_t<T>>;

namespace detail {

// A type-erased listener: who receives, which operation, and how to call it.
struct ListenerSlot {
  const void* receiver = nullptr;  // most-derived address of the receiver; null for a free function
  void* target = nullptr;          // the receiver as the operation's class sees it
  const std::type_info* receiverType = nullptr;
  std::array<unsigned char, 16> operation{};  // the member or function pointer's bytes
  eng::HandleId owner{};                      // the receiver's handle, when it has one
  bool owned = false;
  void (*invoke)(const ListenerSlot& self, const void* event) = nullptr;

  bool empty() const { return invoke == nullptr; }
  // A receiver with a handle is known by it, not by its address: a component freed without
  // unsubscribing and a new one made at the same address are different receivers.
  bool SameReceiver(const ListenerSlot& o) const {
    return owned == o.owned && (owned ? owner == o.owner : receiver == o.receiver);
  }
  bool SameAs(const ListenerSlot& o) const {
    return SameReceiver(o) && receiverType == o.receiverType && operation == o.operation;
  }
  // True once a watched receiver has been freed.
  bool ReceiverGone() const { return owned && eng::HandleTable::Lookup(owner) == nullptr; }
};

template <class R>
const void* ReceiverAddress(const R* r) {
  if constexpr (std::is_polymorphic_v<R>)
    return dynamic_cast<const void*>(r);
  else
    return static_cast<const void*>(r);
}

// Takes the receiver's handle when it has one, also when it is reached through an interface
// that is not itself a handle's class.
template <class R>
void WatchReceiver(ListenerSlot& s, const R* r) {
  const eng::Handleable* h = nullptr;
  if constexpr (std::is_base_of_v<eng::Handleable, R>)
    h = static_cast<const eng::Handleable*>(r);
  else if constexpr (std::is_polymorphic_v<R>)
    h = dynamic_cast<const eng::Handleable*>(r);
  if (h) {
    s.owner = h->handleId();
    s.owned = true;
  }
}

template <class M>
void StoreOperation(ListenerSlot& s, M m) {
  static_assert(sizeof(M) <= sizeof(s.operation) && std::is_trivially_copyable_v<M>);
  std::memcpy(s.operation.data(), &m, sizeof(M));
}
template <class M>
M LoadOperation(const ListenerSlot& s) {
  M m;
  std::memcpy(&m, s.operation.data(), sizeof(M));
  return m;
}

}  // namespace detail

// One listener of events of type T. Default-made, or made from a null function or receiver, it
// is empty.
template <EventValue T>
class Listener {
 public:
  Listener() = default;
  Listener(void (*fn)(const T&)) {
    if (!fn) return;
    slot_.receiverType = &typeid(void);
    detail::StoreOperation(slot_, fn);
    slot_.invoke = [](const detail::ListenerSlot& s, const void* e) {
      T copy = *static_cast<const T*>(e);
      detail::LoadOperation<void (*)(const T&)>(s)(copy);
    };
  }
  template <class R, class C>
    requires std::derived_from<R, C>
  Listener(R* receiver, void (C::*method)(const T&)) {
    if (!receiver || !method) return;
    using M = void (C::*)(const T&);
    C* as = receiver;
    Bind(receiver, as, method, [](const detail::ListenerSlot& s, const void* e) {
      T copy = *static_cast<const T*>(e);
      (static_cast<C*>(s.target)->*detail::LoadOperation<M>(s))(copy);
    });
  }
  template <class R, class C>
    requires std::derived_from<R, C>
  Listener(const R* receiver, void (C::*method)(const T&) const) {
    if (!receiver || !method) return;
    using M = void (C::*)(const T&) const;
    const C* as = receiver;
    Bind(receiver, const_cast<C*>(as), method, [](const detail::ListenerSlot& s, const void* e) {
      T copy = *static_cast<const T*>(e);
      (static_cast<const C*>(s.target)->*detail::LoadOperation<M>(s))(copy);
    });
  }

  explicit operator bool() const { return !slot_.empty(); }
  bool operator==(const Listener& o) const { return slot_.SameAs(o.slot_); }
  const detail::ListenerSlot& slot() const { return slot_; }

 private:
  template <class R, class C, class M>
  void Bind(const R* receiver, C* target, M method, void (*invoke)(const detail::ListenerSlot&, const void*)) {
    slot_.receiver = detail::ReceiverAddress(receiver);
    slot_.target = target;
    slot_.receiverType = &typeid(C);
    detail::StoreOperation(slot_, method);
    detail::WatchReceiver(slot_, receiver);
    slot_.invoke = invoke;
  }
  detail::ListenerSlot slot_;
};

class EventBus {
 public:
  EventBus() = delete;

  // Adds a listener of T (kept once). An empty listener is refused with the warning
  // "[EventBus] Null listener for <type name>".
  template <EventValue T>
  static void Subscribe(const Listener<T>& listener) {
    SubscribeSlot(typeid(T), listener.slot());
  }
  template <EventValue T, class R, class C>
  static void Subscribe(R* receiver, void (C::*method)(const T&)) {
    Subscribe<T>(Listener<T>(receiver, method));
  }
  template <EventValue T, class R, class C>
  static void Subscribe(const R* receiver, void (C::*method)(const T&) const) {
    Subscribe<T>(Listener<T>(receiver, method));
  }
  template <EventValue T>
  static void Subscribe(void (*fn)(const T&)) {
    Subscribe<T>(Listener<T>(fn));
  }

  // Removes a listener of T; an empty or unknown listener changes nothing, silently.
  template <EventValue T>
  static void Unsubscribe(const Listener<T>& listener) {
    UnsubscribeSlot(typeid(T), listener.slot());
  }
  template <EventValue T, class R, class C>
  static void Unsubscribe(R* receiver, void (C::*method)(const T&)) {
    Unsubscribe<T>(Listener<T>(receiver, method));
  }
  template <EventValue T, class R, class C>
  static void Unsubscribe(const R* receiver, void (C::*method)(const T&) const) {
    Unsubscribe<T>(Listener<T>(receiver, method));
  }
  template <EventValue T>
  static void Unsubscribe(void (*fn)(const T&)) {
    Unsubscribe<T>(Listener<T>(fn));
  }

  // Delivers an event to T's listeners (see the header comment).
  template <EventValue T>
  static void Publish(const T& eventData) {
    PublishSlot(typeid(T), &eventData);
  }
  // Delivers a default-made T.
  template <EventValue T>
  static void PublishEmpty() {
    const T value{};
    PublishSlot(typeid(T), &value);
  }

  // Forgets T's listeners and deferred changes.
  template <EventValue T>
  static void Clear() {
    ClearType(typeid(T));
  }
  // Forgets everything.
  static void Clear();

  // Removes, at once and from every type, every listener whose receiver is `target` (deferred
  // changes are left alone). A null target is ignored.
  template <class R>
  static void UnsubscribeAll(const R* target) {
    if (!target) return;
    detail::ListenerSlot who;
    who.receiver = detail::ReceiverAddress(target);
    detail::WatchReceiver(who, target);
    UnsubscribeReceiver(who);
  }

  // Listeners held for T right now (deferred additions not counted).
  template <EventValue T>
  static int ListenerCount() {
    return CountOf(typeid(T));
  }
  // Whether the bus holds an entry for T.
  template <EventValue T>
  static bool HasEntry() {
    return HasEntryFor(typeid(T));
  }

 private:
  static void SubscribeSlot(std::type_index type, const detail::ListenerSlot& slot);
  static void UnsubscribeSlot(std::type_index type, const detail::ListenerSlot& slot);
  static void PublishSlot(std::type_index type, const void* event);
  static void ClearType(std::type_index type);
  static void UnsubscribeReceiver(const detail::ListenerSlot& receiver);
  static int CountOf(std::type_index type);
  static bool HasEntryFor(std::type_index type);
};

}  // namespace GameTemplate::Events
