#pragma once
// Copies of a list for walks whose own calls may change the list or start the walk again (a
// trap's targets firing, activating or freeing one another). Each nesting depth has its own copy,
// whose room is kept, so a walk allocates nothing once warm. Keep one as a static at namespace
// scope beside the walk: its room is made at start-up, and a walk whose owner is freed by one of
// its calls still ends safely.
#include <cstddef>
#include <vector>

namespace eng {

// An empty list with room for `n` items from the start (for lists kept as statics).
template <class T>
std::vector<T> WithRoom(size_t n) {
  std::vector<T> v;
  v.reserve(n);
  return v;
}

template <class T>
class WalkSnapshots {
 public:
  // Room from the start for `depths` nested walks of `room` items each.
  explicit WalkSnapshots(size_t depths = 8, size_t room = 64) : copies_(depths) {
    for (auto& c : copies_) c.reserve(room);
  }

  // The list as it stood when the walk began; let go at the end of the scope. Read it by index:
  // a nested walk may move the copies' storage, never their contents.
  class Walk {
   public:
    explicit Walk(WalkSnapshots& owner) : owner_(owner), depth_(owner.depth_++) {
      if (owner_.copies_.size() <= depth_) owner_.copies_.emplace_back();
    }
    template <class List>
    Walk(WalkSnapshots& owner, const List& items) : Walk(owner) {
      owner_.copies_[depth_].assign(items.begin(), items.end());
    }
    ~Walk() {
      owner_.copies_[depth_].clear();
      --owner_.depth_;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void push_back(const T& item) { owner_.copies_[depth_].push_back(item); }
    size_t size() const { return owner_.copies_[depth_].size(); }
    const T& operator[](size_t i) const { return owner_.copies_[depth_][i]; }

   private:
    WalkSnapshots& owner_;
    size_t depth_;
  };

  // A copy of `items` (anything with begin and end over values that make a T).
  template <class List>
  Walk Take(const List& items) {
    return Walk(*this, items);
  }
  // An empty copy, filled by the walk with push_back.
  Walk Take() { return Walk(*this); }

 private:
  std::vector<std::vector<T>> copies_;
  size_t depth_ = 0;
};

}  // namespace eng
