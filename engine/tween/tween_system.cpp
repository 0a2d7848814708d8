/*
 * Runs a pool of timed value changes. Advance walks the active list, adds the frame step to a
 * slot's clock, turns the clock into eased progress and passes that to the slot's apply step,
 * compacting the list as it goes. A tween that reaches its end goes through Finish, EndSlot and
 * FreeSlot, which run the handlers and hand the slot back for reuse. Handles hold a key of system
 * serial, index and generation, so a key kept after its tween was freed stops matching. Handlers
 * may kill or create tweens while they run, which is why generation and state are checked again
 * after calling out.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "engine/core/log.h"
#include "engine/math/vecmath.h"
#include "engine/tween/tween.h"

namespace eng {

using namespace tween_detail;

namespace {

// Times within this of an end count as reaching it, so sums of frame steps that land a hair
// short of a duration (0.1 + 0.1 + 0.1 < 0.3 in floats) still end on the frame they should.
constexpr float kEndSlack = 1e-5f;

// Lengths shorter than the slack, negative or NaN become 0, which StepTime treats as finishing at
// once. Infinity becomes the largest float, so the arithmetic on it stays finite.
float CleanDuration(float d) {
  if (std::isnan(d) || d < kEndSlack) return 0;
  return std::isfinite(d) ? d : std::numeric_limits<float>::max();
}
float CleanDelay(float d) {
  if (std::isnan(d) || d <= 0) return 0;
  return std::isfinite(d) ? d : std::numeric_limits<float>::max();
}
// Even, so adding the lowest bit of a larger count keeps its parity: 2^30 + 3 is stored as 2^30 +
// 1, still odd for Yoyo and within int32_t.
constexpr int64_t kPassCap = int64_t{1} << 30;

float CleanStep(float d) { return std::isfinite(d) && d > 0 ? d : 0; }

uint64_t HashId(std::string_view id) { return std::hash<std::string_view>{}(id); }

}  // namespace

// ---------------------------------------------------------------- value kinds

int TweenValue<int>::Lerp(int a, int b, float t) {
  // In doubles b - a cannot overflow. The result may lie past either end, as t is not limited to
  // 0..1, so it is clamped before the cast, which is undefined for values out of range.
  double v = static_cast<double>(a) + (static_cast<double>(b) - a) * static_cast<double>(t);
  if (std::isnan(v)) return a;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  double f = std::floor(v);
  double frac = v - f;
  // Halves round to the even neighbour: 2.5 has floor 2 and stays 2, while 3.5 has floor 3, which
  // is odd, and becomes 4.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return static_cast<int>(f);
}

glm::quat TweenValue<glm::quat>::Lerp(glm::quat a, glm::quat b, float t) {
  if (t == 1.f) return b;
  return SlerpUnclamped(a, b, t);
}

// ---------------------------------------------------------------- system

TweenSystem* TweenSystem::current_ = nullptr;
TweenSystem* TweenSystem::detached_ = nullptr;
uint32_t TweenSystem::nextSerial_ = 1;

// The newest system becomes current. The one before it keeps its tweens, but SystemOf no longer
// finds it, so its handles stop responding.
TweenSystem::TweenSystem() : serial_(nextSerial_++) {
  if (nextSerial_ == 0) nextSerial_ = 1;
  current_ = this;
  MakeRoomForPaths();
  MakeRoomForSequences();
}

TweenSystem::TweenSystem(DetachedTag) : serial_(nextSerial_++) {
  if (nextSerial_ == 0) nextSerial_ = 1;
}

TweenSystem::~TweenSystem() {
  if (current_ == this) current_ = nullptr;
  if (detached_ == this) detached_ = nullptr;
}

TweenSystem* TweenSystem::Current() { return current_; }

TweenSystem& TweenSystem::Detached() {
  static bool warned = false;
  if (!warned) {
    warned = true;
    Log::Error("Tweens(): the engine has no tween system; tweens made now never play");
  }
  static TweenSystem instance{DetachedTag{}};
  detached_ = &instance;
  return instance;
}

TweenSystem& Tweens() {
  if (TweenSystem* s = TweenSystem::Current()) return *s;
  return TweenSystem::Detached();
}

// Generation 0 marks an empty key, since FreeSlot never leaves a slot at 0. Otherwise the serial
// must match one of the two reachable systems, and a handle that outlived its system gets null
// instead of a dangling pointer.
TweenSystem* TweenSystem::SystemOf(Key k) {
  if (k.generation == 0) return nullptr;
  if (current_ && current_->serial_ == k.system) return current_;
  if (detached_ && detached_->serial_ == k.system) return detached_;
  return nullptr;
}

// Finds live tweens only. A tween whose onComplete or onKill is running is already kDying, so its
// own handle finds nothing there and operations on it do nothing.
TweenSystem::Slot* TweenSystem::Find(Key k) {
  if (k.index >= slots_.size()) return nullptr;
  Slot& s = slots_[k.index];
  return s.generation == k.generation && s.state == kAlive ? &s : nullptr;
}

const TweenSystem::Slot* TweenSystem::Find(Key k) const {
  if (k.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[k.index];
  return s.generation == k.generation && s.state == kAlive ? &s : nullptr;
}

uint32_t TweenSystem::NewSlot(uint8_t kind, const Ops* ops, const Handleable* target,
                              float duration) {
  uint32_t i;
  if (!freeSlots_.empty()) {
    i = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    i = slots_.Grow(freeSlots_);
    cold_.Grow();
  }
  Slot& s = slots_[i];
  s.elapsed = 0;
  SetDuration(s, CleanDuration(duration));
  s.loops = 1;
  s.pass = 0;
  s.state = kAlive;
  s.kind = kind;
  s.ease = static_cast<uint8_t>(defaultEase_);
  s.loopType = static_cast<uint8_t>(LoopType::Restart);
  s.flags = kLive;
  if (ops && ops->apply) s.flags |= kApplies;
  // The target is kept as a handle id and looked up before use, so it may be destroyed while the
  // tween runs. kHasTarget tells a target that is gone from a tween that had none.
  s.target = target ? target->handleId() : HandleId{};
  if (target) s.flags |= kHasTarget;
  s.ops = ops;
  s.aux = 0;
  Cold& c = cold_[i];
  c.onComplete = c.onUpdate = c.onKill = 0;
  c.curve = 0;
  c.hasId = false;
  c.idHash = 0;
  c.id.clear();
  active_.push_back({i, s.generation});
  ++alive_;
  return i;
}

// ---------------------------------------------------------------- handlers

uint32_t TweenSystem::NewCallback(const Handleable* owner) {
  uint32_t i;
  if (!freeCallbacks_.empty()) {
    i = freeCallbacks_.back();
    freeCallbacks_.pop_back();
  } else {
    i = callbacks_.Grow(freeCallbacks_);
    garbage_.reserve(freeCallbacks_.capacity());  // a chain head per node at most
  }
  // Chains link nodes by index plus one, so 0 can end a chain; the value returned here is the
  // plain index.
  CallbackNode& n = callbacks_[i];
  n.owner = owner ? owner->handleId() : HandleId{};
  n.next = 0;
  return i;
}

void TweenSystem::RunHandlers(uint32_t head) {
  if (!head) return;
  ++callDepth_;
  // Nodes are not reused while any handler runs (freed chains wait in garbage_), so walking
  // on after a handler that killed its own tween is safe.
  for (uint32_t n = head; n;) {
    CallbackNode& node = callbacks_[n - 1];
    // A handler bound to an owner is skipped once that owner is gone; generation 0 means it was
    // added without one.
    if (node.owner.generation == 0 || HandleTable::Lookup(node.owner)) node.fn();
    n = node.next;
  }
  if (--callDepth_ == 0 && !garbage_.empty()) FlushGarbage();
}

void TweenSystem::ReleaseChain(uint32_t head) {
  if (!head) return;
  if (callDepth_ > 0) {
    // Some caller up the stack may still be walking this chain, so its nodes must keep their links
    // until then.
    garbage_.push_back(head);
    return;
  }
  for (uint32_t n = head; n;) {
    CallbackNode& node = callbacks_[n - 1];
    uint32_t next = node.next;
    node.fn.Reset();
    node.owner = {};
    node.next = 0;
    freeCallbacks_.push_back(n - 1);
    n = next;
  }
}

void TweenSystem::FlushGarbage() {
  while (!garbage_.empty()) {
    uint32_t head = garbage_.back();
    garbage_.pop_back();
    ReleaseChain(head);
  }
}

// ---------------------------------------------------------------- playing

// EaseOf and ProgressOf run for every tween on every update: kept inline into the update.
[[gnu::always_inline]] inline float TweenSystem::EaseOf(uint32_t index, Slot& s, float x) {
  if (!(s.flags & kCurveEase)) {
    // x is in [0, 1]. The most used polynomial eases are worked out here, in single precision
    // (the same formulas as Evaluate, which is an out-of-line call in double precision); the
    // others go to Evaluate.
    const auto ease = static_cast<Ease>(s.ease);
    if (ease == Ease::OutQuad) return x * (2.f - x);  // the default
    switch (ease) {
      case Ease::Linear: return x;
      case Ease::InQuad: return x * x;
      case Ease::OutQuad: return x * (2.f - x);
      case Ease::InOutQuad: {
        const float y = 2.f - 2.f * x;
        return x < 0.5f ? 2.f * x * x : 1.f - y * y * 0.5f;
      }
      case Ease::InCubic: return x * x * x;
      case Ease::OutCubic: {
        const float y = 1.f - x;
        return 1.f - y * y * y;
      }
      case Ease::InOutCubic: {
        const float y = 2.f - 2.f * x;
        return x < 0.5f ? 4.f * x * x * x : 1.f - y * y * y * 0.5f;
      }
      default: return Evaluate(static_cast<Ease>(s.ease), x);
    }
  }
  // The curve index is stored plus one, 0 meaning none. A curve that yields NaN or infinity is
  // read as 0 rather than passed on to the target.
  const float e = curves_[cold_[index].curve - 1].Evaluate(x);
  return std::isfinite(e) ? e : 0.f;
}

// A zero duration counts as complete. On odd Yoyo passes the eased input is mirrored, so at a
// quarter of pass 1 the ease is taken at 0.75 and the value retraces its way back. In the
// remaining mode passOffset carries the number of finished passes, so apply steps can continue
// from where the last pass ended.
[[gnu::always_inline]] inline Progress TweenSystem::ProgressOf(uint32_t index, Slot& s) {
  // Once started, elapsed is never negative.
  const float frac = s.duration > 0 ? std::min(s.elapsed * s.rate, 1.f) : 1.f;
  Progress p{0.f, 0.f, 0u};
  if (s.loopType == static_cast<uint8_t>(LoopType::Restart)) {
    p.eased = EaseOf(index, s, frac);
  } else if (s.loopType == static_cast<uint8_t>(LoopType::Yoyo)) {
    p.backward = static_cast<uint32_t>(s.pass & 1);
    p.eased = EaseOf(index, s, p.backward ? 1.f - frac : frac);
  } else {
    p.eased = EaseOf(index, s, frac);
    p.passOffset = static_cast<float>(s.pass);
  }
  return p;
}

void TweenSystem::Update() {
  Engine* e = Engine::TryGet();
  if (!e) return;
  Advance(e->time().deltaTime, e->time().unscaledDeltaTime);
}

void TweenSystem::Advance(float scaledDelta, float unscaledDelta) {
  if (walking_) return;  // a handler asked for an update inside the update
  walking_ = true;
  // Kept in members rather than locals: the walk makes calls, and no float register survives one.
  stepScaled_ = CleanStep(scaledDelta);
  stepUnscaled_ = CleanStep(unscaledDelta);
  // Taken before the walk, as handlers may append to active_. w never passes i, so kept entries
  // move down over dropped or visited ones.
  const size_t n = active_.size();
  size_t w = 0;
  // The common case, tested with one mask: a live, playing, started tween with a target and an
  // apply step, outside any sequence and without update handlers.
  constexpr uint16_t kFastMask =
      kLive | kNested | kPaused | kStarted | kHasUpdate | kHasTarget | kApplies;
  // kUnscaled is absent from the mask, so tweens on either clock can take the fast path.
  constexpr uint16_t kFast = kLive | kStarted | kHasTarget | kApplies;
  for (size_t i = 0; i < n; ++i) {
    const Entry e = active_[i];
    Slot& s = slots_[e.index];
    if (s.generation != e.generation) continue;  // freed since
    const uint16_t f = s.flags;
    if ((f & kFastMask) == kFast) {
      Handleable* target = HandleTable::Lookup(s.target);
      const float elapsed = s.elapsed + ((f & kUnscaled) ? stepUnscaled_ : stepScaled_);
      // If the target is gone or the pass would end, nothing has been written yet, and the general
      // path below takes the same step again from the old elapsed.
      if (target && elapsed < s.duration - kEndSlack) {  // stays inside its pass
        s.elapsed = elapsed;
        if (s.loopType == static_cast<uint8_t>(LoopType::Restart)) {
          // duration > 0 here, so the progress needs no guard.
          const float frac = std::min(elapsed * s.rate, 1.f);
          s.ops->apply(*this, s, target, EaseOf(e.index, s, frac), 0.f, 0u);
        } else {
          const Progress p = ProgressOf(e.index, s);
          s.ops->apply(*this, s, target, p.eased, p.passOffset, p.backward);
        }
        // The apply step may run code that kills this tween, so it is kept only if it is still the
        // same live one.
        if (s.generation == e.generation && (s.flags & kLive)) active_[w++] = e;
        continue;
      }
    }
    // Nested tweens are dropped from the list, as their sequence moves them; paused ones stay in
    // it and simply get no time.
    if (s.state != kAlive || (f & kNested)) continue;
    if (!(f & kPaused)) {
      AdvanceSlot(e.index, (f & kUnscaled) ? stepUnscaled_ : stepScaled_);
      if (s.generation != e.generation || s.state != kAlive || (s.flags & kNested)) continue;
    }
    active_[w++] = e;
  }
  // Tweens made by handlers during the walk start with the next update.
  for (size_t i = n; i < active_.size(); ++i) active_[w++] = active_[i];
  active_.resize(w);
  walking_ = false;
}

void TweenSystem::AdvanceSlot(uint32_t index, float dt) {
  if (slots_[index].kind == kKindSequence) AdvanceSequence(index, dt);
  else AdvanceTween(index, dt);
}

void TweenSystem::AdvanceTween(uint32_t index, float dt) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  Handleable* target = nullptr;
  if (s.flags & kHasTarget) {
    target = HandleTable::Lookup(s.target);
    // A vanished target ends the tween without completing it: onKill runs, onComplete does not.
    if (!target) return KillSlot(index, false);
  }
  if (!(s.flags & kStarted)) {
    // A delay is negative elapsed time, and what overshoots zero is played at once: elapsed -0.02
    // with a step of 0.05 starts the tween with dt = 0.03.
    if (s.elapsed < 0) {  // waiting out the delay
      s.elapsed += dt;
      if (s.elapsed < 0) return;
      dt = s.elapsed;
      s.elapsed = 0;
    }
    // The start step reads the target's current value. Doing that here rather than on creation
    // lets the tween begin from where the target is after the delay.
    s.flags |= kStarted;
    if (s.ops->start) {
      s.ops->start(*this, s, target);
      if (s.generation != gen || s.state != kAlive) return;
    }
  }
  const bool last = StepTime(s, dt);
  if (s.ops->apply) {
    const Progress p = ProgressOf(index, s);
    s.ops->apply(*this, s, target, p.eased, p.passOffset, p.backward);
  }
  if (s.flags & kHasUpdate) {
    RunHandlers(cold_[index].onUpdate);
    if (s.generation != gen || s.state != kAlive) return;
  }
  if (last) Finish(index);
}

// Returns true when the last pass has ended. With a duration of 0 that is at once, even for
// endless loops, as there is no length to divide by.
bool TweenSystem::StepTime(Slot& s, float dt) {
  if (s.duration <= 0) {
    s.elapsed = 0;
    if (s.loops > 0) s.pass = s.loops - 1;
    return true;
  }
  s.elapsed += dt;
  if (s.elapsed < s.duration - kEndSlack) return false;
  if (s.loops == 1) {
    s.elapsed = s.duration;
    return true;
  }
  // Several passes can end in one step: duration 0.5 and elapsed 1.3 give 2 passes with 0.3 left
  // over. At least one is counted, since the test above has found the pass over, and the upper
  // bound keeps the cast in range.
  double passes = std::floor((static_cast<double>(s.elapsed) + kEndSlack) / s.duration);
  passes = std::clamp(passes, 1.0, 1e12);
  const int64_t k = static_cast<int64_t>(passes);
  if (s.loops > 0 && s.pass + k >= static_cast<int64_t>(s.loops)) {
    // Stays on the last pass at its full length instead of wrapping to the start of the next one,
    // so ProgressOf yields the final value.
    s.pass = s.loops - 1;
    s.elapsed = s.duration;
    return true;
  }
  int64_t next = s.pass + k;
  if (next > kPassCap) next = kPassCap + (next & 1);  // endless: keep the count small, and its parity
  s.pass = static_cast<int32_t>(next);
  // The slack can end a pass slightly early, which would leave a tiny negative remainder.
  s.elapsed = static_cast<float>(std::max(0.0, s.elapsed - passes * s.duration));
  return false;
}

bool TweenSystem::StartIfNeeded(Slot& s) {
  Handleable* target = nullptr;
  if (s.flags & kHasTarget) {
    target = HandleTable::Lookup(s.target);
    if (!target) return false;
  }
  if (!(s.flags & kStarted)) {
    s.flags |= kStarted;
    const uint32_t gen = s.generation;
    if (s.ops && s.ops->start) s.ops->start(*this, s, target);
    if (s.generation != gen || s.state != kAlive) return false;
  }
  return true;
}

void TweenSystem::ApplyCurrent(uint32_t index, Slot& s) {
  if (!s.ops || !s.ops->apply) return;
  Handleable* target = nullptr;
  if (s.flags & kHasTarget) {
    target = HandleTable::Lookup(s.target);
    if (!target) return;
  }
  const Progress p = ProgressOf(index, s);
  s.ops->apply(*this, s, target, p.eased, p.passOffset, p.backward);
}

void TweenSystem::Finish(uint32_t index) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  // Marked as dying first, so a handler that kills its own tween changes nothing and cannot end it
  // twice.
  s.state = kDying;
  s.flags &= ~kLive;
  RunHandlers(cold_[index].onComplete);
  if (s.generation == gen) EndSlot(index);
}

void TweenSystem::EndSlot(uint32_t index) {
  Slot& s = slots_[index];
  const uint32_t gen = s.generation;
  // kKillSent makes onKill run once per tween, even if EndSlot is entered again from inside the
  // handler.
  if (!(s.flags & kKillSent)) {
    s.flags = (s.flags | kKillSent) & ~kLive;
    s.state = kDying;
    RunHandlers(cold_[index].onKill);
  }
  if (s.generation == gen && s.state != kFree) FreeSlot(index);
}

void TweenSystem::KillSlot(uint32_t index, bool complete) {
  Slot& s = slots_[index];
  if (s.state != kAlive) return;
  const uint32_t gen = s.generation;
  // Completing runs onComplete and then onKill. If the jump fails, for example because the target
  // is gone, the tween still ends below with onKill alone.
  if (complete && JumpToEnd(index)) {
    if (s.generation != gen || s.state != kAlive) return;
    return Finish(index);
  }
  if (s.generation == gen && s.state == kAlive) EndSlot(index);
}

bool TweenSystem::JumpToEnd(uint32_t index) {
  Slot& s = slots_[index];
  if (s.kind == kKindSequence) return JumpSequenceToEnd(index);
  const uint32_t gen = s.generation;
  if (!(s.flags & kStarted)) s.elapsed = 0;  // no more delay
  if (!StartIfNeeded(s)) return false;
  // The last pass decides where the jump lands: a Yoyo tween with 2 loops has pass 1 last, which
  // runs backward, so it lands on the start value. An endless tween ends the pass it is in.
  if (s.loops > 0) s.pass = s.loops - 1;
  s.elapsed = s.duration;
  ApplyCurrent(index, s);
  if (s.flags & kHasUpdate) RunHandlers(cold_[index].onUpdate);
  return s.generation == gen && s.state == kAlive;
}

void TweenSystem::FreeSlot(uint32_t index) {
  Slot& s = slots_[index];
  if (s.kind == kKindSequence && s.aux) ReleaseSequence(index);
  // Runs before ops and the flags are cleared, as a release step still needs the slot's aux to
  // find its pooled data.
  if (s.ops && s.ops->release) s.ops->release(*this, s);
  Cold& c = cold_[index];
  ReleaseChain(c.onComplete);
  ReleaseChain(c.onUpdate);
  ReleaseChain(c.onKill);
  c.onComplete = c.onUpdate = c.onKill = 0;
  ReleaseCurve(c);
  s.state = kFree;
  s.flags = 0;
  s.ops = nullptr;
  // Makes the keys and the active_ entry of this tween stale at once, so nothing has to search the
  // list; the next Advance drops the entry.
  if (++s.generation == 0) s.generation = 1;
  freeSlots_.push_back(index);
  --alive_;
}

// ---------------------------------------------------------------- handle operations

void TweenSystem::KillKey(Key k, bool complete) {
  Slot* s = Find(k);
  if (!s || (s->flags & kNested)) return;
  KillSlot(k.index, complete);
}

void TweenSystem::SetPaused(Key k, bool paused) {
  Slot* s = Find(k);
  if (!s || (s->flags & kNested)) return;
  if (paused) s->flags |= kPaused;
  else s->flags &= ~kPaused;
}

void TweenSystem::SetEase(Key k, Ease e) {
  Slot* s = Find(k);
  if (!s) return;
  s->ease = static_cast<uint8_t>(e);
  s->flags &= ~kCurveEase;
  ReleaseCurve(cold_[k.index]);
}

void TweenSystem::SetCurve(Key k, const Curve& curve) {
  Slot* s = Find(k);
  if (!s) return;
  Cold& c = cold_[k.index];
  if (!c.curve) {
    uint32_t i;
    if (!freeCurves_.empty()) {
      i = freeCurves_.back();
      freeCurves_.pop_back();
    } else {
      i = curves_.Grow(freeCurves_);
    }
    c.curve = i + 1;
  }
  curves_[c.curve - 1] = curve;  // reuses the pooled curve's key storage
  s->flags |= kCurveEase;
}

void TweenSystem::ReleaseCurve(Cold& c) {
  if (!c.curve) return;
  freeCurves_.push_back(c.curve - 1);
  c.curve = 0;
}

// Works until the tween starts, and a second call replaces the first delay rather than adding to
// it: SetDelay(0.5) sets elapsed to -0.5.
void TweenSystem::SetDelay(Key k, float d) {
  Slot* s = Find(k);
  if (!s || (s->flags & (kStarted | kNested | kSealed))) return;
  s->elapsed = -CleanDelay(d);
}

void TweenSystem::SetLoops(Key k, int count, LoopType type) {
  Slot* s = Find(k);
  if (!s || (s->flags & (kStarted | kNested | kSealed))) return;
  // Negative counts mean endless and are stored as -1; 0 is raised to 1, so a tween plays at least
  // once.
  s->loops = count < 0 ? -1 : std::max(1, count);
  s->loopType = static_cast<uint8_t>(type);
}

void TweenSystem::SetUnscaled(Key k, bool u) {
  Slot* s = Find(k);
  if (!s) return;
  if (u) s->flags |= kUnscaled;
  else s->flags &= ~kUnscaled;
}

void TweenSystem::SetId(Key k, std::string_view id) {
  if (!Find(k)) return;
  Cold& c = cold_[k.index];
  c.id.assign(id);
  c.hasId = !id.empty();
  c.idHash = c.hasId ? HashId(id) : 0;
}

// ---------------------------------------------------------------- control

int TweenSystem::Kill(std::string_view id, bool complete) {
  if (id.empty()) return 0;
  const uint64_t h = HashId(id);
  int killed = 0;
  const size_t n = active_.size();  // tweens made by kill handlers are left alone
  for (size_t i = 0; i < n; ++i) {
    const Entry e = active_[i];
    Slot& s = slots_[e.index];
    if (s.generation != e.generation || s.state != kAlive || (s.flags & kNested)) continue;
    const Cold& c = cold_[e.index];
    if (!c.hasId || c.idHash != h || c.id != id) continue;
    KillSlot(e.index, complete);
    ++killed;
  }
  return killed;
}

int TweenSystem::KillTarget(const Handleable& target, bool complete) {
  // Copied first, because a kill handler may destroy the target while the loop is still running.
  const HandleId id = target.handleId();
  int killed = 0;
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    const Entry e = active_[i];
    Slot& s = slots_[e.index];
    if (s.generation != e.generation || s.state != kAlive || (s.flags & kNested)) continue;
    if (!(s.flags & kHasTarget) || !(s.target == id)) continue;
    KillSlot(e.index, complete);
    ++killed;
  }
  return killed;
}

void TweenSystem::KillAll(bool complete) {
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    const Entry e = active_[i];
    Slot& s = slots_[e.index];
    if (s.generation != e.generation || s.state != kAlive || (s.flags & kNested)) continue;
    KillSlot(e.index, complete);
  }
}

int TweenSystem::CountTarget(const Handleable& target) const {
  const HandleId id = target.handleId();
  int count = 0;
  for (const Entry& e : active_) {
    const Slot& s = slots_[e.index];
    if (s.generation != e.generation || s.state != kAlive || (s.flags & kNested)) continue;
    if ((s.flags & kHasTarget) && s.target == id) ++count;
  }
  return count;
}

int TweenSystem::CountId(std::string_view id) const {
  if (id.empty()) return 0;
  const uint64_t h = HashId(id);
  int count = 0;
  for (const Entry& e : active_) {
    const Slot& s = slots_[e.index];
    if (s.generation != e.generation || s.state != kAlive || (s.flags & kNested)) continue;
    const Cold& c = cold_[e.index];
    if (c.hasId && c.idHash == h && c.id == id) ++count;
  }
  return count;
}

// ---------------------------------------------------------------- handles

namespace tween_detail {

// The handle calls resolve the system and then the slot anew, so on an ended tween they do nothing
// or return a neutral value. Setters still return the handle, which lets a chain go on.
template <class Self>
bool TweenHandle<Self>::IsActive() const {
  TweenSystem* sys = TweenSystem::SystemOf(key_);
  return sys && sys->Find(key_);
}

template <class Self>
bool TweenHandle<Self>::IsPlaying() const {
  TweenSystem* sys = TweenSystem::SystemOf(key_);
  const Slot* s = sys ? sys->Find(key_) : nullptr;
  return s && !(s->flags & kPaused);
}

template <class Self>
void TweenHandle<Self>::Kill(bool complete) const {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->KillKey(key_, complete);
}

template <class Self>
Self& TweenHandle<Self>::Pause() {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetPaused(key_, true);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::Play() {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetPaused(key_, false);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetEase(key_, ease);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(const Curve& curve) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetCurve(key_, curve);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetDelay(key_, seconds);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int count, LoopType type) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetLoops(key_, count, type);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetUnscaled(bool unscaled) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetUnscaled(key_, unscaled);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetId(std::string_view id) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->SetId(key_, id);
  return self();
}

template <class Self>
float TweenHandle<Self>::duration() const {
  TweenSystem* sys = TweenSystem::SystemOf(key_);
  const Slot* s = sys ? sys->Find(key_) : nullptr;
  return s ? s->duration : 0.f;
}

template <class Self>
int TweenHandle<Self>::completedLoops() const {
  TweenSystem* sys = TweenSystem::SystemOf(key_);
  const Slot* s = sys ? sys->Find(key_) : nullptr;
  return s ? static_cast<int>(std::min<int64_t>(s->pass, INT_MAX)) : 0;
}

template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

}  // namespace tween_detail

}  // namespace eng
