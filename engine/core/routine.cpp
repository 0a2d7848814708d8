#include "engine/core/routine.h"

#include <cmath>
#include <exception>

#include "engine/core/log.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
  // Exceptions never leave a component; a routine that throws is a programming error.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine threw: ") + e.what());
  } catch (...) {
    Log::Error("Routine threw an unknown exception");
  }
  std::terminate();
}

namespace {

// Routine frames by size, in steps of kFrameStep bytes up to kPooledFrames steps; larger frames
// go straight to the heap. A freed frame holds the link to the next free one of its size.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kPooledFrames = 32;

struct FreeFrame {
  FreeFrame* next;
};

// Frames made when a thread first runs a routine: a few of every size up to a kilobyte, so the
// first routines of a kind during play find one ready.
constexpr std::size_t kReadyFrames = 4;
constexpr std::size_t kReadySizes = 16;

struct FramePool {
  FreeFrame* free[kPooledFrames] = {};
  FramePool() {
    for (std::size_t k = 1; k <= kReadySizes; ++k)
      for (std::size_t i = 0; i < kReadyFrames; ++i) {
        auto* f = static_cast<FreeFrame*>(::operator new(k * kFrameStep));
        f->next = free[k - 1];
        free[k - 1] = f;
      }
  }
  ~FramePool() {
    for (FreeFrame*& head : free)
      while (FreeFrame* f = head) {
        head = f->next;
        ::operator delete(f);
      }
  }
};

thread_local FramePool t_frames;

std::size_t SizeClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t k = SizeClass(size);
  if (k == 0 || k > kPooledFrames) return ::operator new(size);
  if (FreeFrame* f = t_frames.free[k - 1]) {
    t_frames.free[k - 1] = f->next;
    return f;
  }
  return ::operator new(k * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t k = SizeClass(size);
  if (k == 0 || k > kPooledFrames) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = t_frames.free[k - 1];
  t_frames.free[k - 1] = f;
}

namespace Wait {
static WaitAwaiter Make(WaitKind kind, float seconds = 0, std::function<bool()> condition = {}) {
  WaitAwaiter a;
  a.state.kind = kind;
  a.state.until = std::isfinite(seconds) ? seconds : 0.f;  // made absolute when the routine suspends
  a.state.condition = std::move(condition);
  return a;
}
WaitAwaiter NextFrame() { return Make(WaitKind::NextFrame); }
WaitAwaiter Seconds(float s) { return Make(WaitKind::Seconds, s); }
WaitAwaiter RealSeconds(float s) { return Make(WaitKind::RealSeconds, s); }
WaitAwaiter PhysicsStep() { return Make(WaitKind::PhysicsStep); }
WaitAwaiter EndOfFrame() { return Make(WaitKind::EndOfFrame); }
WaitAwaiter Until(std::function<bool()> c) { return Make(WaitKind::Until, 0, std::move(c)); }
WaitAwaiter While(std::function<bool()> c) {
  return Until([c = std::move(c)] { return !c(); });
}
WaitAwaiter For(RoutineHandle other) {
  WaitAwaiter a = Make(WaitKind::Routine);
  a.state.other = other;
  return a;
}
}  // namespace Wait

}  // namespace eng
