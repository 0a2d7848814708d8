/*
 * Hands out slot indices from a last-in, first-out free list, growing the table only when that
 * list is empty.
 */
#include "engine/core/handle.h"

namespace eng {

HandleId HandleTable::Acquire(Handleable* owner) {
  auto& s = slots_;
  auto& f = freeList_;
  uint32_t index;
  if (!f.empty()) {
    index = f.back();
    f.pop_back();
  } else {
    index = static_cast<uint32_t>(s.size());
    s.push_back({});
  }
  s[index].owner = owner;
  return {index, s[index].generation};
}

void HandleTable::Release(HandleId id) {
  auto& s = slots_;
  // A repeated release fails the generation test, so an index can't enter the free list twice.
  if (id.index >= s.size() || s[id.index].generation != id.generation) return;
  Slot& slot = s[id.index];
  slot.owner = nullptr;
  // Skip 0 on wrap-around so a default handle never matches a live slot.
  if (++slot.generation == 0) slot.generation = 1;
  freeList_.push_back(id.index);
}

size_t HandleTable::LiveCount() { return slots_.size() - freeList_.size(); }

}  // namespace eng
