#pragma once
// The action that connects the trigger system to any registered method of any component in the
// level, without code: when fired or reset it invokes designer-wired call lists.
//
// A firing (after the base's once rule and delay) invokes, in order:
//   onTriggered          the calls without data;
//   onTriggeredWithData  the calls that go with the firing's record, the same one the other
//                        targets of the firing see: a wired method that takes the record gets
//                        it (another action's OnTriggered), a call with "recordField" gets that
//                        field of it (FireTrigger with "triggeredBy"), others their fixed
//                        argument; code listeners receive the record itself;
//   and, when invokeDelay is above 0, it starts a wait of invokeDelay game (scaled) seconds,
//   read at the firing, after which onDelayedTrigger runs. Every firing starts its own wait. A wait ends
//   without invoking when the action's object is deactivated or destroyed first; a reset does not cancel it.
// A reset invokes onReset.
//
// The lists use the format of the engine's designer event lists (engine/core/event_list.h):
//   "onTriggered": [{"target": 12, "method": "ManualTrigger"}]
//   "onTriggeredWithData": [{"target": 14, "method": "OnTriggered"},
//                           {"target": 7, "method": "FireTrigger", "recordField": "triggeredBy"}]
#include <functional>

#include "TriggerSystem/Core/TriggerableBase.h"
#include "engine/core/event.h"
#include "engine/core/event_list.h"

namespace TriggerSystem {

// A designer call list whose code listeners receive the firing's record.
class TriggerDataEvent {
 public:
  using Listener = std::function<void(TriggerEventData&)>;

  // With an owner, the listener is dropped once the owner is freed.
  eng::EventToken AddListener(Listener fn, const eng::Handleable* owner = nullptr) {
    return listeners_.Subscribe(std::move(fn), owner);
  }
  void RemoveListener(eng::EventToken token) { listeners_.Unsubscribe(token); }
  size_t listenerCount() const { return listeners_.Count(); }

  // Wired calls first (in file order), then code listeners (in the order added).
  void Invoke(TriggerEventData& data);

  eng::EventList calls;

 private:
  eng::Event<TriggerEventData&> listeners_;
};

class EventAction : public TriggerableBase {
 public:
  static void Reflect(eng::TypeBuilder<EventAction>& t);

  // Waits for onDelayedTrigger still running.
  int PendingDelayedInvokes() const { return pendingDelayed_; }

  // ---- designer settings ----
  // Events
  eng::EventList onTriggered;
  eng::EventList onReset;
  // Conditional Events
  TriggerDataEvent onTriggeredWithData;
  // Delayed Events
  float invokeDelay = 0;
  eng::EventList onDelayedTrigger;

 protected:
  void PerformTriggerAction(TriggerEventData& data) override;
  void PerformResetAction() override;

 private:
  struct WaitGuard;
  eng::Routine DelayedInvoke(float delay);

  int pendingDelayed_ = 0;
};

}  // namespace TriggerSystem

template <>
struct eng::FieldTraits<TriggerSystem::TriggerDataEvent> : eng::FieldTraitsBase<TriggerSystem::TriggerDataEvent> {
  static std::string Name() { return "events"; }
  static void Read(TriggerSystem::TriggerDataEvent& v, const nlohmann::json& j, eng::ReadContext& ctx,
                   const eng::JsonPath& p) {
    eng::ReadBoundCalls(v.calls.calls(), j, ctx, p, eng::RaisedWithRecord<TriggerSystem::TriggerEventData>());
  }
  static nlohmann::json Write(const TriggerSystem::TriggerDataEvent& v, eng::WriteContext& c) {
    return eng::FieldTraits<eng::EventList>::Write(v.calls, c);
  }
};
