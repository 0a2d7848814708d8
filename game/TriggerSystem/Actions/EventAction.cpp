/*
 * Forwards a firing or reset to wired call lists, and can run one more list after a wait held in a
 * coroutine. Any of those calls may destroy this very object, so the firing checks that it still
 * exists between steps.
 */
#include "TriggerSystem/Actions/EventAction.h"

#include "engine/core/engine.h"

namespace TriggerSystem {

void TriggerDataEvent::Invoke(TriggerEventData& data) {
  calls.Invoke(eng::RecordRef::Of(data));
  listeners_.Invoke(data);
}

void EventAction::Reflect(eng::TypeBuilder<EventAction>& t) {
  t.Base<TriggerableBase>();
  t.Field("onTriggered", &EventAction::onTriggered);
  t.Field("onReset", &EventAction::onReset);
  t.Field("onTriggeredWithData", &EventAction::onTriggeredWithData);
  t.Field("invokeDelay", &EventAction::invokeDelay);
  t.Field("onDelayedTrigger", &EventAction::onDelayedTrigger);
  t.Getter("pendingDelayedInvokes", [](const EventAction& a) { return a.pendingDelayed_; });
}

// Counts a wait while its routine frame lives, however the routine ends.
struct EventAction::WaitGuard {
  // A reference rather than a raw pointer, because the routine's frame can be released after the
  // action itself is gone.
  eng::Ref<EventAction> self;
  explicit WaitGuard(EventAction* a) : self(a) { ++a->pendingDelayed_; }
  ~WaitGuard() {
    if (EventAction* a = self.get()) --a->pendingDelayed_;
  }
  WaitGuard(const WaitGuard&) = delete;
};

void EventAction::PerformTriggerAction(TriggerEventData& data) {
  eng::Ref<EventAction> self(this);
  onTriggered.Invoke();
  if (!self) return;
  onTriggeredWithData.Invoke(data);
  if (!self) return;
  // The delay is passed by value, so changing invokeDelay later does not affect waits already
  // running. Zero, negative and NaN delays start none.
  if (invokeDelay > 0) StartRoutine(DelayedInvoke(invokeDelay));
}

void EventAction::PerformResetAction() { onReset.Invoke(); }

eng::Routine EventAction::DelayedInvoke(float delay) {
  // Lives in the coroutine frame, so the count drops even if the routine is ended during the wait.
  WaitGuard guard(this);
  co_await eng::Wait::Seconds(delay);
  onDelayedTrigger.Invoke();
}

}  // namespace TriggerSystem
