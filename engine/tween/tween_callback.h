#pragma once
// A callable without arguments stored inside a fixed buffer: holding one never allocates.
//
// The callable is built in place and never moved afterwards, so it needs no move or copy
// operations of its own; it may own resources (its destructor runs on Reset). Callables larger
// than kCapacity bytes (or more strictly aligned than std::max_align_t) are refused at compile
// time: capture a pointer or a handle to bigger state instead.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

class TweenCallback {
 public:
  static constexpr std::size_t kCapacity = 48;

  TweenCallback() = default;
  TweenCallback(const TweenCallback&) = delete;
  TweenCallback& operator=(const TweenCallback&) = delete;
  ~TweenCallback() { Reset(); }

  template <class F>
  void Emplace(F&& f) {
    using D = std::decay_t<F>;
    static_assert(std::is_invocable_v<D&>, "a tween callback takes no arguments");
    static_assert(sizeof(D) <= kCapacity,
                  "tween callback captures too much: capture a pointer or handle instead");
    static_assert(alignof(D) <= alignof(std::max_align_t), "tween callback is over-aligned");
    Reset();
    ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
    invoke_ = [](void* p) { (*std::launder(static_cast<D*>(p)))(); };
    if constexpr (std::is_trivially_destructible_v<D>) destroy_ = nullptr;
    else destroy_ = [](void* p) { std::launder(static_cast<D*>(p))->~D(); };
  }

  void Reset() {
    if (destroy_) destroy_(buffer_);
    invoke_ = nullptr;
    destroy_ = nullptr;
  }
  explicit operator bool() const { return invoke_ != nullptr; }
  void operator()() {
    if (invoke_) invoke_(buffer_);
  }

 private:
  alignas(std::max_align_t) unsigned char buffer_[kCapacity];
  void (*invoke_)(void*) = nullptr;
  void (*destroy_)(void*) = nullptr;
};

}  // namespace eng
