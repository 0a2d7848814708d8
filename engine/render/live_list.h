#pragma once
// A list of the live (enabled, on active objects) instances of a component class, kept by the
// instances themselves from their enable and disable hooks, so that the renderer walks them
// without searching the scene or allocating each frame.
//
// T keeps its slot in a member `int liveIndex_ = -1` and befriends LiveList<T>.
#include <cstddef>
#include <vector>

namespace eng {

template <class T>
class LiveList {
 public:
  static const std::vector<T*>& All() { return items(); }
  static void Add(T* t) {
    if (t->liveIndex_ >= 0) return;
    t->liveIndex_ = static_cast<int>(items().size());
    items().push_back(t);
  }
  static void Remove(T* t) {
    auto& v = items();
    int i = t->liveIndex_;
    t->liveIndex_ = -1;
    if (i < 0 || static_cast<size_t>(i) >= v.size() || v[static_cast<size_t>(i)] != t) return;
    // The last entry moves into the freed slot; when t is the last one itself, nothing moves
    // (and t keeps reading as out of the list, so its next Add puts it back).
    T* last = v.back();
    v.pop_back();
    if (last == t) return;
    v[static_cast<size_t>(i)] = last;
    last->liveIndex_ = i;
  }

 private:
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace eng
