/*
 * Checks single tweens from creation to end: easing, loops, delays, pausing, the ways to stop
 * them, and the handlers that run along the way. The tests make a tween on a fresh component,
 * advance time in known steps and compare the value with a formula or a hand-computed number.
 * Handles outlive their tweens, so much of the checking is about what a finished, killed or reused
 * one may still do. Handlers record into locals, which makes both their number and their order
 * visible.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tween_fixture.h"

using namespace eng;
using tween_test::Meter;
using tween_test::TweenTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Four parabolas of equal steepness that meet at height 1, since 7.5625 is 2.75 squared. The
// constants added at the end are the low points of the rebounds. For t = 0.5 the second branch
// applies: 7.5625 * (0.5 - 0.5455)^2 + 0.75 = 0.765625.
double Bounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
  return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}

// The textbook formula of each ease, written out independently of the engine's table.
double Formula(Ease e, double t) {
  // c1 sets how far the back eases overshoot. c3 is one more, so that InBack gives c3 - c1 = 1 at
  // t = 1; c2 is the larger value for the two-sided form.
  const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  // A quarter period of phase makes the sine -1 at t = 0, so OutElastic starts at -1 + 1 = 0.
  const double p = 0.3, s = p / 4;  // elastic period and phase for amplitude 1
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return (1 - std::cos(kPi * t)) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The two halves have to meet at 0.5: 2 * 0.25 and -1 + 3 * 0.5 both give 0.5.
    case Ease::InOutQuad: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 + std::pow(t - 1, 3);
    case Ease::InOutCubic: return t < 0.5 ? 4 * t * t * t : 1 + 4 * std::pow(t - 1, 3);
    case Ease::InQuart: return std::pow(t, 4);
    case Ease::OutQuart: return 1 - std::pow(t - 1, 4);
    case Ease::InOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4);
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1 + std::pow(t - 1, 5);
    case Ease::InOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5);
    // Does not quite reach 0 at the start, where it gives 2^-10, about 0.001. The test samples
    // strictly between the ends, so this does not show there.
    case Ease::InExpo: return std::pow(2, 10 * (t - 1));
    case Ease::OutExpo: return 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : 1 - std::pow(2, 10 - 20 * t) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                     : (1 + std::sqrt(1 - (2 * t - 2) * (2 * t - 2))) / 2;
    case Ease::InElastic:
      return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
    case Ease::OutElastic: return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    // u runs from -1 to 1 and the sign picks the growing or the fading half. At u = 0 the sine is
    // -1, so both halves give 0.5.
    case Ease::InOutElastic: {
      const double q = 0.45, r = q / 4, u = 2 * t - 1;
      return u < 0 ? -0.5 * std::pow(2, 10 * u) * std::sin((u - r) * 2 * kPi / q)
                   : 0.5 * std::pow(2, -10 * u) * std::sin((u - r) * 2 * kPi / q) + 1;
    }
    case Ease::InBack: return t * t * (c3 * t - c1);
    case Ease::OutBack: return 1 + std::pow(t - 1, 2) * (c3 * (t - 1) + c1);
    case Ease::InOutBack:
      return t < 0.5 ? 2 * t * t * ((c2 + 1) * 2 * t - c2)
                     : 1 + 2 * (t - 1) * (t - 1) * ((c2 + 1) * (2 * t - 2) + c2);
    // The in form is the out form mirrored in time and value.
    case Ease::InBounce: return 1 - Bounce(1 - t);
    case Ease::OutBounce: return Bounce(t);
    // Each half is a bounce at half size: t = 0.75 gives (1 + Bounce(0.5)) / 2 = 0.8828125.
    case Ease::InOutBounce: return t < 0.5 ? (1 - Bounce(1 - 2 * t)) / 2 : (1 + Bounce(2 * t - 1)) / 2;
  }
  // Reached by an ease that has no case above; the comparison with the tween's value then fails
  // instead of passing unnoticed.
  return -1;
}

// Walks the enum by number, so an ease added to it is tested as soon as the count includes it, and
// needs its formula above.
TEST_F(TweenTest, EveryEaseShapesTheTweenAsItsFormulaAtFixedPoints) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease ease = static_cast<Ease>(i);
    SCOPED_TRACE(EaseName(ease));
    Meter& m = MakeMeter();
    FloatTo(m, 1.f, 1.f).SetEase(ease);
    // Time reached so far. Step takes a difference, while the sample points are absolute.
    float t = 0;
    // 0.5 is where the two-sided eases change branch, and the other points lie on both sides of
    // it.
    for (float next : {0.2f, 0.45f, 0.5f, 0.8f}) {
      Step(next - t);
      t = next;
      EXPECT_NEAR(m.value, Formula(ease, t), 1e-5) << "at t=" << t;
    }
    Step(0.2f);
    EXPECT_EQ(m.value, 1.f) << "an eased tween ends exactly on its end value";
  }
}

// The default in force at first is OutQuad, which gives 0.75 half way. A changed default applies
// to the tween made after it.
TEST_F(TweenTest, DefaultEaseIsUsedByTweensThatSetNone) {
  Meter& m = MakeMeter();
  FloatTo(m, 1.f, 1.f);
  Step(0.5f);
  EXPECT_NEAR(m.value, Formula(Ease::OutQuad, 0.5), 1e-6);
  tweens->SetDefaultEase(Ease::Linear);
  Meter& n = MakeMeter();
  FloatTo(n, 1.f, 1.f);
  Step(0.25f);
  EXPECT_NEAR(n.value, 0.25f, 1e-6);
}

// The curve is 3t^2 - 2t^3, at t = 0.25 equal to 0.15625, doubled by the end value 2 to 0.3125.
TEST_F(TweenTest, ADesignerCurveEasesTheTween) {
  Meter& m = MakeMeter();
  Tween t = FloatTo(m, 2.f, 1.f).SetEase(Curve::EaseInOut(0, 0, 1, 1));
  Step(0.25f);
  EXPECT_NEAR(m.value, 2 * (3 * 0.0625 - 2 * 0.015625), 1e-5);
  // Progress comes from the elapsed time, not from the value reached, so after the switch the
  // linear tween is at exactly half of 2.
  t.SetEase(Ease::Linear);  // an ease replaces the curve
  Step(0.25f);
  EXPECT_NEAR(m.value, 1.f, 1e-5);
}

// The expected course of one loop type for a linear tween from 0 to 10 with three passes.
struct LoopCase {
  const char* name;
  LoopType type;
  // Taken at 0.25, 1.25 and 2.25 s. Incremental begins each pass where the last one ended, so it
  // shows 2.5, 10 + 2.5 and 20 + 2.5, and ends at 30.
  float at[3];  // value a quarter of the way into each of the three passes
  float end;
};

TEST_F(TweenTest, LoopsOfEachTypeOverThreePasses) {
  const LoopCase cases[] = {
      {"Restart", LoopType::Restart, {2.5f, 2.5f, 2.5f}, 10.f},
      {"Yoyo", LoopType::Yoyo, {2.5f, 7.5f, 2.5f}, 10.f},
      {"Incremental", LoopType::Incremental, {2.5f, 12.5f, 22.5f}, 30.f},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Meter& m = MakeMeter();
    int completions = 0;
    Tween t = FloatTo(m, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] {
      ++completions;
    });
    Step(0.25f);
    EXPECT_NEAR(m.value, c.at[0], 1e-4);
    // A whole second in one step crosses a pass boundary, and the part beyond it must carry over
    // into the next pass.
    Step(1.f);
    EXPECT_NEAR(m.value, c.at[1], 1e-4);
    EXPECT_EQ(t.completedLoops(), 1);
    Step(1.f);
    EXPECT_NEAR(m.value, c.at[2], 1e-4);
    // At 2.95 s the last pass is still running, so completion must belong to the end of all
    // passes.
    Step(0.7f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completions, 0);
    Step(0.05f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(m.value, c.end);
  }
}

// A yoyo that played twice would finish back at 0, so the value 4 shows a single pass for the
// counts 0 and 1.
TEST_F(TweenTest, LoopCountsZeroAndOnePlayOnceAndNegativePlaysForever) {
  for (int count : {0, 1}) {
    Meter& m = MakeMeter();
    Tween t = FloatTo(m, 4.f, 1.f).SetLoops(count, LoopType::Yoyo);
    Step(1.f);
    EXPECT_FALSE(t.IsActive()) << count;
    EXPECT_EQ(m.value, 4.f);
  }
  Meter& m = MakeMeter();
  Tween t = FloatTo(m, 4.f, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  // 1000 steps of 0.5 s are 500 passes. The next one has an even index and so runs forward,
  // putting the value at 4 * 0.25 = 1 after another quarter second. The tolerance is wider because
  // of the long running time.
  for (int i = 0; i < 1000; ++i) Step(0.5f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.completedLoops(), 500);
  Step(0.25f);
  EXPECT_NEAR(m.value, 1.f, 1e-3);
}

TEST_F(TweenTest, KillWithoutCompletingStopsWhereItIsAndSkipsCompletion) {
  Meter& m = MakeMeter();
  std::vector<std::string> calls;
  Tween t = FloatTo(m, 10.f, 1.f)
                .SetEase(Ease::Linear)
                .OnComplete([&] { calls.push_back("complete"); })
                .OnKill([&] { calls.push_back("kill"); });
  Step(0.5f);
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  EXPECT_NEAR(m.value, 5.f, 1e-5);
  // Killing a dead tween does nothing, and asking for completion now neither moves the value to 10
  // nor runs a handler.
  t.Kill();
  t.Kill(true);
  Step(1.f);
  EXPECT_NEAR(m.value, 5.f, 1e-5);
  EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
}

// Completing by force skips the rest of the delay as well. The end value is written before the
// completion handler runs, which is why the handler can record 10.
TEST_F(TweenTest, KillWithCompletingJumpsToTheEndThenRunsCompletionAndKill) {
  Meter& m = MakeMeter();
  std::vector<std::string> calls;
  Tween t = FloatTo(m, 10.f, 1.f)
                .SetDelay(5.f)
                .OnComplete([&] { calls.push_back("complete " + std::to_string(int(m.value))); })
                .OnKill([&] { calls.push_back("kill"); });
  Step(0.5f);  // still waiting
  t.Kill(true);
  t.Complete();
  EXPECT_EQ(calls, (std::vector<std::string>{"complete 10", "kill"}));
  EXPECT_EQ(m.value, 10.f);
}

// Completion handlers add up and run in the order they were attached; a second one does not
// replace the first.
TEST_F(TweenTest, NaturalEndRunsCompletionOnceThenKill) {
  Meter& m = MakeMeter();
  std::vector<std::string> calls;
  Tween t = FloatTo(m, 1.f, 0.3f)
                .OnComplete([&] { calls.push_back("a"); })
                .OnComplete([&] { calls.push_back("b"); })
                .OnKill([&] { calls.push_back("kill"); });
  for (int i = 0; i < 3; ++i) Step(0.1f);  // 0.1f * 3 falls a hair short of 0.3f
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "kill"}));
  t.Kill(true);
  EXPECT_EQ(calls.size(), 3u);
}

// A new tween may take over the slot of a dead one, so an old handle has to be told apart by more
// than its index.
TEST_F(TweenTest, AHandleToARecycledTweenIsInert) {
  Meter& m = MakeMeter();
  Tween old = FloatTo(m, 1.f, 1.f);
  old.Kill();
  int completions = 0;
  Tween fresh = FloatTo(m, 8.f, 1.f).SetEase(Ease::Linear);
  // An assertion, because without reuse of the slot the rest would pass without testing anything.
  ASSERT_EQ(fresh.key().index, old.key().index) << "the slot is reused";
  // Any of these calls reaching the new tween would show below: it would be paused, delayed,
  // looped, found under the id, or add 100 to the count.
  old.Pause().SetLoops(5).SetDelay(3.f).SetId("old").OnComplete([&] { completions += 100; });
  old.Kill();
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_EQ(tweens->CountId("old"), 0);
  fresh.OnComplete([&] { ++completions; });
  Step(1.f);
  EXPECT_EQ(m.value, 8.f);
  EXPECT_EQ(completions, 1);
  // A handle that never had a tween answers like a dead one.
  EXPECT_FALSE(Tween().IsActive());
  Tween().Kill(true);
}

// Losing the target ends a tween with its kill handler but without completion, and nothing is
// logged. A tween on another target plays on, and only the handler owned by the destroyed
// component is left out.
TEST_F(TweenTest, ADestroyedTargetStopsItsTweensSilently) {
  Meter& m = MakeMeter();
  Meter& other = MakeMeter("Other");
  int completions = 0, kills = 0, ownerCalls = 0;
  Tween t = FloatTo(m, 1.f, 1.f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
  // A handler owned by the destroyed component on a tween of another target is dropped.
  Tween u = FloatTo(other, 1.f, 1.f).OnComplete(&m, [&] { ++ownerCalls; });
  Step(0.25f);
  engine->Destroy(&m.object());
  // The frame carries out the deferred destruction; `m` must not be read after it.
  Frames(1);
  Step(0.25f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(kills, 1);
  Step(1.f);
  EXPECT_FALSE(u.IsActive());
  EXPECT_EQ(other.value, 1.f);
  EXPECT_EQ(ownerCalls, 0);
  EXPECT_TRUE(log->lines().empty());
}

// Tweens update in the order they were made, so the handler of the first one runs before the
// second has moved. Handlers may then change the set of tweens in the middle of that walk.
TEST_F(TweenTest, HandlersThatMakeAndKillTweensDoNotDisturbTheUpdate) {
  Meter& a = MakeMeter("A");
  Meter& b = MakeMeter("B");
  Meter& c = MakeMeter("C");
  // Declared ahead of the handler that captures them by reference; both are assigned before they
  // are used through it or after it.
  Tween later;
  Tween made;
  FloatTo(a, 1.f, 0.5f).OnComplete([&] {
    later.Kill();                                        // not yet updated in this walk
    made = FloatTo(c, 1.f, 0.5f).SetEase(Ease::Linear);  // first update is the next one
  });
  later = FloatTo(b, 1.f, 1.f).SetEase(Ease::Linear);
  Tween self = FloatTo(c, 5.f, 1.f);
  self.OnUpdate([&] { self.Kill(); });  // kills itself from its own handler
  Step(0.5f);
  EXPECT_EQ(a.value, 1.f);
  EXPECT_EQ(b.value, 0.f) << "killed before its turn in the same update";
  EXPECT_FALSE(self.IsActive());
  // `self` wrote once before its handler killed it: 5 * 0.75 = 3.75 with the default ease. `made`
  // reads its start value only in the next step, so it runs from there to 1 and is at 2.375 half
  // way.
  const float cAfterSelf = c.value;
  EXPECT_TRUE(made.IsActive());
  Step(0.25f);
  EXPECT_NEAR(c.value, cAfterSelf + (1.f - cAfterSelf) * 0.5f, 1e-5);
}

TEST_F(TweenTest, KillByIdAndByTargetLeaveTheOthers) {
  Meter& m = MakeMeter();
  Meter& n = MakeMeter();
  Tween a = FloatTo(m, 1.f, 1.f).SetId("12_MoveTo");
  Tween b = FloatTo(n, 1.f, 1.f).SetId("12_MoveTo");
  Tween c = FloatTo(n, 1.f, 1.f).SetId("other");
  Tween d = tweens->To(
      m, [](Meter& x) { return x.count; }, [](Meter& x, int v) { x.count = v; }, 3, 1.f);
  EXPECT_EQ(tweens->CountId("12_MoveTo"), 2);
  EXPECT_EQ(tweens->Kill("12_MoveTo"), 2);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(b.IsActive());
  EXPECT_TRUE(c.IsActive());
  // Only `d` is left on this target, since `a` went with its id. Completing it writes the end
  // value 3.
  EXPECT_EQ(tweens->KillTarget(m, true), 1);
  EXPECT_FALSE(d.IsActive());
  EXPECT_EQ(m.count, 3);
  EXPECT_TRUE(c.IsActive());
  EXPECT_EQ(tweens->Kill(""), 0);
}

// A paused tween stays active but is not playing. Even a pause longer than its duration neither
// finishes it nor is caught up after Play.
TEST_F(TweenTest, PauseHoldsTheTweenAndPlayGoesOn) {
  Meter& m = MakeMeter();
  Tween t = FloatTo(m, 1.f, 1.f).SetEase(Ease::Linear);
  Step(0.25f);
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  Step(5.f);
  EXPECT_NEAR(m.value, 0.25f, 1e-6);
  t.Play();
  Step(0.25f);
  EXPECT_NEAR(m.value, 0.5f, 1e-6);
}

// The start value is read when the delay ends: 0.25 s later the tween is a quarter of the way from
// 6 to 10, which is 7. Read at creation it would have been 0 and given 2.5.
TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  Meter& m = MakeMeter();
  Tween t = FloatTo(m, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
  Step(0.25f);
  m.value = 6.f;  // changed during the delay: the tween starts from here
  Step(0.5f);     // 0.25 s past the delay
  EXPECT_NEAR(m.value, 7.f, 1e-5);
  t.SetDelay(9.f);  // too late: ignored
  Step(0.75f);
  EXPECT_EQ(m.value, 10.f);
}

// Needs engine frames, because Step moves both clocks by the same amount. Five frames of 0.1 s
// give 0.5 s of real time and 0.25 s at half scale.
TEST_F(TweenTest, ScaledTweensFollowTheTimeScaleAndUnscaledOnesDoNot) {
  Meter& scaled = MakeMeter();
  Meter& real = MakeMeter();
  FloatTo(scaled, 1.f, 1.f).SetEase(Ease::Linear);
  FloatTo(real, 1.f, 1.f).SetEase(Ease::Linear).SetUnscaled();
  engine->time().SetTimeScale(0.5f);
  Frames(5, 0.1f);
  EXPECT_NEAR(scaled.value, 0.25f, 1e-5);
  EXPECT_NEAR(real.value, 0.5f, 1e-5);
}

TEST_F(TweenTest, IntAndColourTweensStepThroughTheirValues) {
  Meter& m = MakeMeter();
  m.count = 0;
  tweens->To(m, [](Meter& x) { return x.count; }, [](Meter& x, int v) { x.count = v; }, 5, 1.f)
      .SetEase(Ease::Linear);
  tweens->To(m, [](Meter& x) { return x.color; }, [](Meter& x, Color c) { x.color = c; },
             Color{1, 0.5f, 0, 1}, 1.f)
      .SetEase(Ease::Linear);
  Step(0.5f);  // 2.5 rounds to the even 2
  EXPECT_EQ(m.count, 2);
  EXPECT_NEAR(m.color.r, 0.5f, 1e-6);
  EXPECT_NEAR(m.color.g, 0.25f, 1e-6);
  EXPECT_NEAR(m.color.a, 0.5f, 1e-6);
  Step(0.5f);
  EXPECT_EQ(m.count, 5);
  EXPECT_EQ(m.color, (Color{1, 0.5f, 0, 1}));
  // Whole-number steps round to the nearest, halves to even.
  struct Case { int from, to; float t; int expected; };
  // The products are 1.5, 1.5, 3.75, -2.5 and 0. The ties go to the even neighbour, so 1.5 becomes
  // 2 and -2.5 becomes -2.
  for (const Case& c : {Case{0, 6, 0.25f, 2}, Case{0, 2, 0.75f, 2}, Case{0, 10, 0.375f, 4},
                        Case{0, -10, 0.25f, -2}, Case{-3, 3, 0.5f, 0}})
    EXPECT_EQ(TweenValue<int>::Lerp(c.from, c.to, c.t), c.expected) << c.from << ".." << c.to;
  // Converting a float beyond the int range is undefined in C++, so the result has to be limited
  // first. The same goes for a value that is not a number, which gives 0 here.
  EXPECT_EQ(TweenValue<int>::Lerp(0, 2000000000, 40.f), INT_MAX);
  EXPECT_EQ(TweenValue<int>::Lerp(0, 10, std::nanf("")), 0);
}

TEST_F(TweenTest, DelayedCallCountsRealTimeAndDiesWithItsOwner) {
  Meter& owner = MakeMeter();
  Meter& doomed = MakeMeter();
  int runs = 0, doomedRuns = 0;
  tweens->DelayedCall(0.5f, &owner, [&] { ++runs; });
  tweens->DelayedCall(0.5f, &doomed, [&] { ++doomedRuns; });
  engine->time().SetTimeScale(0);
  Frames(4, 0.1f);
  EXPECT_EQ(runs, 0);
  // Destroyed one frame before its call is due, so only the owner's absence can hold that call
  // back.
  engine->DestroyImmediate(&doomed.object());
  Frames(1, 0.1f);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(doomedRuns, 0);
  // Ten more frames show that the call does not repeat.
  Frames(10, 0.1f);
  EXPECT_EQ(runs, 1);
}

TEST_F(TweenTest, BadDurationsAndStepsAreHarmless) {
  Meter& m = MakeMeter();
  // A duration that is not a number counts as no duration: the first update, even one of 0 s,
  // writes the end value and finishes.
  Tween nan = FloatTo(m, 3.f, std::nanf(""));
  Step(0.f);
  EXPECT_FALSE(nan.IsActive());
  EXPECT_EQ(m.value, 3.f);
  // Endless passes of zero length could never be played out, so the length wins over the loop
  // count, even with an infinite step.
  Tween endless = FloatTo(m, 1.f, 0.f).SetLoops(-1);
  Step(std::numeric_limits<float>::infinity());
  EXPECT_FALSE(endless.IsActive()) << "a zero-length tween ends on its first update";
  // A negative delay is taken as none, not as a head start: after 0.5 s the value is half way from
  // 1 to 5.
  FloatTo(m, 5.f, 1.f).SetEase(Ease::Linear).SetDelay(-4.f);
  // Steps that are negative or not a number leave the clock alone, so the value is still the 1
  // left by the tween before.
  Step(std::nanf(""));
  Step(-1.f);
  EXPECT_EQ(m.value, 1.f);
  Step(0.5f);
  EXPECT_NEAR(m.value, 3.f, 1e-5);
}

}  // namespace
