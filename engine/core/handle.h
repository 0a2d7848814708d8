#pragma once
// Weak handles. Every object and component owns a slot in one process-wide table; a handle is
// the slot index plus the slot's generation. When the owner is freed the slot's generation
// moves on, so every handle to it reads as absent from then on, and a recycled slot never
// answers to an old handle.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never a live generation: a default handle is null
  bool operator==(const HandleId&) const = default;
};

class Handleable;

// The table behind every handle. Not thread-safe: the engine runs on one thread.
class HandleTable {
 public:
  static HandleId Acquire(Handleable* owner);
  static void Release(HandleId id);
  static Handleable* Lookup(HandleId id) {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.owner : nullptr;
  }
  static size_t LiveCount();

 private:
  struct Slot {
    Handleable* owner = nullptr;
    uint32_t generation = 1;
  };
  // Inline variables: the lookup on every handle read is a plain indexed load.
  static inline std::vector<Slot> slots_;
  static inline std::vector<uint32_t> freeList_;
};

// Base of everything a handle can point at. The slot lives exactly as long as the object.
class Handleable {
 public:
  Handleable() : id_(HandleTable::Acquire(this)) {}
  Handleable(const Handleable&) = delete;
  Handleable& operator=(const Handleable&) = delete;
  HandleId handleId() const { return id_; }

 protected:
  ~Handleable() { HandleTable::Release(id_); }

 private:
  HandleId id_;
};

// A weak, typed reference. Reads as null once the target is freed. Cheap to copy; never
// dangles. Use get() (or operator bool) and test for absence before every use.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? static_cast<const Handleable*>(p)->handleId() : HandleId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    Handleable* h = HandleTable::Lookup(id_);
    return h ? static_cast<T*>(h) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  // Whether this handle ever pointed at something (alive or not).
  bool assigned() const { return id_.generation != 0; }
  HandleId id() const { return id_; }
  void reset() { id_ = {}; }

  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

 private:
  HandleId id_;
};

}  // namespace eng
