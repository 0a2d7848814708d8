#pragma once
// Hands out the ad network's advertisements and banner views as shared pointers that, once the
// network has warmed up, cost no heap allocation: when the last owner lets go of one, the object
// is retired (its Retire() runs, doing what its destructor would) and kept for the next load, and
// its shared pointer's control block goes back to a free list of blocks. Each new life gets a
// fresh control block, so weak pointers to an earlier life expire as usual and a result queued for
// it finds nothing. Objects let go after their recycler is gone are deleted.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace eng::ads_detail {

// Free memory blocks of one size (the control blocks of one object type).
class BlockPool {
 public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() {
    for (void* b : free_) ::operator delete(b);
  }
  void* Take(std::size_t size) {
    if (size == size_ && !free_.empty()) {
      void* b = free_.back();
      free_.pop_back();
      return b;
    }
    if (size_ == 0) size_ = size;
    if (size == size_) free_.reserve(++made_);  // room to take every block back without allocating
    return ::operator new(size);
  }
  // One more free block of the size in use (none before the first Take).
  void AddSpare() {
    if (size_ == 0) return;
    free_.reserve(++made_);
    free_.push_back(::operator new(size_));
  }
  void Give(void* block, std::size_t size) {
    if (size == size_)
      free_.push_back(block);
    else
      ::operator delete(block);
  }

 private:
  std::vector<void*> free_;
  std::size_t size_ = 0;
  std::size_t made_ = 0;
};

// The allocator of the control blocks; each block keeps its pool alive.
template <class T>
struct PooledAllocator {
  using value_type = T;
  explicit PooledAllocator(std::shared_ptr<BlockPool> p) : pool(std::move(p)) {}
  template <class U>
  PooledAllocator(const PooledAllocator<U>& other) : pool(other.pool) {}
  T* allocate(std::size_t n) { return static_cast<T*>(pool->Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { pool->Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PooledAllocator<U>& other) const {
    return pool == other.pool;
  }
  std::shared_ptr<BlockPool> pool;
};

template <class T>
class Recycler : public std::enable_shared_from_this<Recycler<T>> {
 public:
  Recycler() = default;
  Recycler(const Recycler&) = delete;
  Recycler& operator=(const Recycler&) = delete;
  ~Recycler() {
    for (T* p : free_) delete p;
  }

  // A kept object, or else the one `make()` news up, readied by `reuse(T&)` and owned by the
  // result. Keep the recycler in a shared pointer.
  template <class Make, class Reuse>
  std::shared_ptr<T> Get(Make&& make, Reuse&& reuse) {
    if (!free_.empty()) {
      T* p = free_.back();
      free_.pop_back();
      reuse(*p);
      return Own(p);
    }
    free_.reserve(++made_);  // room to keep every object made
    T* p = make();
    reuse(*p);
    std::shared_ptr<T> owned = Own(p);
    // An object's new life takes a block before its weak pointer to itself lets go of the old one.
    blocks_->AddSpare();
    return owned;
  }

 private:
  struct Return {
    std::weak_ptr<Recycler> recycler;
    void operator()(T* p) const {
      if (std::shared_ptr<Recycler> r = recycler.lock())
        r->Keep(p);
      else
        delete p;
    }
  };
  std::shared_ptr<T> Own(T* p) {
    return std::shared_ptr<T>(p, Return{this->weak_from_this()}, PooledAllocator<T>(blocks_));
  }
  void Keep(T* p) {
    p->Retire();
    free_.push_back(p);
  }
  std::vector<T*> free_;
  std::size_t made_ = 0;
  std::shared_ptr<BlockPool> blocks_ = std::make_shared<BlockPool>();
};

}  // namespace eng::ads_detail
