/*
 * Takes a firing from acceptance to execution, and reads references to trigger targets from level
 * data. OnTriggered either executes at once or parks a copy of the record in pending_, whose
 * delayed call returns through RunDelayed; both paths end in ExecuteTrigger. Firing, delayed
 * execution and reset each enter the engine's call chain first and do nothing when it refuses
 * them. The start trigger and the debug commands use the same entry points as wired calls, so the
 * same rules hold for them.
 */
#include "TriggerSystem/Core/TriggerableBase.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/event_list.h"

namespace TriggerSystem {

void TriggerEventData::Reflect(eng::TypeBuilder<TriggerEventData>& t) {
  t.Field("source", &TriggerEventData::source);
  t.Field("triggeredBy", &TriggerEventData::triggeredBy);
  t.Field("triggerPosition", &TriggerEventData::triggerPosition);
  t.Field("triggerTime", &TriggerEventData::triggerTime);
  t.Field("stageIndex", &TriggerEventData::stageIndex);
}

void TriggerableBase::Reflect(eng::TypeBuilder<TriggerableBase>& t) {
  t.Field("triggerOnce", &TriggerableBase::triggerOnce);
  t.Field("startTriggered", &TriggerableBase::startTriggered);
  t.Field("triggerDelay", &TriggerableBase::triggerDelay);
  t.Getter("IsTriggered", [](const TriggerableBase& b) { return b.isTriggered_; });
  t.Getter("pendingExecutions", [](const TriggerableBase& b) { return b.PendingExecutions(); });
  t.Command("DebugTrigger", &TriggerableBase::DebugTrigger);
  t.Command("DebugReset", &TriggerableBase::DebugReset);
  // Wired without a record (a button, a delayed call) it fires with an empty one.
  t.Method("OnTriggered", &TriggerableBase::OnTriggered);
  t.Method("OnTriggerReset", &TriggerableBase::OnTriggerReset);
  t.Method("DebugTrigger", &TriggerableBase::DebugTrigger);
  t.Method("DebugReset", &TriggerableBase::DebugReset);
}

void TriggerableBase::OnTriggered(TriggerEventData& data) {
  eng::CallChain::Entry entry(*this);
  if (!entry) return;
  if (triggerOnce && isTriggered_) return;
  // The stamp is written into the caller's own record, before the copy for a delayed run is taken.
  // A delayed execution therefore reports when the firing was accepted, not when the action ran.
  data.triggerTime = static_cast<float>(engine().time().time);
  if (triggerDelay > 0) {
    // The delayed call finds its entry by token because positions in pending_ shift. With tokens 1
    // and 2 waiting, running 1 erases index 0 and moves 2 there; token 2 still finds it.
    const uint64_t token = nextToken_++;
    Pending& p = pending_.emplace_back();
    p.token = token;
    p.data = data;
    // Owned by this component: the call is dropped if the component is freed first.
    p.call = eng::Tweens().DelayedCall(
        triggerDelay, this, [this, token] { RunDelayed(token); }, /*unscaled=*/true);
    return;
  }
  ExecuteTrigger(data);
}

void TriggerableBase::RunDelayed(uint64_t token) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].token != token) continue;
    // The record is moved out and its entry erased before anything executes, since the action may
    // fire this component again and grow pending_, or free the component. If the chain then
    // refuses the entry, this firing is dropped.
    TriggerEventData data = std::move(pending_[i].data);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    // Accepted when it arrived: it runs even if the action has executed or been reset since.
    eng::CallChain::Entry entry(*this);
    if (entry) ExecuteTrigger(data);
    return;
  }
}

void TriggerableBase::ExecuteTrigger(TriggerEventData& data) {
  // Set before the event is raised, so that with triggerOnce a listener that fires this action
  // again is ignored.
  isTriggered_ = true;
  // A listener may free this component. The reference then reads as null, and the action must not
  // be called on a dead object.
  eng::Ref<TriggerableBase> self(this);
  OnTriggeredEvent.Invoke(data);
  if (!self) return;
  PerformTriggerAction(data);
}

void TriggerableBase::OnTriggerReset() {
  eng::CallChain::Entry entry(*this);
  if (!entry) return;
  isTriggered_ = false;
  // The tween stops before the listeners and the undo run, so it cannot go on changing what
  // PerformResetAction restores.
  activeTween.Kill(false);
  activeTween.reset();
  OnResetEvent.Invoke();
  PerformResetAction();
}

void TriggerableBase::CancelPending() {
  for (Pending& p : pending_) p.call.Kill(false);
  pending_.clear();
}

void TriggerableBase::OnFirstFrame() {
  // Room for the delayed firings, made with the level rather than when a trap first fires.
  if (triggerDelay > 0) pending_.reserve(4);
  if (startTriggered) FireFromSelf();
}

void TriggerableBase::OnDestroy() {
  activeTween.Kill(false);
  activeTween.reset();
  CancelPending();
}

void TriggerableBase::FireFromSelf() {
  TriggerEventData data;
  data.source = &object();
  OnTriggered(data);
}

void TriggerableBase::DebugTrigger() { FireFromSelf(); }
void TriggerableBase::DebugReset() { OnTriggerReset(); }

}  // namespace TriggerSystem

namespace eng {

// Accepts the id of a component or of an object. An object id picks its trigger target component,
// but a component id must name a trigger target itself: the id of a TriggerSource is an error even
// if an action sits on the same object. Every error path leaves v as it was.
void FieldTraits<Ref<TriggerSystem::TriggerableBase>>::Read(Ref<TriggerSystem::TriggerableBase>& v,
                                                            const nlohmann::json& j, ReadContext& ctx,
                                                            const eng::JsonPath& p) {
  if (j.is_null()) return v.reset();
  if (!j.is_number_integer()) return ctx.Error(p, "expected a trigger target id or null");
  ReadContext::Target t = ctx.Resolve(j.get<int64_t>());
  if (!t.object) return ctx.Error(p, "dangling reference " + j.dump());
  if (t.component) {
    if (auto* target = dynamic_cast<TriggerSystem::TriggerableBase*>(t.component)) {
      v = target;
      return;
    }
    return ctx.Error(p, "reference " + j.dump() + " is the " + t.component->typeName() +
                            " of object \"" + t.object->name() + "\", which is not a trigger target");
  }
  if (auto* target = t.object->GetComponent<TriggerSystem::TriggerableBase>()) {
    v = target;
    return;
  }
  ctx.Error(p, "reference " + j.dump() + " is object \"" + t.object->name() +
                   "\", which has no trigger target component");
}

// A null component reference is accepted and clears v; a live component of another type, or a
// value of another kind, returns false and leaves v unchanged.
bool FieldTraits<Ref<TriggerSystem::TriggerableBase>>::FromValue(Ref<TriggerSystem::TriggerableBase>& v,
                                                                 const Value& x) {
  if (auto* r = std::get_if<Ref<Component>>(&x)) {
    auto* t = dynamic_cast<TriggerSystem::TriggerableBase*>(r->get());
    if (!t && r->get()) return false;
    v = t;
    return true;
  }
  return false;
}

}  // namespace eng
