/*
 * Builds timelines out of tweens, calls and pauses, then advances the tween system by chosen
 * amounts of time and compares the tweened values and recorded calls with figures worked out by
 * hand. Tweens are made first and handed to a sequence, which from then on drives them, so their
 * own handles no longer control them. Children go in before the sequence's first update, because a
 * sequence that is already playing refuses more. Handlers write to locals of the test by
 * reference, and the order of those records is often what is checked.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tween_fixture.h"

using namespace eng;
using tween_test::Meter;
using tween_test::TweenTest;

namespace {

// Makes probes whose value can be compared with a start time computed by hand. The probes share
// one list, so a test with several cases has to empty it between them.
class SequenceTest : public TweenTest {
 protected:
  // A linear 0 -> 1 tween of its own meter, so its value tells where it is on the timeline.
  Tween Probe(float duration, float delay) {
    // Tweens on one timeline overlap, so two probes on the same meter would overwrite each other's
    // value.
    Meter& m = MakeMeter();
    meters.push_back(&m);
    return FloatTo(m, 1.f, duration).SetEase(Ease::Linear).SetDelay(delay);
  }
  // In the order the probes were made. The placement test relies on entry i belonging to the i-th
  // placed tween.
  std::vector<Meter*> meters;
};

// One building step of a timeline together with the answer expected from it. Fields a kind does
// not use are 0: {'I', 1, 0.25f, 0.5f, 1.25f} inserts a 0.5 s tween at 1 with a 0.25 s delay, so
// it starts at 1.25.
struct Op {
  char kind;  // 'A' append, 'J' join, 'I' insert at `at`, 'W' wait (interval of `duration`)
  float at, delay, duration;
  // Not read for 'W', which has no tween to observe.
  float start;  // where the tween must start on the timeline
};
struct PlacementCase {
  const char* name;
  std::vector<Op> ops;
  // The latest end need not be the last tween's: in the second case the append ends at 0.875 + 0.5
  // = 1.375, the join after it already at 1.125.
  float length;  // the sequence ends at its latest tween
};

// An append goes to the current end of the sequence, a join to the start of the tween added before
// it, and both then add the tween's own delay. In the second case the tweens run 0 to 0.5, 0.25 to
// 0.75, then from 0.75 + 0.125 = 0.875, where the last one joins.
TEST_F(SequenceTest, PlacementOfAppendedJoinedAndInsertedTweens) {
  const PlacementCase cases[] = {
      {"joined delays add up along the list",
       {{'J', 0, 0.25f, 1, 0.25f}, {'J', 0, 0.25f, 1, 0.5f}, {'J', 0, 0.25f, 1, 0.75f}},
       1.75f},
      {"a join starts with the tween added before it, plus its delay",
       {{'A', 0, 0, 0.5f, 0}, {'J', 0, 0.25f, 0.5f, 0.25f}, {'A', 0, 0.125f, 0.5f, 0.875f},
        {'J', 0, 0, 0.25f, 0.875f}},
       1.375f},
      {"insert places at its time plus its delay; a join follows it",
       {{'I', 1, 0.25f, 0.5f, 1.25f}, {'J', 0, 0, 0.25f, 1.25f}, {'I', 0, 0, 0.25f, 0}},
       1.75f},
      {"an interval moves the end but not the join point",
       {{'A', 0, 0, 0.5f, 0}, {'W', 0, 0, 0.5f, 0}, {'J', 0, 0, 0.25f, 0}, {'A', 0, 0, 0.25f, 1}},
       1.25f},
      {"the first join waits its delay",
       {{'J', 0, 0.5f, 0.25f, 0.5f}},
       0.75f},
      {"a short tween joined to a long one does not end the sequence",
       {{'J', 0, 0, 1, 0}, {'J', 0, 0, 0.25f, 0}},
       1.f},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, index i would still point at the probes of the first case.
    meters.clear();
    Sequence seq = tweens->MakeSequence();
    std::vector<const Op*> placed;
    for (const Op& op : c.ops) {
      // Intervals make no probe, so they stay out of `placed` too and both lists keep the same
      // indexes.
      if (op.kind == 'W') {
        seq.AppendInterval(op.duration);
        continue;
      }
      Tween t = Probe(op.duration, op.delay);
      if (op.kind == 'A') seq.Append(t);
      else if (op.kind == 'J') seq.Join(t);
      else seq.Insert(op.at, t);
      placed.push_back(&op);
    }
    EXPECT_FLOAT_EQ(seq.duration(), c.length);
    int completions = 0;
    seq.OnComplete([&] { ++completions; });
    // A sixteenth is exact in binary, and the starts and lengths in the table are multiples of it,
    // so `now` adds up without rounding error.
    const float step = 1.f / 16;
    float now = 0;
    // Stops one step short of the end. For a length of 1.75 the last pass leaves `now` at 1.6875,
    // and the margin keeps the step that would reach 1.75 out of the loop.
    while (now + step < c.length - 1e-4f) {
      Step(step);
      now += step;
      for (size_t i = 0; i < placed.size(); ++i) {
        const Op& op = *placed[i];
        // Clamping gives 0 before the start and 1 after the end, so a tween that starts early or
        // moves on after its end fails as well. A start of 0.25 and a duration of 0.5 give 0.5 at
        // 0.5 s.
        const float expected = std::clamp((now - op.start) / op.duration, 0.f, 1.f);
        EXPECT_NEAR(meters[i]->value, expected, 1e-4) << "tween " << i << " at " << now;
      }
    }
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(seq.IsActive());
    // Covers just what is left, so completion has to come at the computed length and not an update
    // later.
    Step(c.length - now);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(seq.IsActive());
    for (Meter* m : meters) EXPECT_EQ(m->value, 1.f);
  }
}

// Completion waits for an update even with nothing to play, which leaves the caller time to attach
// handlers or add children after making the sequence.
TEST_F(SequenceTest, AnEmptySequenceCompletesOnTheNextUpdate) {
  int completions = 0;
  Sequence seq = tweens->MakeSequence().OnComplete([&] { ++completions; });
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(seq.IsActive());
}

// The second tween reads its start value when its turn comes, not when it is made. At 0.75 s it is
// half way from 1 to 3, which is 2; a start of 0 read at creation would give 1.5.
TEST_F(SequenceTest, ALaterTweenStartsWhereTheEarlierLeftItsTarget) {
  Meter& m = MakeMeter();
  Sequence seq = tweens->MakeSequence();
  seq.Append(FloatTo(m, 1.f, 0.5f).SetEase(Ease::Linear));
  seq.Append(FloatTo(m, 3.f, 0.5f).SetEase(Ease::Linear));
  Step(0.75f);  // crosses the end of the first in one step
  EXPECT_NEAR(m.value, 2.f, 1e-5);
  Step(0.25f);
  EXPECT_EQ(m.value, 3.f);
}

// The tween's end and the appended call both fall on 0.5 s. The tween goes first, so the call sees
// the final value 1.
TEST_F(SequenceTest, CallsRunInTimeOrderWithTheTweensAroundThem) {
  Meter& m = MakeMeter();
  std::vector<std::string> calls;
  Sequence seq = tweens->MakeSequence();
  seq.InsertCallback(0, [&] { calls.push_back("at 0"); });
  seq.Append(FloatTo(m, 1.f, 0.5f).OnComplete([&] { calls.push_back("tween done"); }));
  seq.AppendCallback([&] { calls.push_back("at 0.5 with value " + std::to_string(int(m.value))); });
  seq.AppendInterval(0.25f);
  seq.OnComplete([&] { calls.push_back("sequence done"); });
  Step(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0"}));
  // One step crosses the tween's end, the call and the interval, and the events still come in
  // timeline order.
  Step(1.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"at 0", "tween done", "at 0.5 with value 1",
                                              "sequence done"}));
}

// The sequence's own kill handler runs before its child's, and neither completion nor the appended
// call runs.
TEST_F(SequenceTest, KillingASequenceKillsItsChildrenWithoutCompleting) {
  Meter& m = MakeMeter();
  std::vector<std::string> calls;
  Sequence seq = tweens->MakeSequence();
  Tween child = FloatTo(m, 1.f, 1.f)
                    .SetEase(Ease::Linear)
                    .OnComplete([&] { calls.push_back("child complete"); })
                    .OnKill([&] { calls.push_back("child kill"); });
  seq.Append(child).AppendCallback([&] { calls.push_back("call"); });
  seq.OnComplete([&] { calls.push_back("complete"); }).OnKill([&] { calls.push_back("kill"); });
  Step(0.5f);
  child.Kill();  // a child is controlled through its sequence
  EXPECT_TRUE(child.IsActive());
  seq.Kill();
  EXPECT_FALSE(seq.IsActive());
  EXPECT_FALSE(child.IsActive());
  // Time going on after the kill must not move the value from where it stopped.
  Step(1.f);
  EXPECT_NEAR(m.value, 0.5f, 1e-5);
  EXPECT_EQ(calls, (std::vector<std::string>{"kill", "child kill"}));
}

TEST_F(SequenceTest, KillWithCompletingPlaysToTheEnd) {
  Meter& m = MakeMeter();
  std::vector<std::string> calls;
  Sequence seq = tweens->MakeSequence();
  seq.Append(FloatTo(m, 1.f, 1.f));
  seq.AppendCallback([&] { calls.push_back("call"); });
  seq.Append(FloatTo(m, 4.f, 1.f));
  seq.OnComplete([&] { calls.push_back("complete"); });
  Step(0.5f);
  // At 0.5 s of 2 s the rest is played through at once: the first tween ends, the call runs, the
  // second tween reaches 4, and completion comes last.
  seq.Kill(true);
  EXPECT_EQ(m.value, 4.f);
  EXPECT_EQ(calls, (std::vector<std::string>{"call", "complete"}));
}

// A nested sequence counts with its loops: two passes of 1 s after a 0.5 s tween make 2.5 s. Its
// completion runs once, after the last pass, not once per pass.
TEST_F(SequenceTest, NestedSequencesPlayOnTheirParentsTimeline) {
  Meter& a = MakeMeter();
  Meter& b = MakeMeter();
  int innerDone = 0;
  Sequence inner = tweens->MakeSequence();
  inner.Append(FloatTo(a, 1.f, 0.5f).SetEase(Ease::Linear));
  inner.Append(FloatTo(a, 0.f, 0.5f).SetEase(Ease::Linear));
  inner.OnComplete([&] { ++innerDone; }).SetLoops(2);
  Sequence outer = tweens->MakeSequence();
  outer.Append(FloatTo(b, 1.f, 0.5f).SetEase(Ease::Linear));
  outer.Append(inner);
  EXPECT_FLOAT_EQ(outer.duration(), 2.5f);
  // The inner sequence is 0.25 s in, half way up its first tween.
  Step(0.75f);
  EXPECT_NEAR(a.value, 0.5f, 1e-5);
  Step(1.f);  // 0.75 into the second pass of the inner sequence
  EXPECT_NEAR(a.value, 0.5f, 1e-5);
  EXPECT_EQ(innerDone, 0);
  inner.Kill(true);  // nested: only the parent controls it
  // Reaches 2.5 s, the end of both sequences, where the second inner tween has brought the value
  // back to 0.
  Step(0.75f);
  EXPECT_EQ(innerDone, 1);
  EXPECT_EQ(a.value, 0.f);
  EXPECT_FALSE(outer.IsActive());
}

// At 1.25 s the second pass is a quarter through: 0.25 when it restarts, 1 - 0.25 = 0.75 when it
// runs backwards. Of three yoyo passes the first and third go forward, so the call at 0 runs twice
// and the value still ends at 1.
TEST_F(SequenceTest, LoopingSequencesRestartOrPlayBackwards) {
  struct Case {
    LoopType type;
    float atOneAndAQuarter;
    int calls;  // the call at 0 runs on forward passes
  };
  for (const Case& c : {Case{LoopType::Restart, 0.25f, 3}, Case{LoopType::Yoyo, 0.75f, 2}}) {
    Meter& m = MakeMeter();
    int calls = 0, completions = 0;
    Sequence seq = tweens->MakeSequence();
    seq.InsertCallback(0, [&] { ++calls; });
    seq.Append(FloatTo(m, 1.f, 1.f).SetEase(Ease::Linear));
    seq.SetLoops(3, c.type).OnComplete([&] { ++completions; });
    Step(1.25f);
    EXPECT_NEAR(m.value, c.atOneAndAQuarter, 1e-5);
    // Brings the time to 2.75 s, inside the last pass, so completion must not have run yet.
    Step(1.5f);
    EXPECT_EQ(completions, 0);
    Step(0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(m.value, 1.f);
  }
}

TEST_F(SequenceTest, AChildWhoseTargetIsDestroyedStopsWhileTheSequencePlaysOn) {
  Meter& doomed = MakeMeter();
  Meter& other = MakeMeter();
  int completions = 0;
  Sequence seq = tweens->MakeSequence();
  seq.Append(FloatTo(doomed, 1.f, 1.f));
  seq.Join(FloatTo(other, 1.f, 1.f));
  seq.OnComplete([&] { ++completions; });
  Frames(10);
  // The reference to the destroyed meter is dead from here on; only the other one may be read.
  engine->DestroyImmediate(&doomed.object());
  Frames(60);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(other.value, 1.f);
}

// A refused child logs a warning and changes neither the length nor the membership of any sequence
// involved.
TEST_F(SequenceTest, RefusedChildrenLeaveTheSequenceAsItWas) {
  Meter& m = MakeMeter();
  Tween started = FloatTo(m, 1.f, 1.f);
  Step(0.1f);
  Sequence seq = tweens->MakeSequence();
  seq.Append(started);  // already playing on its own
  Sequence other = tweens->MakeSequence();
  Tween child = FloatTo(m, 2.f, 1.f);
  other.Append(child);
  seq.Append(child);  // already in another sequence
  seq.Append(seq);    // itself
  EXPECT_EQ(seq.duration(), 0.f);
  // Gives `other` its first update, after which it takes no more children.
  Step(0.1f);
  other.Append(FloatTo(m, 3.f, 1.f));  // already playing
  EXPECT_EQ(other.duration(), 1.f);
  // One warning for each refusal: the started tween, the child of another sequence, the sequence
  // itself, and the late append.
  EXPECT_EQ(log->Count(LogLevel::Warning), 4);
}

// The id belongs to the sequence and its child is not counted, so both the count and the kill
// report 1. The 0.5 s spent paused is not made up afterwards.
TEST_F(SequenceTest, IdsAndPauseApplyToTheWholeSequence) {
  Meter& m = MakeMeter();
  Sequence seq = tweens->MakeSequence();
  seq.Append(FloatTo(m, 1.f, 1.f).SetEase(Ease::Linear)).SetId("walk");
  Step(0.25f);
  seq.Pause();
  Step(0.5f);
  EXPECT_NEAR(m.value, 0.25f, 1e-5);
  seq.Play();
  Step(0.25f);
  EXPECT_NEAR(m.value, 0.5f, 1e-5);
  EXPECT_EQ(tweens->CountId("walk"), 1);
  EXPECT_EQ(tweens->Kill("walk"), 1);
  EXPECT_FALSE(seq.IsActive());
}

// The kill comes from inside the sequence's own update, so the tween to 9 must never start. The
// follow-up made in the same call gets none of the 0.25 s left in that step, and begins from 1
// with the next.
TEST_F(SequenceTest, ACallThatKillsItsSequenceOrStartsAnotherIsSafe) {
  Meter& m = MakeMeter();
  Sequence follow;
  Sequence seq = tweens->MakeSequence();
  seq.Append(FloatTo(m, 1.f, 0.5f));
  seq.AppendCallback([&] {
    seq.Kill();
    follow = tweens->MakeSequence();
    follow.Append(FloatTo(m, 0.f, 0.5f).SetEase(Ease::Linear));
  });
  seq.Append(FloatTo(m, 9.f, 0.5f));
  Step(0.75f);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(m.value, 1.f) << "the follow-up starts with the next update";
  Step(0.25f);
  EXPECT_NEAR(m.value, 0.5f, 1e-5);
}

}  // namespace
