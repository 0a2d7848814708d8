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
