/*
 * Plays tweens of position, rotation, scale and paths on real transforms and compares where they
 * stand at chosen times with values worked out by hand. Most tests advance the tween system
 * directly; whole engine frames are used where frame timing or deferred destruction matters.
 * Intermediate values are checked mainly on linear tweens, since their progress equals the elapsed
 * share of the duration. Objects belong to the engine, so a transform reference is good only until
 * its object is destroyed, while tween handles can still be asked afterwards.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/vecmath.h"
#include "tween_fixture.h"

using namespace eng;
using tween_test::TweenTest;

namespace {

// Supplies transforms in a known starting pose, without a parent, so world values can be compared
// directly.
class TransformTweenTest : public TweenTest {
 protected:
  // The angles are Euler degrees, with yaw in y.
  Transform& Make(glm::vec3 position = glm::vec3(0), glm::vec3 euler = glm::vec3(0)) {
    Transform& t = engine->CreateObject("Mover").transform();
    t.SetPosition(position);
    t.SetEulerAngles(euler);
    return t;
  }
};

// Compares axis by axis. A tolerance of 0 asks for exact equality, used where a tween must land on
// its end or return to its start without drift.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The walk through the gate after a win: to the gate's line at the start height while turning
// straight ahead, on through the gate, the doors closing behind, a short hold, then done.
TEST_F(TransformTweenTest, WinWalkLandsOnItsMarksAndCompletesAtOnePointOneSeconds) {
  // Start height and the z of the gate's line.
  const float y0 = 0.5f, gz = 20.f;
  // Off the marks on every axis and turned away, so each component has to be brought in by the
  // tweens.
  Transform& player = Make({1.3f, 2.f, 18.f}, {10.f, 200.f, 5.f});
  int doorsClosed = 0, completions = 0;
  Sequence walk = tweens->MakeSequence();
  walk.Append(tweens->Move(player, {0, y0, gz}, 0.3f).SetEase(Ease::Linear));
  // Joined, so the turn shares the first 0.3 s with the move and adds nothing to the length: 0.3 +
  // 0.5 + 0.3 = 1.1.
  walk.Join(tweens->Rotate(player, glm::vec3(0), 0.3f, RotateMode::Shortest).SetEase(Ease::OutQuad));
  walk.Append(tweens->Move(player, {0, y0, gz + 3}, 0.5f).SetEase(Ease::Linear));
  // Sits at 0.8 s, the end of the second move. The interval after it delays only the completion.
  walk.AppendCallback([&] { ++doorsClosed; });
  walk.AppendInterval(0.3f);
  walk.OnComplete([&] { ++completions; });
  EXPECT_FLOAT_EQ(walk.duration(), 1.1f);

  // The walk takes 22 frames of this length, split below so that checks fall just before and at
  // each event.
  const float dt = 0.05f;
  Frames(6, dt);  // 0.3 s
  ExpectNear(player.position(), {0, y0, gz});
  EXPECT_LT(Angle(player.rotation(), glm::quat(1, 0, 0, 0)), 0.01f);
  // The second move has run 0.45 of its 0.5 s, nine tenths of 3 units, hence 2.7.
  Frames(9, dt);  // 0.75 s
  EXPECT_EQ(doorsClosed, 0);
  ExpectNear(player.position(), {0, y0, gz + 2.7f});
  Frames(1, dt);  // 0.8 s
  ExpectNear(player.position(), {0, y0, gz + 3});
  EXPECT_EQ(doorsClosed, 1);
  Frames(5, dt);  // 1.05 s
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(walk.IsActive());
  Frames(1, dt);  // 1.1 s
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(doorsClosed, 1);
  EXPECT_FALSE(walk.IsActive());
  ExpectNear(player.position(), {0, y0, gz + 3});
}

// Move aims at a world position whatever the parent does, while MoveLocal aims in the parent's
// space. Under a parent at x = 10 turned by 90 degrees, local (0, 0, 5) lies at world (15, 0, 0).
TEST_F(TransformTweenTest, WorldAndLocalMovesUnderATurnedParent) {
  Transform& parent = Make({10, 0, 0}, {0, 90, 0});
  Transform& a = engine->CreateObject("A", &parent).transform();
  Transform& b = engine->CreateObject("B", &parent).transform();
  tweens->Move(a, {10, 0, 5}, 1.f);
  tweens->MoveLocal(b, {0, 0, 5}, 1.f);
  Step(1.f);
  ExpectNear(a.position(), {10, 0, 5});
  ExpectNear(b.localPosition(), {0, 0, 5});
  ExpectNear(b.position(), {15, 0, 0});  // the parent's forward is world +x
}

// A yaw turn about a single axis, so the way it took can be told from the yaw half way.
struct EulerCase {
  const char* name;
  float fromYaw, toYaw;
  RotateMode mode;
  // Shortest from 350 to 10 is +20, half way 360, read as 0. Unwrapped it is -340, half way 180.
  // From 10 to 300 the short way is -70, half way -25, read as 335.
  float yawAtHalf;  // the tween's yaw half way, read back in [0, 360)
};

TEST_F(TransformTweenTest, EulerRotationTakesTheShortOrTheUnwrappedWay) {
  const EulerCase cases[] = {
      {"shortest across zero", 350, 10, RotateMode::Shortest, 0},
      {"unwrapped the long way", 350, 10, RotateMode::Unwrapped, 180},
      {"unwrapped twice round", 0, 720, RotateMode::Unwrapped, 0},
      {"shortest the other way", 10, 300, RotateMode::Shortest, 335},
  };
  for (const EulerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = Make({0, 0, 0}, {0, c.fromYaw, 0});
    // The largest change between two updates shows a jump or a flip that the checks at the half
    // and the end would miss. The fastest case turns 720 degrees in 100 steps, 7.2 a step, well
    // under the limit of 15.
    float maxYawStep = 0, lastYaw = c.fromYaw;
    // The handler refers to locals of this loop pass; the two runs of 50 steps below give the
    // tween its full second before they go away.
    tweens->Rotate(t, {0, c.toYaw, 0}, 1.f, c.mode).SetEase(Ease::Linear).OnUpdate([&] {
      maxYawStep = std::max(maxYawStep, std::fabs(DeltaAngle(lastYaw, t.eulerAngles().y)));
      lastYaw = t.eulerAngles().y;
    });
    for (int i = 0; i < 50; ++i) Step(0.01f);
    // DeltaAngle instead of a subtraction, because a yaw near 0 may read back as 359.99.
    EXPECT_NEAR(DeltaAngle(t.eulerAngles().y, c.yawAtHalf), 0.f, 0.05f);
    for (int i = 0; i < 50; ++i) Step(0.01f);
    EXPECT_NEAR(DeltaAngle(t.eulerAngles().y, c.toYaw), 0.f, 0.05f);
    EXPECT_LT(maxYawStep, 15.f) << "turns smoothly";
  }
}

TEST_F(TransformTweenTest, RotationToAQuaternionAndLookAtEndFacingTheirTargets) {
  Transform& t = Make({0, 0, 0}, {0, 0, 0});
  const glm::quat target = EulerToQuat({30, 60, 0});
  tweens->Rotate(t, target, 1.f);
  Transform& looker = Make({1, 0, 1});
  tweens->LookAt(looker, {1, 0, 11}, 1.f);
  Transform& up = Make({0, 0, 0}, {0, 45, 0});
  tweens->LookAt(up, {0, 0, 0}, 1.f);  // standing on the point: stays as it is
  Step(0.5f);
  // Still well away at half time, so the tween turns gradually and does not snap to the target.
  EXPECT_GT(Angle(t.rotation(), target), 1.f);
  Step(0.5f);
  EXPECT_LT(Angle(t.rotation(), target), 1e-3f);
  ExpectNear(looker.forward(), {0, 0, 1});
  EXPECT_LT(Angle(up.rotation(), EulerToQuat({0, 45, 0})), 1e-3f);
}

// Axis 0 is x: half way from 2 to 0.1 is 1.05, and y and z keep their 3 and 4. Scale with a single
// number sets the three axes alike.
TEST_F(TransformTweenTest, ScaleAndOneAxisOfScale) {
  Transform& t = Make();
  t.SetLocalScale({2, 3, 4});
  tweens->ScaleAxis(t, 0, 0.1f, 1.f).SetEase(Ease::Linear);
  Step(0.5f);
  ExpectNear(t.localScale(), {1.05f, 3, 4});
  Step(0.5f);
  ExpectNear(t.localScale(), {0.1f, 3, 4});
  tweens->Scale(t, 1.f, 1.f);
  Step(1.f);
  ExpectNear(t.localScale(), {1, 1, 1});
}

// The By tweens add their change to the transform instead of writing an absolute value, so several
// can run on one property. At 0.5 s x has gained half of 2 and y the whole of 4, giving (2, 5, 1).
TEST_F(TransformTweenTest, BlendableTweensAddUp) {
  Transform& t = Make({1, 1, 1});
  tweens->MoveBy(t, {2, 0, 0}, 1.f).SetEase(Ease::Linear);
  tweens->MoveBy(t, {0, 4, 0}, 0.5f).SetEase(Ease::OutQuad);
  Step(0.5f);
  ExpectNear(t.position(), {2, 5, 1});
  Step(0.5f);
  ExpectNear(t.position(), {3, 5, 1});

  Transform& s = Make();
  tweens->ScaleBy(s, {2, 2, 2}, 1.f);  // adds: from 1 to 3
  Step(1.f);
  ExpectNear(s.localScale(), {3, 3, 3});

  // Two quarter turns about the same axis add up to 180 degrees, which turns forward from +z to
  // -z. Their eases differ but both are at their end here.
  Transform& r = Make();
  tweens->RotateBy(r, {0, 90, 0}, 1.f);
  tweens->RotateBy(r, {0, 90, 0}, 1.f).SetEase(Ease::InQuad);
  Step(1.f);
  ExpectNear(r.forward(), {0, 0, -1});
}

TEST_F(TransformTweenTest, PunchSwingsAroundTheStartAndReturnsToIt) {
  Transform& t = Make({0, 1, 0});
  Transform& stiff = Make({0, 1, 0});
  tweens->PunchPosition(t, {0, 2, 0}, 1.f, 5, 1.f);
  tweens->PunchPosition(stiff, {0, 2, 0}, 1.f, 5, 0.f);
  float high = 1, low = 1, stiffLow = 1;
  // Only 99 of the 100 steps, so the extremes are gathered while the punch is running; the last
  // step below must restore the start exactly.
  for (int i = 0; i < 99; ++i) {
    Step(0.01f);
    high = std::max(high, t.position().y);
    low = std::min(low, t.position().y);
    stiffLow = std::min(stiffLow, stiff.position().y);
    EXPECT_EQ(t.position().x, 0.f);
  }
  // From y = 1 a punch of 2 may reach 3 at most, and the first swing has to come close to that.
  EXPECT_GT(high, 2.5f);
  EXPECT_LE(high, 3.f);
  EXPECT_LT(low, 0.f);
  EXPECT_GE(stiffLow, 1.f) << "without elasticity it never swings past the start";
  Step(0.01f);
  ExpectNear(t.position(), {0, 1, 0}, 0);
  ExpectNear(stiff.position(), {0, 1, 0}, 0);
}

// Strength is a limit per axis: 1 on x, 0.5 on y, and 0 on z, which must not move at all.
TEST_F(TransformTweenTest, ShakeStaysWithinItsStrengthAndEndsWhereItBegan) {
  Transform& t = Make({5, 0, 0});
  Transform& r = Make({0, 0, 0}, {0, 30, 0});
  tweens->ShakePosition(t, {1, 0.5f, 0}, 1.f, ShakeOptions{20, 90, true});
  tweens->ShakeRotation(r, 10.f, 1.f);
  float moved = 0;
  for (int i = 0; i < 99; ++i) {
    Step(0.01f);
    const glm::vec3 off = t.position() - glm::vec3(5, 0, 0);
    EXPECT_LE(std::fabs(off.x), 1.f + 1e-5f);
    EXPECT_LE(std::fabs(off.y), 0.5f + 1e-5f);
    EXPECT_EQ(off.z, 0.f);
    moved = std::max(moved, glm::length(off));
    EXPECT_LT(Angle(r.rotation(), EulerToQuat({0, 30, 0})), 18.f);
  }
  // The limits above would also hold for a shake that did nothing.
  EXPECT_GT(moved, 0.3f);
  Step(0.01f);
  ExpectNear(t.position(), {5, 0, 0}, 0);
  EXPECT_LT(Angle(r.rotation(), EulerToQuat({0, 30, 0})), 1e-3f);
}

// The path starts at the transform's own position, so its legs are 1 and 3 units long, 4 together.
// At 0.125 s it has covered 0.5; at 0.625 s it has covered 2.5, which is the first leg and 1.5 of
// the second.
TEST_F(TransformTweenTest, LinearPathRunsAtAnEvenSpeedAndFacesAlongIt) {
  Transform& t = Make({0, 0, 0});
  PathOptions o;
  o.lookAhead = 0.01f;
  tweens->Path(t, {glm::vec3(1, 0, 0), glm::vec3(1, 0, 3)}, 1.f, o).SetEase(Ease::Linear);
  Step(0.125f);
  ExpectNear(t.position(), {0.5f, 0, 0});
  ExpectNear(t.forward(), {1, 0, 0});
  Step(0.5f);
  ExpectNear(t.position(), {1, 0, 1.5f});
  ExpectNear(t.forward(), {0, 0, 1});
  // At the end no path is left to look along, and the facing of the last leg must remain.
  Step(0.375f);
  ExpectNear(t.position(), {1, 0, 3});
  ExpectNear(t.forward(), {0, 0, 1});
}

TEST_F(TransformTweenTest, CurvedPathPassesThroughItsWaypoints) {
  Transform& t = Make({0, 0, 0});
  const std::vector<glm::vec3> points = {{2, 0, 2}, {4, 0, 0}, {6, 0, 2}};
  tweens->Path(t, points, 1.f, PathOptions{PathType::CatmullRom, 10, 0, kWorldUp})
      .SetEase(Ease::Linear);
  // Starts huge so that the first sample replaces it.
  std::vector<float> nearest(points.size(), 1e9f);
  // The steps are fine because the curve is only sampled: it is roughly 9 units long, so samples
  // lie about 0.01 apart and one falls within the 0.02 allowed around each waypoint.
  for (int i = 0; i < 1000; ++i) {
    Step(0.001f);
    for (size_t k = 0; k < points.size(); ++k)
      nearest[k] = std::min(nearest[k], glm::length(t.position() - points[k]));
    // The waypoints lie between z = 0 and 2; a smooth curve may bulge a little past them, but not
    // far.
    EXPECT_GT(t.position().z, -0.5f);
  }
  for (size_t k = 0; k < points.size(); ++k) EXPECT_LT(nearest[k], 0.02f) << k;
  ExpectNear(t.position(), points.back(), 0);
  EXPECT_EQ(t.rotation(), glm::quat(1, 0, 0, 0)) << "no look-ahead: rotation left alone";
}

// A quarter into the second pass the restarted path is at 0.25 * 4 = 1, and the one travelling
// back is at 0.75 * 4 = 3.
TEST_F(TransformTweenTest, LoopingPathsRestartFromTheStartOrTravelBack) {
  Transform& lap = Make({0, 0, 0});
  Transform& pong = Make({0, 0, 0});
  tweens->Path(lap, {glm::vec3(4, 0, 0)}, 1.f).SetEase(Ease::Linear).SetLoops(-1);
  tweens->Path(pong, {glm::vec3(4, 0, 0)}, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  Step(1.25f);
  ExpectNear(lap.position(), {1, 0, 0});
  ExpectNear(pong.position(), {3, 0, 0});
}

// Destroying the parent takes the child with it, so tweens of both must stop. The sequence loses
// both children yet keeps its length of 0.5 + 0.5 s and ends on time.
TEST_F(TransformTweenTest, DestroyedTransformsStopTheirTweensSafely) {
  Transform& t = Make();
  Transform& child = engine->CreateObject("Child", &t).transform();
  Tween move = tweens->Move(child, {1, 2, 3}, 1.f);
  Tween path = tweens->Path(t, {glm::vec3(1, 0, 0), glm::vec3(2, 0, 0)}, 1.f);
  Sequence seq = tweens->MakeSequence();
  seq.Append(tweens->ShakePosition(child, 1.f, 0.5f)).Append(tweens->MoveBy(t, {1, 0, 0}, 0.5f));
  Step(0.25f);
  engine->Destroy(&t.object());
  // Destroy takes effect with the frame, unlike DestroyImmediate. From here only the handles are
  // used, not the transforms.
  Frames(1);
  Step(0.5f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(path.IsActive());
  EXPECT_TRUE(seq.IsActive());
  Step(0.5f);
  EXPECT_FALSE(seq.IsActive());
}

// The target is the object, so tweens of different properties of its transform go together: scale
// and move make 2.
TEST_F(TransformTweenTest, KillByTargetStopsTheTweensOfThatObjectOnly) {
  Transform& door = Make();
  Transform& other = Make();
  tweens->ScaleAxis(door, 0, 0.1f, 1.f);
  tweens->Move(door, {1, 0, 0}, 1.f);
  Tween keep = tweens->Move(other, {1, 0, 0}, 1.f);
  Step(0.5f);
  // A copy, taken before the kill, to show that the door stays where it was stopped.
  const glm::vec3 scale = door.localScale();
  EXPECT_EQ(tweens->KillTarget(door.object()), 2);
  EXPECT_EQ(tweens->CountTarget(door.object()), 0);
  Step(0.5f);
  EXPECT_EQ(door.localScale(), scale);
  EXPECT_FALSE(keep.IsActive());
  ExpectNear(other.position(), {1, 0, 0});
}

}  // namespace
