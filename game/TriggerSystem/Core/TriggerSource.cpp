/*
 * Turns contacts, a countdown, a distance test or a direct call into firings of a target list.
 * These paths all end in Fire, which applies triggerOnce, builds one record and hands it to the
 * targets through WalkTargets; ResetTrigger uses the same walk to re-arm them. The paths share
 * hasTriggered_, so with triggerOnce one firing silences them all until a reset. Since targets run
 * arbitrary code, the steps either write their timers before calling Fire or look at its result
 * first.
 */
#include "TriggerSystem/Core/TriggerSource.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/event_list.h"
#include "engine/core/walk_snapshots.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics2d/physics2d.h"

namespace TriggerSystem {

namespace {
// Copies of the target lists firings go over; their room is made at start-up.
eng::WalkSnapshots<eng::Ref<TriggerableBase>> targetWalks;
}  // namespace

void TriggerSource::Reflect(eng::TypeBuilder<TriggerSource>& t) {
  t.Menu("Trigger System/Trigger Source");
  t.Field("triggerType", &TriggerSource::triggerType);
  t.Field("useTag", &TriggerSource::useTag);
  t.Field("targetTag", &TriggerSource::targetTag);
  t.Field("targetLayers", &TriggerSource::targetLayers);
  t.Field("triggerOnEnter", &TriggerSource::triggerOnEnter);
  t.Field("triggerOnExit", &TriggerSource::triggerOnExit);
  t.Field("triggerOnStay", &TriggerSource::triggerOnStay);
  t.Field("stayInterval", &TriggerSource::stayInterval);
  t.Field("triggerAfterSeconds", &TriggerSource::triggerAfterSeconds);
  t.Field("repeat", &TriggerSource::repeat);
  t.Field("repeatInterval", &TriggerSource::repeatInterval);
  t.Field("distanceTarget", &TriggerSource::distanceTarget);
  t.Field("triggerDistance", &TriggerSource::triggerDistance);
  t.Field("triggerWhenInside", &TriggerSource::triggerWhenInside);
  t.Field("triggerOnce", &TriggerSource::triggerOnce);
  t.Field("autoReset", &TriggerSource::autoReset);
  t.Field("resetDelay", &TriggerSource::resetDelay);
  t.Field("targets", &TriggerSource::targets);
  t.State("hasTriggered", &TriggerSource::hasTriggered_);
  t.State("timeTimer", &TriggerSource::timeTimer_);
  t.State("stayTimer", &TriggerSource::stayTimer_);
  t.State("wasInRange", &TriggerSource::wasInRange_);
  t.Method("ResetTrigger", &TriggerSource::ResetTrigger);
  t.Method("ManualTrigger", &TriggerSource::ManualTrigger);
  t.Method("FireTrigger", &TriggerSource::FireTrigger);
  t.Method("AddTarget", &TriggerSource::AddTarget);
  t.Method("RemoveTarget", &TriggerSource::RemoveTarget);
}

template <class F>
bool TriggerSource::WalkTargets(F&& visit) {
  eng::Ref<TriggerSource> self(this);
  // The walk goes over a copy, so AddTarget or RemoveTarget called by a target changes the next
  // walk and not this one.
  const auto walk = targetWalks.Take(targets);
  for (size_t i = 0; i < walk.size(); ++i) {
    if (!self) return false;  // a target freed this source: touch nothing of it
    if (TriggerableBase* target = walk[i].get()) visit(*target);
  }
  return true;
}

bool TriggerSource::Fire(eng::Object* triggeredBy) {
  eng::CallChain::Entry entry(*this);
  // True does not mean that targets were fired: a refused loop and a spent triggerOnce return it
  // as well.
  if (!entry) return true;
  if (triggerOnce && hasTriggered_) return true;
  // Set before the walk, so that a target which fires this source again is held back when
  // triggerOnce is on.
  hasTriggered_ = true;
  TriggerEventData data;
  data.source = &object();
  data.triggeredBy = triggeredBy;
  data.triggerPosition = transform().position();
  if (!WalkTargets([&](TriggerableBase& target) { target.OnTriggered(data); })) return false;
  if (autoReset) Invoke("ResetTrigger", resetDelay, /*unscaled=*/false);
  return true;
}

void TriggerSource::FireTrigger(eng::Object* triggeredBy) { Fire(triggeredBy); }

void TriggerSource::ResetTrigger() {
  eng::CallChain::Entry entry(*this);
  if (!entry) return;
  // Own state is restored before the targets are reset, as one of them may free this source. The
  // countdown restarts from triggerAfterSeconds, even if it was running on repeatInterval.
  hasTriggered_ = false;
  timeTimer_ = triggerAfterSeconds;
  WalkTargets([](TriggerableBase& target) { target.OnTriggerReset(); });
}

void TriggerSource::ManualTrigger() {
  // Only this entry point depends on the type; FireTrigger fires a source of any type.
  if (triggerType == TriggerType::Manual) Fire(nullptr);
}

void TriggerSource::AddTarget(TriggerableBase* target) {
  if (!target) return;
  eng::Ref<TriggerableBase> ref(target);
  // Refuses duplicates added through this call only; a list filled directly may hold some, and
  // RemoveTarget then takes out just the first match.
  if (std::find(targets.begin(), targets.end(), ref) == targets.end()) targets.push_back(ref);
}

void TriggerSource::RemoveTarget(TriggerableBase* target) {
  if (!target) return;
  auto it = std::find(targets.begin(), targets.end(), eng::Ref<TriggerableBase>(target));
  if (it != targets.end()) targets.erase(it);
}

void TriggerSource::OnFirstFrame() {
  if (triggerType == TriggerType::Time && triggerAfterSeconds > 0) timeTimer_ = triggerAfterSeconds;
}

void TriggerSource::OnFrame() {
  switch (triggerType) {
    case TriggerType::Time: CountdownStep(engine().time().deltaTime); break;
    case TriggerType::Distance: DistanceStep(); break;
    default: break;
  }
}

void TriggerSource::CountdownStep(float dt) {
  if (triggerOnce && hasTriggered_) return;
  timeTimer_ -= dt;
  if (timeTimer_ > 0) return;
  // False means that the source is gone, so timeTimer_ must not be written.
  if (!Fire(nullptr)) return;
  // Set, not added to, so overshoot is dropped: an interval of 1 with steps of 0.3 goes 0.7, 0.4,
  // 0.1, -0.2 and fires after 1.2 seconds.
  if (repeat) timeTimer_ = repeatInterval;
}

void TriggerSource::DistanceStep() {
  eng::Object* watched = distanceTarget.get();
  if (!watched || (triggerOnce && hasTriggered_)) return;
  const float distance = glm::distance(transform().position(), watched->transform().position());
  const bool inside = distance <= triggerDistance;
  // Fires on crossing the boundary, not on being at one side. With triggerDistance 5 and distances
  // 6, 5, 3 the inside mode fires at 5, which counts as inside, and not again at 3. The outside
  // mode needs an earlier step that found the object inside, so one that starts far away fires
  // nothing.
  const bool fire = triggerWhenInside ? (inside && !wasInRange_) : (!inside && wasInRange_);
  if (fire && !Fire(watched)) return;
  wasInRange_ = inside;
}

bool TriggerSource::IsValidTarget(const eng::Object& other) const {
  if (useTag && other.tag() != targetTag) return false;
  // The layer must match in either case; the tag is an additional test under useTag.
  return targetLayers.Contains(other.layer());
}

void TriggerSource::OnContact(Contact kind, eng::Object& other) {
  if (triggerType != TriggerType::Collision) return;
  switch (kind) {
    case Contact::Enter:
      if (triggerOnEnter && IsValidTarget(other)) Fire(&other);
      break;
    case Contact::Exit:
      if (triggerOnExit && IsValidTarget(other)) Fire(&other);
      break;
    case Contact::Stay:
      // Filtered before the timer is touched, so contacts with other objects do not advance it.
      if (!triggerOnStay || !IsValidTarget(other)) return;
      // One timer serves the whole source, and each accepted Stay call takes one fixed step off
      // it. With stayInterval 0.5 and a step of 0.02, a single object fires about every 25 calls.
      stayTimer_ -= engine().time().fixedDeltaTime;
      if (stayTimer_ > 0) return;
      // Written before Fire, because a target may free this source.
      stayTimer_ = stayInterval;
      Fire(&other);
      break;
  }
}

// The 3D and 2D callbacks are reduced to the touched object here, so both kinds obey the same
// type, tag and layer rules.
void TriggerSource::OnTriggerEnter(eng::Collider& other) { OnContact(Contact::Enter, other.object()); }
void TriggerSource::OnTriggerStay(eng::Collider& other) { OnContact(Contact::Stay, other.object()); }
void TriggerSource::OnTriggerExit(eng::Collider& other) { OnContact(Contact::Exit, other.object()); }
void TriggerSource::OnTriggerEnter2D(eng::Collider2D& other) { OnContact(Contact::Enter, other.object()); }
void TriggerSource::OnTriggerStay2D(eng::Collider2D& other) { OnContact(Contact::Stay, other.object()); }
void TriggerSource::OnTriggerExit2D(eng::Collider2D& other) { OnContact(Contact::Exit, other.object()); }

void TriggerSource::OnDrawDebug(eng::DebugDraw& draw) {
  const glm::vec3 at = transform().position();
  if (triggerType == TriggerType::Distance)
    draw.WireSphere(at, triggerDistance, triggerWhenInside ? eng::Color{0, 1, 0, 0.3f} : eng::Color{1, 0, 0, 0.3f});
  const eng::Color cyan{0, 1, 1, 1};
  for (const auto& ref : targets) {
    const TriggerableBase* target = ref.get();
    if (!target) continue;
    const glm::vec3 to = target->transform().position();
    draw.Line(at, to, cyan);
    draw.WireSphere(to, 0.2f, cyan);
  }
}

eng::Color TriggerSource::GetTimeColor() const {
  // Runs from green to red as the countdown runs out: with 4 seconds set and 1 left, t is 0.75 and
  // the colour {0.75, 0.25, 0}. The clamp covers a timer below zero or a repeatInterval longer
  // than the first wait; without a positive wait the division is skipped and the colour is red.
  const float t = triggerAfterSeconds > 0 ? eng::Clamp01(1 - timeTimer_ / triggerAfterSeconds) : 1.f;
  return {t, 1 - t, 0, 1};
}

}  // namespace TriggerSystem
