// The transform action's ten kinds, at once and tweened; its loops, resets, tween ids and
// movement sound.
#include "../trigger_fixture.h"

#include "TriggerSystem/Actions/TransformAction.h"
#include "engine/core/engine.h"
#include "engine/math/vecmath.h"

namespace trigger_test {
namespace {

using Kind = TransformActionType;

// Fires transform actions on fresh objects, steps the engine in simulated time and checks the
// pose, the running tween count and the recorded sound calls. A test builds a mover, sets the
// action's fields, fires it through OnTriggered and then runs frames until the tween should be
// part-way or finished. Set-up, which saves the pose and makes the tween id, happens on the first
// frame or at an earlier firing, so the starting pose must be in place before either. The sound
// log keeps growing during a test, so tests clear it where they compare an exact list of calls.
class TransformActionTest : public TriggerTest {
 protected:
  // The position is set before the action is added, so the pose saved by its set-up is the one
  // passed in here.
  TransformAction& MakeMover(glm::vec3 at = {1, 2, 3}) {
    eng::Object& o = engine->CreateObject("Block");
    o.transform().SetPosition(at);
    return *o.AddComponent<TransformAction>();
  }
  void Fire(TriggerableBase& a) {
    TriggerEventData data;
    a.OnTriggered(data);
  }
  static void ExpectNear(glm::vec3 got, glm::vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
  }
  // Compares by the angle between the two rotations instead of by component, which leaves room for
  // the rounding a tween builds up.
  static void ExpectSameRotation(glm::quat got, glm::quat want) {
    EXPECT_LT(eng::Angle(got, want), 0.05f) << "angle " << eng::Angle(got, want);
  }
  SoundLog sounds;
};

// One firing with the whole pose expected after it, so a kind that also disturbs a part it should
// leave alone fails too.
struct KindCase {
  Kind kind;
  bool instant;
  glm::vec3 value;
  glm::vec3 position;  // expected world position afterwards
  glm::vec3 euler;     // expected world rotation afterwards
  glm::vec3 scale;     // expected local scale afterwards
};

TEST_F(TransformActionTest, TenKindsInstantAndTweened) {
  const glm::vec3 start{1, 2, 3}, none{0}, one{1};
  // ScaleBy is the one kind whose two modes end differently. From scale 1 with value 2, the
  // instant firing ends at 2, as a product would, and the tweened one at 3, as a sum would.
  const KindCase cases[] = {
      {Kind::MoveTo, true, {5, 0, 0}, {5, 0, 0}, none, one},
      {Kind::MoveTo, false, {5, 0, 0}, {5, 0, 0}, none, one},
      {Kind::MoveBy, true, {1, 0, -1}, {2, 2, 2}, none, one},
      {Kind::MoveBy, false, {1, 0, -1}, {2, 2, 2}, none, one},
      {Kind::RotateTo, true, {0, 90, 0}, start, {0, 90, 0}, one},
      {Kind::RotateTo, false, {0, 90, 0}, start, {0, 90, 0}, one},
      {Kind::RotateBy, true, {30, 0, 0}, start, {30, 0, 0}, one},
      {Kind::RotateBy, false, {30, 0, 0}, start, {30, 0, 0}, one},
      {Kind::ScaleTo, true, {2, 3, 4}, start, none, {2, 3, 4}},
      {Kind::ScaleTo, false, {2, 3, 4}, start, none, {2, 3, 4}},
      {Kind::ScaleBy, true, {2, 2, 2}, start, none, {2, 2, 2}},
      {Kind::ScaleBy, false, {2, 2, 2}, start, none, {3, 3, 3}},
      {Kind::MoveToTarget, true, none, {7, 8, 9}, none, one},
      {Kind::MoveToTarget, false, none, {7, 8, 9}, none, one},
      {Kind::LookAt, true, none, start, {0, 90, 0}, one},  // the target lies along +x
      {Kind::LookAt, false, none, start, {0, 90, 0}, one},
      {Kind::Punch, true, {0, 2, 0}, start, none, one},
      {Kind::Punch, false, {0, 2, 0}, start, none, one},
      {Kind::Shake, true, {1, 1, 1}, start, none, one},
      {Kind::Shake, false, {1, 1, 1}, start, none, one},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(TransformAction::KindName(c.kind)) + (c.instant ? " instant" : " tweened"));
    sounds.calls.clear();
    TransformAction& a = MakeMover(start);
    eng::Object& focus = engine->CreateObject("Focus");
    // For LookAt the focus is at (11, 2, 3), which is (10, 0, 0) from the start. Facing it is
    // therefore a pure 90 degree turn about y.
    focus.transform().SetPosition(c.kind == Kind::LookAt ? glm::vec3(11, 2, 3) : glm::vec3(7, 8, 9));
    a.actionType = c.kind;
    a.instant = c.instant;
    a.targetValue = c.value;
    a.targetObject = &focus;
    a.movementSound = "Slide";
    a.easeType = eng::Ease::InOutSine;
    engine->Step(0.125f);  // first frame: set-up
    eng::Transform& t = a.transform();
    Fire(a);
    // Punch and Shake run a tween even when instant is set, because their movement ends where it
    // began and would otherwise not show at all.
    const bool tweened = !c.instant || c.kind == Kind::Punch || c.kind == Kind::Shake;
    if (tweened) {
      EXPECT_EQ(tweens->CountId(a.tweenId()), 1);
      // Samples the pose part-way. Punch and Shake finish at the starting pose, so the final
      // checks alone would also pass if nothing had ever moved.
      Run(0.375f);
      // One test serves all kinds: a change in position, rotation or scale beyond its threshold is
      // enough.
      const bool moved = glm::distance(t.position(), start) > 1e-2f ||
                         eng::Angle(t.rotation(), glm::quat(1, 0, 0, 0)) > 1.f ||
                         glm::distance(t.localScale(), one) > 1e-2f;
      EXPECT_TRUE(moved) << "nothing moved on the way";
      Run(0.875f);
    }
    EXPECT_EQ(tweens->CountId(a.tweenId()), 0);
    ExpectNear(t.position(), c.position, 1e-3f);
    ExpectSameRotation(t.rotation(), eng::EulerToQuat(c.euler));
    ExpectNear(t.localScale(), c.scale);
    // The sound plays while a firing's tween runs, never for an instant firing.
    const std::vector<std::string> tweenSound{"Stop Slide", "Play Slide", "Stop Slide"};
    // The choice depends on c.instant and not on tweened, so an instant Punch or Shake is expected
    // to stay silent although it has a tween. The first stop comes from the firing itself, before
    // anything plays.
    EXPECT_EQ(sounds.calls, c.instant ? std::vector<std::string>{"Stop Slide"} : tweenSound);
    engine->DestroyImmediate(&a.object());
    engine->DestroyImmediate(&focus);
  }
}

// Pins down a difference between the modes. With useLocalSpace set, the instant move follows the
// turned axes, so (1, 0, 0) ends at world (0, 0, -1), while the tweened move still goes along
// world +x.
TEST_F(TransformActionTest, MoveByInLocalSpaceUnderATurnedParent) {
  eng::Object& parent = engine->CreateObject("Parent");
  parent.transform().SetEulerAngles({0, 90, 0});  // the parent's +x points along world -z
  for (bool instant : {true, false}) {
    SCOPED_TRACE(instant ? "instant" : "tweened");
    eng::Object& o = engine->CreateObject("Block", &parent.transform());
    auto& a = *o.AddComponent<TransformAction>();
    a.actionType = Kind::MoveBy;
    a.useLocalSpace = true;
    a.instant = instant;
    a.targetValue = {1, 0, 0};
    Fire(a);
    Run(1.25f);
    ExpectNear(o.transform().position(), instant ? glm::vec3(0, 0, -1) : glm::vec3(1, 0, 0));
    engine->DestroyImmediate(&o);
  }
}

// With the parent at x = 10, a world reading of (0, 0, 5) would give local (-10, 0, 5).
// MoveToTarget takes the focus's world position and uses those same numbers as local ones.
TEST_F(TransformActionTest, MoveToAndMoveToTargetInLocalSpace) {
  eng::Object& parent = engine->CreateObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  eng::Object& focus = engine->CreateObject("Focus");
  focus.transform().SetPosition({0, 0, 5});
  for (Kind kind : {Kind::MoveTo, Kind::MoveToTarget}) {
    eng::Object& o = engine->CreateObject("Block", &parent.transform());
    auto& a = *o.AddComponent<TransformAction>();
    a.actionType = kind;
    a.useLocalSpace = true;
    a.targetValue = {0, 0, 5};
    a.targetObject = &focus;
    Fire(a);
    Run(1.25f);
    ExpectNear(o.transform().localPosition(), {0, 0, 5});  // the world (0, 0, 5) read as local
    engine->DestroyImmediate(&o);
  }
}

// No targetObject is set here. The firing still counts as triggered, but it neither moves the
// block nor plays the sound.
TEST_F(TransformActionTest, WithoutTargetObjectMoveToTargetAndLookAtDoNothing) {
  for (Kind kind : {Kind::MoveToTarget, Kind::LookAt}) {
    TransformAction& a = MakeMover();
    a.actionType = kind;
    a.movementSound = "Slide";
    Fire(a);
    Run(1.25f);
    EXPECT_EQ(a.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a.transform().rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(a.IsTriggered());
    engine->DestroyImmediate(&a.object());
  }
  EXPECT_EQ(sounds.Count("Play Slide"), 0);
}

// A pass takes 1 s and covers 4 units, so the expected z follows from the time: 1.5 s into two
// Restart loops is half of the second pass, z = 2.
struct LoopCase {
  int loops;
  TweenLoopType type;
  float after;       // seconds after the firing
  float z;           // expected z
  bool running;      // the tween still runs
};

TEST_F(TransformActionTest, Loops) {
  // Loop counts 0 and 1 both give a single pass, and -1 repeats without end. Yoyo is at 4 after
  // odd seconds and back at 0 after even ones. Incremental starts its second pass where the first
  // ended, so two passes reach 8.
  const LoopCase cases[] = {
      {0, TweenLoopType::Restart, 1.25f, 4, false},
      {1, TweenLoopType::Restart, 1.25f, 4, false},
      {2, TweenLoopType::Restart, 1.5f, 2, true},   // second pass, half-way from the start
      {2, TweenLoopType::Restart, 2.25f, 4, false},
      {-1, TweenLoopType::Yoyo, 1, 4, true},
      {-1, TweenLoopType::Yoyo, 2, 0, true},
      {-1, TweenLoopType::Yoyo, 3, 4, true},
      {2, TweenLoopType::Incremental, 2.25f, 8, false},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << " loops, type " << static_cast<int>(c.type) << ", "
                                    << c.after << " s");
    TransformAction& a = MakeMover({0, 0, 0});
    a.targetValue = {0, 0, 4};
    a.easeType = eng::Ease::Linear;
    a.loops = c.loops;
    a.loopType = c.type;
    Fire(a);
    Run(c.after);
    EXPECT_NEAR(a.transform().position().z, c.z, 1e-3f);
    EXPECT_EQ(tweens->CountId(a.tweenId()) == 1, c.running);
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(TransformActionTest, FiringAgainCutsTheTweenShortAndRestartsTheSound) {
  TransformAction& a = MakeMover({0, 0, 0});
  a.targetValue = {0, 0, 4};
  a.easeType = eng::Ease::Linear;
  a.movementSound = "Slide";
  a.loops = -1;
  a.loopType = TweenLoopType::Yoyo;
  Fire(a);
  Run(0.5f);
  sounds.calls.clear();
  a.targetValue = {0, 0, 3};  // the next firing starts from where the first one stopped
  Fire(a);
  // Cutting the tween leaves the block where it was, at 0.5 * 4 = 2; it neither jumps to the old
  // goal nor returns to the start.
  EXPECT_NEAR(a.transform().position().z, 2, 1e-3f);
  // There are two stops because the tween that is cut short ends its sound and the new firing also
  // stops the sound before playing it.
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"Stop Slide", "Stop Slide", "Play Slide"}));
  Run(0.5f);
  // Half-way from 2 to 3 is 2.5. A tween that started from the origin again would be at 1.5.
  EXPECT_NEAR(a.transform().position().z, 2.5f, 1e-3f);
  EXPECT_EQ(tweens->CountId(a.tweenId()), 1);
}

TEST_F(TransformActionTest, ResetReturnsToTheSavedPose) {
  for (bool instant : {true, false}) {
    SCOPED_TRACE(instant ? "instant" : "tweened");
    TransformAction& a = MakeMover({1, 2, 3});
    // Set before the first frame so that the saved pose has a scale other than 1, which the reset
    // must bring back.
    a.transform().SetLocalScale({2, 2, 2});
    a.actionType = Kind::MoveBy;
    a.instant = instant;
    a.targetValue = {0, 5, 0};
    a.loops = 3;  // a tweened reset ignores loops
    a.movementSound = "Slide";
    engine->Step(0.125f);
    Fire(a);
    Run(3.25f);
    // The action itself only moves the block. Changing rotation and scale by hand shows that a
    // reset restores the whole saved pose, not just the part this kind alters.
    a.transform().SetEulerAngles({0, 45, 0});
    a.transform().SetLocalScale({1, 1, 1});
    sounds.calls.clear();
    a.OnTriggerReset();
    EXPECT_FALSE(a.IsTriggered());
    if (!instant) {
      EXPECT_EQ(sounds.calls, (std::vector<std::string>{"Stop Slide", "Play Slide"}));
      Run(0.5f);
      // Half-way back the block must still be clearly above its saved height of 2, which proves
      // that the reset is tweened and does not snap.
      EXPECT_GT(a.transform().position().y, 2.5f);
      Run(0.75f);
      EXPECT_EQ(sounds.calls.back(), "Stop Slide");
    }
    // In the instant case no frame has run since the reset, so the pose must have been restored
    // within the call.
    ExpectNear(a.transform().position(), {1, 2, 3});
    ExpectSameRotation(a.transform().rotation(), glm::quat(1, 0, 0, 0));
    ExpectNear(a.transform().localScale(), {2, 2, 2});
    EXPECT_EQ(tweens->CountId(a.tweenId()), 0);
    engine->DestroyImmediate(&a.object());
  }
}

TEST_F(TransformActionTest, WithoutCanResetAResetOnlyStopsTheTween) {
  TransformAction& a = MakeMover({0, 0, 0});
  a.targetValue = {0, 0, 4};
  a.easeType = eng::Ease::Linear;
  a.canReset = false;
  a.movementSound = "Slide";
  Fire(a);
  Run(0.5f);
  a.OnTriggerReset();
  Run(1);
  // The block stays at 0.5 * 4 = 2 for the whole second after the reset: the tween no longer
  // drives it on to 4, and nothing takes it back to 0.
  EXPECT_NEAR(a.transform().position().z, 2, 1e-3f);
  EXPECT_FALSE(a.IsTriggered());
  EXPECT_EQ(sounds.calls.back(), "Stop Slide");  // the sound ends with its tween
}

TEST_F(TransformActionTest, EachActionStopsOnlyItsOwnTweens) {
  eng::Object& block = engine->CreateObject("Block");
  auto& up = *block.AddComponent<TransformAction>();
  auto& side = *block.AddComponent<TransformAction>();
  up.actionType = side.actionType = Kind::MoveBy;
  up.targetValue = {0, 1, 0};
  side.targetValue = {1, 0, 0};
  up.easeType = side.easeType = eng::Ease::Linear;
  // This frame runs the set-up of both actions, so their ids exist before they are compared.
  engine->Step(0.125f);
  EXPECT_NE(up.tweenId(), side.tweenId());
  // The id ends in an underscore and the kind's name. The part before it must tell apart two
  // actions of the same kind on one object.
  EXPECT_EQ(up.tweenId().substr(up.tweenId().find('_')), "_MoveBy");
  Fire(up);
  Fire(side);
  Run(0.5f);
  Fire(up);  // cuts only its own tween short
  EXPECT_EQ(tweens->CountId(side.tweenId()), 1);
  // Long enough for the new upward tween's full second and for the remaining half second of the
  // sideways one.
  Run(1.25f);
  // Blendable moves add up: 0.5 + 1 up, 1 sideways.
  ExpectNear(block.transform().position(), {1, 1.5f, 0});
}

TEST_F(TransformActionTest, FiredBeforeItsFirstFrameSetsItselfUpFirst) {
  TransformAction& a = MakeMover({1, 2, 3});
  a.actionType = Kind::MoveTo;
  a.instant = true;
  a.targetValue = {0, 0, 0};
  Fire(a);  // no frame has run yet
  EXPECT_EQ(a.transform().position(), glm::vec3(0, 0, 0));
  EXPECT_EQ(a.originalPosition(), glm::vec3(1, 2, 3));
  EXPECT_FALSE(a.tweenId().empty());
  engine->Step(0.125f);  // the first frame does not save the pose again
  // If the first frame had saved the pose again, the reset would leave the block at the origin,
  // where the firing put it.
  a.OnTriggerReset();
  EXPECT_EQ(a.transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(TransformActionTest, DestroyedActionStopsItsTweenAndSound) {
  TransformAction& a = MakeMover({0, 0, 0});
  // The action moves another object, which outlives it, so the door's position can still be read
  // after the action is gone.
  eng::Object& door = engine->CreateObject("Door");
  a.targetTransform = &door;
  a.targetValue = {0, 0, 4};
  a.movementSound = "Slide";
  Fire(a);
  Run(0.5f);
  engine->Destroy(&a.object());
  engine->Step(0.125f);  // freed at the end of this frame
  // Read only after the frame that frees the action, since the tween may still move the door
  // during that frame.
  const float z = door.transform().position().z;
  Run(1);
  EXPECT_EQ(door.transform().position().z, z);
  EXPECT_EQ(sounds.calls.back(), "Stop Slide");
  EXPECT_EQ(tweens->activeCount(), 0);
}

TEST_F(TransformActionTest, StartTriggeredActionRunsAfterItsSetUp) {
  TransformAction& a = MakeMover({0, 0, 0});
  a.startTriggered = true;
  a.instant = true;
  a.targetValue = {0, 3, 0};
  engine->Step(0.125f);
  EXPECT_EQ(a.transform().position(), glm::vec3(0, 3, 0));
  // Had the firing come before the set-up, the saved position would be (0, 3, 0) and a reset could
  // not bring the block back.
  EXPECT_EQ(a.originalPosition(), glm::vec3(0, 0, 0));
}

}  // namespace
}  // namespace trigger_test
