#pragma once
// Routines: C++20 coroutines that run across frames, bound to a component.
//
//   Routine Blink(Light* l) {
//     while (true) { l->Toggle(); co_await Wait::Seconds(0.5f); }
//   }
//   StartRoutine(Blink(light));
//
// The first step runs inside StartRoutine. A routine must not capture raw pointers to other
// objects across waits unless it checks them (use Ref<T>); its own component outlives it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t {
  NextFrame,    // resume in the next frame's routine pass
  Seconds,      // scaled time
  RealSeconds,  // unscaled time
  PhysicsStep,  // after the next physics step
  EndOfFrame,   // at the end of this frame
  Until,        // checked every frame's routine pass
  Routine,      // until another routine has ended
};

struct WaitState {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0;
  std::function<bool()> condition;
  RoutineHandle other;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from per-size free lists kept by the thread, so a routine started during
    // play reuses the frame of one that ended instead of allocating.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

// Awaitables. Each writes its wait into the routine's promise and suspends.
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};

namespace Wait {
WaitAwaiter NextFrame();
WaitAwaiter Seconds(float seconds);      // scaled: frozen while the time scale is 0
WaitAwaiter RealSeconds(float seconds);  // unscaled
WaitAwaiter PhysicsStep();
WaitAwaiter EndOfFrame();
WaitAwaiter Until(std::function<bool()> condition);
WaitAwaiter While(std::function<bool()> condition);
WaitAwaiter For(RoutineHandle other);
}  // namespace Wait

}  // namespace eng
