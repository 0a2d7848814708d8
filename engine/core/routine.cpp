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
static float Safe(float s) { return std::isfinite(s) ? s : 0.f; }
WaitAwaiter NextFrame() { return {{WaitKind::NextFrame}}; }
WaitAwaiter Seconds(float s) { return {{WaitKind::Seconds, Safe(s)}}; }
WaitAwaiter RealSeconds(float s) { return {{WaitKind::RealSeconds, Safe(s)}}; }
WaitAwaiter PhysicsStep() { return {{WaitKind::PhysicsStep}}; }
WaitAwaiter EndOfFrame() { return {{WaitKind::EndOfFrame}}; }
WaitAwaiter Until(std::function<bool()> c) { return {{WaitKind::Until, 0, std::move(c)}}; }
WaitAwaiter While(std::function<bool()> c) {
  return Until([c = std::move(c)] { return !c(); });
}
WaitAwaiter For(RoutineHandle other) {
  WaitState s;
  s.kind = WaitKind::Routine;
  s.other = other;
  return {std::move(s)};
}
}  // namespace Wait

}  // namespace eng
