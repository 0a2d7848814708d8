#include "engine/core/handle.h"

namespace eng {

std::vector<HandleTable::Slot>& HandleTable::slots() {
  static std::vector<Slot> s;
  return s;
}
std::vector<uint32_t>& HandleTable::freeList() {
  static std::vector<uint32_t> f;
  return f;
}

HandleId HandleTable::Acquire(Handleable* owner) {
  auto& s = slots();
  auto& f = freeList();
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
  auto& s = slots();
  if (id.index >= s.size() || s[id.index].generation != id.generation) return;
  Slot& slot = s[id.index];
  slot.owner = nullptr;
  // Skip 0 on wrap-around so a default handle never matches a live slot.
  if (++slot.generation == 0) slot.generation = 1;
  freeList().push_back(id.index);
}

size_t HandleTable::LiveCount() { return slots().size() - freeList().size(); }

}  // namespace eng
