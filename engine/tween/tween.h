#pragma once
// Tweens: values that run from where they are to a target over time, on the frame loop.
//
// The engine's TweenSystem module owns every tween. It is added once per engine
// (engine.AddModule(std::make_unique<eng::TweenSystem>())) and reached with eng::Tweens().
// Each frame its Update advances every playing tween once, by the frame's scaled step
// (Time().deltaTime) or, for unscaled tweens, by the real step (unscaledDeltaTime); see
// docs/ARCHITECTURE.md for its place in the frame.
//
//   eng::Tweens().To(source, [](AudioSource& s) { return s.volume(); },
//                    [](AudioSource& s, float v) { s.SetVolume(v); }, 0.f, 1.5f)
//       .SetEase(eng::Ease::InQuad)
//       .OnComplete(this, [this] { OnFaded(); });
//
// Handles. Creation returns a Tween (or Sequence) handle: an index plus a generation, like
// the engine's Ref. A handle is cheap to copy, nullable, and reads as inactive once its tween
// has completed or been killed; a recycled tween never answers to an old handle, so killing
// twice or after the end is safe and does nothing. Every operation on an inactive handle does
// nothing and returns quietly.
//
// Lifecycle. A new tween plays at once: its first update is the next run of the system's
// update (the same frame when created before the modules' update step). It waits its delay,
// then records its start value (the target's value at that moment) and runs for `duration`
// seconds per pass, `loops` passes. On its last pass it writes the end value, runs its
// completion handlers, then its kill handlers, and is freed. Kill(false) stops a tween where
// it is and runs only its kill handlers; Kill(true) first jumps it to its end (the end of the
// current pass for endless loops) and runs its completion handlers.
//
// Targets. Every tween that writes into something names that thing as its target (a
// component or an object); when the target is freed the tween stops silently: its kill
// handlers run, its completion handlers do not, and nothing is logged.
//
// Handlers. OnComplete, OnUpdate and OnKill add a handler (several run in the order added).
// Given an owner, a handler is dropped without running once its owner is freed; pass the
// component whose state the handler touches. A handler may create, kill, pause or complete any
// tween, this one included, without disturbing the update that runs it: tweens created from a
// handler first update at the next run.
//
// Timing settings (SetDelay, SetLoops) take effect only until the tween first updates or joins
// a sequence; later calls are ignored. SetEase, SetUnscaled, SetId and handlers may be set at
// any time while the tween is active.
//
// Memory: tweens, sequences and handlers live in pools that grow with the largest number alive
// at once and are reused; after that warm-up, creating, running and killing tweens does not
// allocate.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/value.h"
#include "engine/math/curve.h"
#include "engine/math/ease.h"
#include "engine/math/vecmath.h"
#include "engine/tween/tween_detail.h"

namespace eng {

class TweenSystem;
class Tween;
class Sequence;

// How a tween with several passes repeats.
enum class LoopType : uint8_t {
  Restart,      // every pass starts again from the start value
  Yoyo,         // every other pass runs backwards, from the end value to the start value
  Incremental,  // every pass goes on from where the last one ended
};

// How an Euler-angle rotation tween runs from the current angles to the target ones.
enum class RotateMode : uint8_t {
  Shortest,   // each angle turns the shorter way round (at most 180 degrees)
  Unwrapped,  // each angle runs from the current one (read in [0, 360)) to the target as given,
              // so a target of 720 turns twice
};

enum class PathType : uint8_t { Linear, CatmullRom };

struct ShakeOptions {
  int vibrato = 10;        // shakes over the whole tween (1..1000)
  float randomness = 90;   // degrees (0..180) each shake may stray from the opposite of the last
  bool fadeOut = true;     // the shakes shrink to nothing towards the end
};

struct PathOptions {
  PathType type = PathType::Linear;
  int resolution = 10;          // curve pieces per segment when measuring a Catmull-Rom path
  float lookAhead = 0;          // > 0: face along the path, towards the point this fraction of
                                // the path ahead (0.01 = 1 %); 0 or less: rotation left alone
  glm::vec3 up = kWorldUp;      // up of the facing rotation
};

namespace tween_detail {

struct TransformTweens;

template <class T, class G, class = void>
struct GetterResult {
  using type = std::decay_t<std::invoke_result_t<G&>>;
};
template <class T, class G>
struct GetterResult<T, G, std::enable_if_t<std::is_invocable_v<G&, T&>>> {
  using type = std::decay_t<std::invoke_result_t<G&, T&>>;
};

struct TweenKey {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: null handle
  uint32_t system = 0;      // serial of the system that made it
  bool operator==(const TweenKey&) const = default;
};

// Handle operations shared by Tween and Sequence; Self is the handle type returned by chains.
template <class Self>
class TweenHandle {
 public:
  // True while the tween exists: created and neither completed nor killed. A tween inside a
  // sequence is active as long as its sequence is.
  bool IsActive() const;
  // Active and not paused (a tween in a paused sequence still counts as playing).
  bool IsPlaying() const;
  // Stops the tween. With complete, it first jumps to its end and runs its completion
  // handlers. A tween inside a sequence is controlled through its sequence: Kill, Pause and
  // Play on it do nothing.
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }
  Self& Pause();
  Self& Play();

  Self& SetEase(Ease ease);
  // Eases by a designer curve: eased progress = curve.Evaluate(progress), progress in [0, 1].
  // The curve is copied.
  Self& SetEase(const Curve& curve);
  Self& SetDelay(float seconds);  // not a number or negative: 0
  // Passes to play: 0 and 1 play once, any negative count plays without end.
  Self& SetLoops(int count, LoopType type = LoopType::Restart);
  Self& SetUnscaled(bool unscaled = true);
  // Names the tween for TweenSystem::Kill(id). An empty id removes the name.
  Self& SetId(std::string_view id);

  template <class F>
  Self& OnComplete(F&& f) {
    return AddHandler(0, nullptr, std::forward<F>(f));
  }
  template <class F>
  Self& OnComplete(const Handleable* owner, F&& f) {
    return AddHandler(0, owner, std::forward<F>(f));
  }
  // Runs after every update that wrote a value.
  template <class F>
  Self& OnUpdate(F&& f) {
    return AddHandler(1, nullptr, std::forward<F>(f));
  }
  template <class F>
  Self& OnUpdate(const Handleable* owner, F&& f) {
    return AddHandler(1, owner, std::forward<F>(f));
  }
  // Runs once when the tween ends for any reason (after completion handlers, if any).
  template <class F>
  Self& OnKill(F&& f) {
    return AddHandler(2, nullptr, std::forward<F>(f));
  }
  template <class F>
  Self& OnKill(const Handleable* owner, F&& f) {
    return AddHandler(2, owner, std::forward<F>(f));
  }

  // One pass in seconds, and passes completed so far (0 for an inactive handle).
  float duration() const;
  int completedLoops() const;
  // Forgets the tween (the tween itself goes on).
  void reset() { key_ = {}; }
  TweenKey key() const { return key_; }
  bool operator==(const TweenHandle& o) const { return key_ == o.key_; }

 protected:
  TweenHandle() = default;
  explicit TweenHandle(TweenKey k) : key_(k) {}
  Self& self() { return static_cast<Self&>(*this); }
  template <class F>
  Self& AddHandler(int which, const Handleable* owner, F&& f);

  TweenKey key_;
};

}  // namespace tween_detail

// A handle to one tween (or, converted, to a sequence).
class Tween : public tween_detail::TweenHandle<Tween> {
 public:
  Tween() = default;
  Tween(const Sequence& s);  // NOLINT(google-explicit-constructor): a sequence is a tween too
  explicit Tween(tween_detail::TweenKey k) : TweenHandle(k) {}
};

// A handle to a sequence: tweens, nested sequences and calls placed on one timeline that plays
// as one tween (with its own delay, loops, id, pause, kill and completion handlers).
//
// Placement. Each added tween or sequence lands at a start time and takes its length (one pass
// times its loops; an endless child counts one pass); its own delay is added to the start and
// is then no longer waited separately:
//   Append(t)          at the sequence's current end, plus t's delay
//   Join(t)            at the start time of the tween or sequence added just before it, plus
//                      t's delay (at t's delay when it is the first one)
//   Insert(time, t)    at `time`, plus t's delay
// Intervals and calls move the end but are not "added before" for Join. The sequence lasts until
// its latest end: an empty sequence completes on its first update.
//
// Playing. A child records its start value when the sequence's play first reaches its start,
// so a later tween starts from where the earlier ones left its target. A call runs when the
// play passes its time going forwards (a call at 0 runs on the first update). Children keep
// their completion, update and kill handlers; they are killed with their sequence. A child
// whose target is freed stops silently while the sequence plays on. Loops: Restart rewinds the
// children to their start values for each pass, Yoyo plays every other pass backwards
// (calls run on forward passes only), Incremental acts as Restart. Sequences do not ease.
//
// Building. Children are added until the sequence first updates or joins another sequence; a
// child must be active, not yet started, and not already in a sequence. Anything else is
// refused with a warning. Timing settings of a child are fixed once it is added.
class Sequence : public tween_detail::TweenHandle<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(tween_detail::TweenKey k) : TweenHandle(k) {}

  Sequence& Append(const Tween& t);
  Sequence& Join(const Tween& t);
  Sequence& Insert(float time, const Tween& t);
  // Moves the end of the sequence on by `seconds` (not a number or negative: 0).
  Sequence& AppendInterval(float seconds);
  // A call at the current end, or at `time`; with an owner, dropped once the owner is freed.
  template <class F>
  Sequence& AppendCallback(F&& f) {
    return AddCall(-1.f, nullptr, std::forward<F>(f));
  }
  template <class F>
  Sequence& AppendCallback(const Handleable* owner, F&& f) {
    return AddCall(-1.f, owner, std::forward<F>(f));
  }
  template <class F>
  Sequence& InsertCallback(float time, F&& f) {
    return AddCall(CleanTime(time), nullptr, std::forward<F>(f));
  }
  template <class F>
  Sequence& InsertCallback(float time, const Handleable* owner, F&& f) {
    return AddCall(CleanTime(time), owner, std::forward<F>(f));
  }

 private:
  static float CleanTime(float t) { return t > 0 && t <= 3.0e38f ? t : 0.f; }
  template <class F>
  Sequence& AddCall(float time, const Handleable* owner, F&& f);
};

inline Tween::Tween(const Sequence& s) : TweenHandle(s.key()) {}

// Value kinds that value tweens can run: float, int (whole-number steps, halves to even),
// glm::vec2/vec3/vec4, Color (all four channels) and glm::quat (spherical, shorter way).
// Other modules may add kinds by specialising TweenValue with a Lerp(from, to, amount) whose
// amount may overshoot [0, 1]. Lerp at amount 1 gives `to` exactly.
template <class V>
struct TweenValue;

template <>
struct TweenValue<float> {
  static float Lerp(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }
};
template <>
struct TweenValue<int> {
  static int Lerp(int a, int b, float t);
};
template <>
struct TweenValue<glm::vec2> {
  static glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) { return t == 1.f ? b : a + (b - a) * t; }
};
template <>
struct TweenValue<glm::vec3> {
  static glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) { return t == 1.f ? b : a + (b - a) * t; }
};
template <>
struct TweenValue<glm::vec4> {
  static glm::vec4 Lerp(glm::vec4 a, glm::vec4 b, float t) { return t == 1.f ? b : a + (b - a) * t; }
};
template <>
struct TweenValue<Color> {
  static Color Lerp(Color a, Color b, float t) {
    if (t == 1.f) return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }
};
template <>
struct TweenValue<glm::quat> {
  static glm::quat Lerp(glm::quat a, glm::quat b, float t);
};

class TweenSystem : public EngineModule {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The system of the running engine: the one made last and not yet destroyed, or null.
  static TweenSystem* Current();
  // Runs a few tweens and sequences of every ease to their ends in an engine of its own, then
  // lets it all go: the browser compiles the tween code at its first call, which would otherwise
  // fall in the frame that opens the first screen. Only before the program makes its engine and
  // tweens (it does nothing after); leaves nothing behind that anything reads.
  static void WarmUp();

  // Advances every playing tween by the engine's frame steps.
  void Update() override;
  // What Update does, with explicit steps (tests, tools and benchmarks without a frame loop).
  // Not a number or negative steps count as 0.
  void Advance(float scaledDelta, float unscaledDelta);

  // ---- value tweens ----
  // Runs a value from get() to `to` over `duration` seconds, writing it with set(). get and
  // set are called with the target (`G(T&) -> V`, `S(T&, V)`) or, if they take no target,
  // without it; the tween stops when the target is freed. get runs once, when the tween
  // starts; set runs on every update. Both must be small (their combined size at most 32
  // bytes) and trivially destructible: capture pointers or handles, never owning objects.
  // The value kind is what get returns (float, int, glm::vec2/3/4, Color, glm::quat).
  template <class T, class G, class S, class V = typename tween_detail::GetterResult<T, G>::type>
  Tween To(T& target, G get, S set, std::type_identity_t<V> to, float duration);

  // Calls fn once after `seconds` (real time unless unscaled is false). With an owner, the call
  // is dropped when the owner is freed first. The returned tween can be killed to cancel it.
  template <class F>
  Tween DelayedCall(float seconds, const Handleable* owner, F&& fn, bool unscaled = true);

  // ---- transform tweens ----
  // The tween's target is the transform's object. Plain forms work in world space, Local forms
  // relative to the parent; scale is always the local scale.
  Tween Move(Transform& t, glm::vec3 to, float duration);
  Tween MoveLocal(Transform& t, glm::vec3 to, float duration);
  // To Euler angles in degrees (the engine's order), the way `mode` says.
  Tween Rotate(Transform& t, glm::vec3 euler, float duration,
               RotateMode mode = RotateMode::Shortest);
  Tween RotateLocal(Transform& t, glm::vec3 euler, float duration,
                    RotateMode mode = RotateMode::Shortest);
  // To a rotation, spherically the shorter way.
  Tween Rotate(Transform& t, glm::quat to, float duration);
  Tween RotateLocal(Transform& t, glm::quat to, float duration);
  Tween Scale(Transform& t, glm::vec3 to, float duration);
  Tween Scale(Transform& t, float to, float duration);
  // One component of the local scale (axis 0 x, 1 y, 2 z; others are clamped into 0..2).
  Tween ScaleAxis(Transform& t, int axis, float to, float duration);

  // Blendable tweens add their change to whatever else moves the transform, so several at once
  // add up. MoveBy adds `delta` to the world position; RotateBy turns by Euler angles about the
  // object's own axes; ScaleBy adds `delta` to the local scale.
  Tween MoveBy(Transform& t, glm::vec3 delta, float duration);
  Tween RotateBy(Transform& t, glm::vec3 euler, float duration);
  Tween ScaleBy(Transform& t, glm::vec3 delta, float duration);

  // Turns the world rotation to face `point` (fixed when the tween starts) with `up` up.
  Tween LookAt(Transform& t, glm::vec3 point, float duration, glm::vec3 up = kWorldUp);

  // Punches swing out by `strength` and back to the start value `vibrato` times (1..1000),
  // shrinking to nothing at the end; elasticity (0..1) is how far each swing goes past the
  // start value to the other side. Local position, local rotation (Euler degrees), local scale.
  // They ease linearly unless SetEase says otherwise.
  Tween PunchPosition(Transform& t, glm::vec3 strength, float duration, int vibrato = 10,
                      float elasticity = 1);
  Tween PunchRotation(Transform& t, glm::vec3 strength, float duration, int vibrato = 10,
                      float elasticity = 1);
  Tween PunchScale(Transform& t, glm::vec3 strength, float duration, int vibrato = 10,
                   float elasticity = 1);
  // Shakes jump between random offsets within `strength` (per axis, or one value for all) and
  // end back at the start value. Local position, local rotation (Euler degrees). Linear ease.
  Tween ShakePosition(Transform& t, glm::vec3 strength, float duration, ShakeOptions options = {});
  Tween ShakePosition(Transform& t, float strength, float duration, ShakeOptions options = {});
  Tween ShakeRotation(Transform& t, glm::vec3 strength, float duration, ShakeOptions options = {});
  Tween ShakeRotation(Transform& t, float strength, float duration, ShakeOptions options = {});

  // Moves the world position through the waypoints at an even speed, starting from where the
  // transform is when the tween starts (that point goes in front of the waypoints). Incremental
  // loops go on from the end by the path's start-to-end offset.
  Tween Path(Transform& t, std::span<const glm::vec3> waypoints, float duration,
             const PathOptions& options = {});
  Tween Path(Transform& t, std::initializer_list<glm::vec3> waypoints, float duration,
             const PathOptions& options = {}) {
    return Path(t, std::span<const glm::vec3>(waypoints.begin(), waypoints.size()), duration,
                options);
  }

  // ---- sequences ----
  // A new, empty sequence; see Sequence.
  Sequence MakeSequence();

  // ---- control ----
  // Kills every active tween and sequence with this id (not those inside sequences); returns
  // how many were killed.
  int Kill(std::string_view id, bool complete = false);
  // Kills every active tween whose target is `target` (not those inside sequences).
  int KillTarget(const Handleable& target, bool complete = false);
  void KillAll(bool complete = false);
  // Active tweens and sequences whose target or id matches (not those inside sequences).
  int CountTarget(const Handleable& target) const;
  int CountId(std::string_view id) const;
  // Every active tween and sequence, nested ones included.
  int activeCount() const { return alive_; }

  // The ease of tweens that set none (OutQuad unless changed). Applies to tweens made later.
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease defaultEase() const { return defaultEase_; }

 private:
  template <class Self>
  friend class tween_detail::TweenHandle;
  friend class Sequence;
  friend struct tween_detail::TransformTweens;
  friend TweenSystem& Tweens();
  struct DetachedTag {};
  explicit TweenSystem(DetachedTag);
  static TweenSystem& Detached();
  using Slot = tween_detail::Slot;
  using Key = tween_detail::TweenKey;
  using Ops = tween_detail::Ops;

  struct Entry {
    uint32_t index;
    uint32_t generation;
  };

  // Handle support: the system and slot behind a key, or null.
  static TweenSystem* SystemOf(Key k);
  Slot* Find(Key k);
  const Slot* Find(Key k) const;
  Key KeyOf(uint32_t index) { return {index, slots_[index].generation, serial_}; }

  static void SetDuration(Slot& s, float d) {
    s.duration = d;
    s.rate = d > 0 ? 1.f / d : 0.f;
  }
  // Creation: a fresh slot with default settings, queued to play.
  uint32_t NewSlot(uint8_t kind, const Ops* ops, const Handleable* target, float duration);

  // Handlers.
  template <class F>
  void AddHandler(uint32_t index, int which, const Handleable* owner, F&& f);
  uint32_t NewCallback(const Handleable* owner);
  void RunHandlers(uint32_t head);
  void ReleaseChain(uint32_t head);
  void FlushGarbage();

  // Playing.
  void AdvanceSlot(uint32_t index, float dt);
  void AdvanceTween(uint32_t index, float dt);
  void AdvanceSequence(uint32_t index, float dt);
  // Moves the timing by dt; true when the last pass has been reached.
  bool StepTime(Slot& s, float dt);
  tween_detail::Progress ProgressOf(uint32_t index, Slot& s);
  float EaseOf(uint32_t index, Slot& s, float x);
  // Records the start values if not yet done; false when the target is gone.
  bool StartIfNeeded(Slot& s);
  void ApplyCurrent(uint32_t index, Slot& s);
  // Completes naturally: handlers, then free. The slot must be alive.
  void Finish(uint32_t index);
  // Ends the slot: kill handlers (once), then free.
  void EndSlot(uint32_t index);
  void KillSlot(uint32_t index, bool complete);
  // Puts the tween at its end; false when it can no longer complete (target gone, killed).
  bool JumpToEnd(uint32_t index);
  void FreeSlot(uint32_t index);

  // Handle operations.
  void SetEase(Key k, Ease e);
  void SetCurve(Key k, const Curve& curve);
  void ReleaseCurve(tween_detail::Cold& c);
  void SetDelay(Key k, float d);
  void SetLoops(Key k, int count, LoopType type);
  void SetUnscaled(Key k, bool u);
  void SetId(Key k, std::string_view id);
  void SetPaused(Key k, bool paused);

  // Sequences.
  enum class Place { Append, Join, Insert };
  tween_detail::SeqData* Building(Key seq);
  void AddChild(Key seq, Key child, Place place, float time);
  void AddInterval(Key seq, float seconds);
  template <class F>
  void AddCall(Key seq, float time, const Handleable* owner, F&& f);
  void PlaceCall(Key seq, float time, uint32_t node);
  void StartSequence(Slot& s);
  // Plays the sequence from where it is to pass `pass`, `elapsed` seconds in.
  void SeqMoveTo(uint32_t index, int64_t pass, float elapsed, bool silent);
  // Plays the children from the current position within the pass to `pos`.
  void SeqGoto(uint32_t index, float pos, bool silent);
  void PlayChild(uint32_t parent, uint32_t parentGen, const tween_detail::SeqItem& item,
                 float local, bool forward, bool silent);
  bool JumpSequenceToEnd(uint32_t index);
  void ReleaseSequence(uint32_t index);
  bool Alive(uint32_t index, uint32_t gen) const {
    const Slot& s = slots_[index];
    return s.generation == gen && s.state == tween_detail::kAlive;
  }
  void KillKey(Key k, bool complete);

  static TweenSystem* current_;
  static TweenSystem* detached_;
  static uint32_t nextSerial_;
  uint32_t serial_;
  tween_detail::StableArray<Slot> slots_;
  tween_detail::StableArray<tween_detail::Cold> cold_;
  std::vector<uint32_t> freeSlots_;
  tween_detail::StableArray<tween_detail::CallbackNode> callbacks_;
  std::vector<uint32_t> freeCallbacks_;
  tween_detail::StableArray<Curve, 6> curves_;
  std::vector<uint32_t> freeCurves_;
  std::vector<uint32_t> garbage_;  // handler chains freed while a handler was running
  std::vector<Entry> active_;      // top-level tweens in creation order
  tween_detail::StableArray<tween_detail::SeqData, 8> seqs_;
  std::vector<uint32_t> freeSeqs_;
  tween_detail::StableArray<tween_detail::PathData, 6> paths_;
  std::vector<uint32_t> freePaths_;
  // Room made with the system for the first few path tweens (a route's waypoints and samples)
  // and sequences (a screen's opening, a shatter).
  void MakeRoomForPaths();
  void MakeRoomForSequences();
  uint32_t shakeSeed_ = 0;
  int alive_ = 0;
  int callDepth_ = 0;
  bool walking_ = false;
  float stepScaled_ = 0, stepUnscaled_ = 0;  // the steps of the update in progress
  Ease defaultEase_ = Ease::OutQuad;
};

// The running engine's tween system. Without one, a detached system is returned whose tweens
// never advance, and an error is logged once.
TweenSystem& Tweens();

// ---------------------------------------------------------------- templates

namespace tween_detail {

inline constexpr std::size_t kAccessorSize = 32;

template <class T, class F, class V>
inline void CallSet(F& f, T* target, V v) {
  if constexpr (std::is_invocable_v<F&, T&, V>) f(*target, v);
  else f(v);
}
template <class V, class T, class F>
inline V CallGet(F& f, T* target) {
  if constexpr (std::is_invocable_v<F&, T&>) return static_cast<V>(f(*target));
  else return static_cast<V>(f());
}

template <class V, class T, class G, class S>
struct ValueTween {
  V from;
  V to;
  G get;
  S set;

  static void Start(TweenSystem&, Slot& s, Handleable* t) {
    auto& p = s.As<ValueTween>();
    p.from = CallGet<V>(p.get, static_cast<T*>(t));
  }
  static void Apply(TweenSystem&, Slot& s, Handleable* t, float eased, float passes,
                    uint32_t backward) {
    const Progress pr{eased, passes, backward};
    auto& p = s.As<ValueTween>();
    CallSet(p.set, static_cast<T*>(t), TweenValue<V>::Lerp(p.from, p.to, pr.Amount()));
  }
  static constexpr Ops kOps{&Start, &Apply, nullptr};
};

inline constexpr Ops kNoOps{nullptr, nullptr, nullptr};

}  // namespace tween_detail

template <class T, class G, class S, class V>
Tween TweenSystem::To(T& target, G get, S set, std::type_identity_t<V> to, float duration) {
  static_assert(std::is_base_of_v<Handleable, T>, "a tween target is an object or a component");
  static_assert(std::is_invocable_v<G&, T&> || std::is_invocable_v<G&>,
                "the getter takes the target or nothing");
  static_assert(std::is_invocable_v<S&, T&, V> || std::is_invocable_v<S&, V>,
                "the setter takes the target and a value, or a value");
  static_assert(sizeof(G) + sizeof(S) <= tween_detail::kAccessorSize,
                "getter and setter capture too much: capture a pointer or handle instead");
  static_assert(std::is_trivially_destructible_v<G> && std::is_trivially_destructible_v<S>,
                "getter and setter must not own resources");
  using P = tween_detail::ValueTween<V, T, G, S>;
  static_assert(sizeof(P) <= tween_detail::kPayloadSize && alignof(P) <= 16);
  uint32_t i = NewSlot(tween_detail::kKindTween, &P::kOps, &target, duration);
  ::new (static_cast<void*>(slots_[i].payload)) P{to, to, std::move(get), std::move(set)};
  return Tween(KeyOf(i));
}

template <class F>
Tween TweenSystem::DelayedCall(float seconds, const Handleable* owner, F&& fn, bool unscaled) {
  uint32_t i = NewSlot(tween_detail::kKindTween, &tween_detail::kNoOps, owner, seconds);
  Slot& s = slots_[i];
  s.ease = static_cast<uint8_t>(Ease::Linear);
  if (unscaled) s.flags |= tween_detail::kUnscaled;
  AddHandler(i, 0, owner, std::forward<F>(fn));
  return Tween(KeyOf(i));
}

template <class F>
void TweenSystem::AddCall(Key seq, float time, const Handleable* owner, F&& f) {
  if (!Building(seq)) return;
  uint32_t node = NewCallback(owner);
  callbacks_[node].fn.Emplace(std::forward<F>(f));
  PlaceCall(seq, time, node);
}

template <class F>
Sequence& Sequence::AddCall(float time, const Handleable* owner, F&& f) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_)) sys->AddCall(key_, time, owner, std::forward<F>(f));
  return *this;
}

template <class F>
void TweenSystem::AddHandler(uint32_t index, int which, const Handleable* owner, F&& f) {
  Slot& s = slots_[index];
  if (s.state != tween_detail::kAlive) return;
  uint32_t node = NewCallback(owner);
  callbacks_[node].fn.Emplace(std::forward<F>(f));
  tween_detail::Cold& c = cold_[index];
  uint32_t* head = which == 0 ? &c.onComplete : which == 1 ? &c.onUpdate : &c.onKill;
  if (which == 1) s.flags |= tween_detail::kHasUpdate;
  // Append at the end of the chain so handlers run in the order added.
  while (*head) head = &callbacks_[*head - 1].next;
  *head = node + 1;
}

namespace tween_detail {

template <class Self>
template <class F>
Self& TweenHandle<Self>::AddHandler(int which, const Handleable* owner, F&& f) {
  if (TweenSystem* sys = TweenSystem::SystemOf(key_))
    if (sys->Find(key_)) sys->AddHandler(key_.index, which, owner, std::forward<F>(f));
  return self();
}

}  // namespace tween_detail

}  // namespace eng
