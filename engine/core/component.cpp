/*
 * Turns changes of the enabled flag into create, enable and disable hooks, and hands routines and
 * delayed calls to the engine, which runs them.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace eng {

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // The new flag is kept even when no hook may run now; activation reads it later.
  if (destroyed_ || engine().buildingObjects() || !object_->activeInHierarchy()) return;
  if (e) {
    if (!created_) {
      created_ = true;
      OnCreate();
    }
    // OnCreate may itself have called SetEnabled, leaving the component disabled or OnEnable
    // already sent, so both flags are read again.
    if (enabled_ && !enableSent_) {
      enableSent_ = true;
      OnEnable();
      engine().ComponentBecameLive(*this);
    }
  } else if (enableSent_) {
    // Cleared first, so a destroy from inside OnDisable does not send it twice.
    enableSent_ = false;
    engine().ComponentStoppedLive(*this);
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return engine().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle& h) { engine().StopRoutine(h); }
void Component::StopAllRoutines() { engine().StopAllRoutines(*this); }
void Component::Invoke(std::string_view method, float delay, bool unscaled) {
  engine().Invoke(*this, method, delay, unscaled);
}
void Component::CancelInvoke(std::string_view method) { engine().CancelInvoke(*this, method); }
bool Component::IsInvoking(std::string_view method) const {
  return engine().IsInvoking(*this, method);
}

}  // namespace eng
