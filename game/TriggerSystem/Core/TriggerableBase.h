#pragma once
// The base of every action of the trigger system (and of staged sequences).
//
// The base owns the rules common to all actions; a subclass supplies only its own action
// (PerformTriggerAction) and, if it has one, its own undo (PerformResetAction).
//
// Firing (OnTriggered, the only way in):
//   1. With triggerOnce, a firing is ignored (nothing stamped) while the action is triggered.
//      Only an execution sets that, so with a delay every firing that arrives while another
//      waits is accepted, schedules its own execution, and all of them run.
//   2. The record's triggerTime is stamped with the game (scaled) clock.
//   3. With a triggerDelay above 0 the execution waits that many real (unscaled) seconds, so
//      it runs even while the game is paused, and the call returns. Each accepted firing waits
//      with its own copy of the record. Neither a reset nor a later firing cancels a waiting
//      execution (a reset during the wait is followed by the execution, which leaves the action
//      triggered); only the action's destruction drops it, so a level rebuilt on retry takes
//      its waiting executions with it.
//   4. Otherwise it executes at once.
// Executing (ExecuteTrigger): IsTriggered is set, OnTriggeredEvent is raised, then the action
// runs.
// Reset (OnTriggerReset): IsTriggered is cleared, the running tween (activeTween) is killed
// without completing, OnResetEvent is raised, then the action's own undo runs. A reset always
// runs, triggered or not.
//
// A subclass does its own set-up (defaults, components, saved pose, ids) in OnFirstFrame
// before calling TriggerableBase::OnFirstFrame, which fires the start trigger. A subclass that
// can be fired before its first frame brings its set-up forward itself.
#include <cstdint>
#include <string>
#include <vector>

#include "TriggerSystem/Core/ITriggerTarget.h"
#include "TriggerSystem/Core/TriggerEventData.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/tween/tween.h"

namespace TriggerSystem {

class TriggerableBase : public eng::Component, public ITriggerTarget {
 public:
  static void Reflect(eng::TypeBuilder<TriggerableBase>& t);

  void OnTriggered(TriggerEventData& data) override;
  void OnTriggerReset() override;
  bool IsTriggered() const override { return isTriggered_; }

  // Accepted firings still waiting for their delay.
  int PendingExecutions() const { return static_cast<int>(pending_.size()); }

  // Raised inside ExecuteTrigger, just before the action runs, with the firing's record.
  eng::Event<TriggerEventData&> OnTriggeredEvent;
  // Raised on every reset, just before the action's own undo.
  eng::Event<> OnResetEvent;

  // ---- designer settings ----
  bool triggerOnce = false;    // ignore firings while triggered (until a reset)
  bool startTriggered = false;  // fire itself on its first frame
  float triggerDelay = 0;       // > 0: execution waits this many real seconds

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

  virtual void ExecuteTrigger(TriggerEventData& data);
  virtual void PerformTriggerAction(TriggerEventData& data) = 0;
  virtual void PerformResetAction() {}

  void SetTriggered(bool triggered) { isTriggered_ = triggered; }

  // The tween the action is running; the base kills it (without completing it) on reset and
  // when the component is destroyed.
  eng::Tween activeTween;

 private:
  struct Pending {
    uint64_t token = 0;
    eng::Tween call;
    TriggerEventData data;
  };

  // Editor aids, run as named commands.
  void DebugTrigger();
  void DebugReset();
  // Fires with a record whose source is the action's own object (start trigger, debug firing).
  void FireFromSelf();
  void RunDelayed(uint64_t token);
  void CancelPending();

  bool isTriggered_ = false;
  uint64_t nextToken_ = 1;
  std::vector<Pending> pending_;
};

}  // namespace TriggerSystem

// Trigger target lists name their entries by id; an entry that resolves to anything but a
// trigger target is an error naming what it found.
template <>
struct eng::FieldTraits<eng::Ref<TriggerSystem::TriggerableBase>> {
  static std::string Name() { return "trigger target"; }
  static void Read(eng::Ref<TriggerSystem::TriggerableBase>& v, const nlohmann::json& j,
                   eng::ReadContext& ctx, const eng::JsonPath& p);
  static nlohmann::json Write(const eng::Ref<TriggerSystem::TriggerableBase>& v,
                              eng::WriteContext& c) {
    return eng::FieldTraits<eng::Ref<eng::Component>>::Write(eng::Ref<eng::Component>(v), c);
  }
  static eng::Value ToValue(const eng::Ref<TriggerSystem::TriggerableBase>& v) {
    return eng::Ref<eng::Component>(v);
  }
  static bool FromValue(eng::Ref<TriggerSystem::TriggerableBase>& v, const eng::Value& x);
};
