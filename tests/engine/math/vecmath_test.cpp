/*
 * Checks rotations and vector helpers against one convention: angles in degrees, +x right, +y up,
 * +z forward. Comparisons go through the angle between rotations, wrapped angle differences or a
 * tolerance, because one rotation has two quaternions and many Euler triples. Functions are often
 * checked against each other, so a sign error in AngleAxis or Forward shows up in several tests at
 * once.
 */
#include "engine/math/vecmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/math/random.h"

namespace eng {
namespace {

// The tolerance is absolute and applies to each component, so the default suits vectors of about
// unit length.
void ExpectVec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same rotation (q and -q are one rotation).
void ExpectSameRotation(const glm::quat& a, const glm::quat& b, float degrees = 1e-3f) {
  EXPECT_LE(Angle(a, b), degrees) << "(" << a.w << " " << a.x << " " << a.y << " " << a.z << ") vs (" << b.w
                                  << " " << b.x << " " << b.y << " " << b.z << ")";
}

// Compares through DeltaAngle, so -10 matches 350 and a value just under 360 matches 0.
void ExpectAngles(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(DeltaAngle(actual.x, expected.x), 0.0f, tolerance) << actual.x << " vs " << expected.x;
  EXPECT_NEAR(DeltaAngle(actual.y, expected.y), 0.0f, tolerance) << actual.y << " vs " << expected.y;
  EXPECT_NEAR(DeltaAngle(actual.z, expected.z), 0.0f, tolerance) << actual.z << " vs " << expected.z;
}

TEST(Euler, SingleAxesFollowTheWorldConvention) {
  ExpectVec(Forward(EulerToQuat({0, 90, 0})), kWorldRight);  // yaw +90: a right turn
  ExpectVec(Forward(EulerToQuat({90, 0, 0})), -kWorldUp);    // pitch +90: nose down
  ExpectVec(Right(EulerToQuat({0, 0, 90})), kWorldUp);       // roll +90: right side up
  ExpectVec(Forward(EulerToQuat({0, 0, 0})), kWorldForward);
}

TEST(Euler, AppliesZThenXThenY) {
  // Z first turns up into -x, then Y turns -x into forward. Any other order ends elsewhere.
  ExpectVec(Up(EulerToQuat({0, 90, 90})), kWorldForward);
  // X first points forward down; Y then leaves that unchanged.
  ExpectVec(Forward(EulerToQuat({90, 90, 0})), -kWorldUp);
  // Composition of the three single-axis rotations.
  const glm::vec3 e(30, 50, 70);
  // The product acts on a vector from right to left: the z rotation comes first, the y rotation
  // last.
  ExpectSameRotation(EulerToQuat(e),
                     AngleAxis(e.y, kWorldUp) * AngleAxis(e.x, kWorldRight) * AngleAxis(e.z, kWorldForward));
}

TEST(Euler, RoundTripsAndWrapsInto0To360) {
  Random r(99);
  for (int i = 0; i < 2000; ++i) {
    // Pitch stays inside +-89 because past +-90 the same rotation comes back as a different
    // triple, and at +-90 yaw and roll cannot be told apart. Yaw and roll span two turns each way
    // to exercise the wrapping.
    const glm::vec3 e(r.Range(-89.0f, 89.0f), r.Range(-720.0f, 720.0f), r.Range(-720.0f, 720.0f));
    const glm::vec3 back = QuatToEuler(EulerToQuat(e));
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(back[k], 0.0f);
      // The range is half open: a full turn has to come back as 0, not 360.
      ASSERT_LT(back[k], 360.0f);
    }
    ExpectAngles(back, e, 2e-3f);
    // And from an arbitrary rotation back to itself.
    const glm::quat q = glm::normalize(
        glm::quat(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)));
    // A random rotation may lie close to straight up or down, where the angles are poorly
    // determined, so the rotations are compared instead.
    ExpectSameRotation(EulerToQuat(QuatToEuler(q)), q, 2e-3f);
  }
  ExpectAngles(QuatToEuler(EulerToQuat({-10, -20, -30})), {350, 340, 330});
  const glm::vec3 zero = QuatToEuler(glm::quat(1, 0, 0, 0));
  EXPECT_EQ(zero, glm::vec3(0.0f));
  // A quaternion of zeros describes no rotation; it gives zero angles instead of NaN.
  EXPECT_EQ(QuatToEuler(glm::quat(0, 0, 0, 0)), glm::vec3(0.0f));
}

TEST(Euler, StraightUpOrDownPutsTheTurnIntoYaw) {
  for (float pitch : {90.0f, -90.0f}) {
    // With the nose straight down, a roll is a turn about -y, so pitch 90 leaves a yaw of 30 - 40
    // = -10. Straight up the two add: 30 + 40 = 70.
    const glm::quat q = EulerToQuat({pitch, 30, 40});
    const glm::vec3 e = QuatToEuler(q);
    EXPECT_NEAR(DeltaAngle(e.x, pitch), 0.0f, 1e-2f);
    EXPECT_EQ(e.z, 0.0f);
    ExpectSameRotation(EulerToQuat(e), q, 1e-2f);
  }
}

TEST(LookRotation, PointsForwardAndKeepsUpUp) {
  // The inputs are not unit length, and their length must not matter. The last one still points 45
  // degrees upward, although its squared length is zero in float, so it must not be taken for a
  // zero vector.
  const glm::vec3 forwards[] = {{1, 0, 0},   {0, 0, -1},     {3, 4, 0},
                                {-1, -2, 5}, {0.001f, 0, 0}, {0, 1e-30f, 1e-30f}};
  for (glm::vec3 f : forwards) {
    const glm::quat q = LookRotation(f);
    const glm::vec3 unit(glm::normalize(glm::dvec3(f)));  // double: the tiny input underflows in float
    ExpectVec(Forward(q), unit);
    // Up stays in the plane of world up and forward, on the upper side, and the basis is ours
    // (right = up x forward).
    EXPECT_NEAR(glm::dot(Up(q), glm::cross(kWorldUp, unit)), 0.0f, 1e-5f);
    EXPECT_GT(Up(q).y, 0.0f);
    ExpectVec(Right(q), glm::cross(Up(q), Forward(q)));
  }
  ExpectSameRotation(LookRotation({1, 0, 0}), EulerToQuat({0, 90, 0}));
  ExpectSameRotation(LookRotation({0, 0, -1}), EulerToQuat({0, 180, 0}));
  ExpectSameRotation(LookRotation({0, -1, 1}), EulerToQuat({45, 0, 0}));
  // A custom up: forward along +z with up along +x is a roll of -90.
  ExpectVec(Up(LookRotation({0, 0, 1}, {1, 0, 0})), kWorldRight);
}

TEST(LookRotation, DegenerateInputs) {
  ExpectSameRotation(LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));
  // One NaN component gives the identity, so it cannot spread into the rotation.
  ExpectSameRotation(LookRotation({NAN, 0, 1}), glm::quat(1, 0, 0, 0));
  // Forward parallel to up: still faces forward, via the shortest turn from +z.
  const glm::quat up = LookRotation({0, 5, 0});
  ExpectVec(Forward(up), kWorldUp);
  // The shortest turn from +z to +y tips the old up direction over to -z.
  ExpectVec(Up(up), -kWorldForward);
  const glm::quat down = LookRotation({0, -1, 0});
  ExpectVec(Forward(down), -kWorldUp);
  ExpectVec(Up(down), kWorldForward);
  ExpectVec(Forward(LookRotation({1, 2, 3}, {0, 0, 0})), glm::normalize(glm::vec3(1, 2, 3)));
  // Forward opposite to up leaves the roll open, so only the facing is checked.
  ExpectVec(Forward(LookRotation({0, 0, -1}, {0, 0, 1})), -kWorldForward);
}

TEST(Rotations, FromToRotation) {
  ExpectVec(FromToRotation({1, 0, 0}, {0, 1, 0}) * glm::vec3(1, 0, 0), {0, 1, 0});
  // Opposite vectors have a zero cross product and so give no axis. For +z to -z the y axis is
  // expected, which keeps up unchanged.
  ExpectVec(FromToRotation({0, 0, 1}, {0, 0, -1}) * kWorldUp, kWorldUp);  // half turn about y
  // The y axis would leave this vector where it is, so a fixed fallback axis is not enough.
  ExpectVec(FromToRotation({0, 1, 0}, {0, -1, 0}) * glm::vec3(0, 1, 0), {0, -1, 0});
  ExpectSameRotation(FromToRotation({0, 0, 0}, {1, 0, 0}), glm::quat(1, 0, 0, 0));
}

TEST(Rotations, SlerpRotateTowardsAndAngle) {
  const glm::quat id(1, 0, 0, 0);
  const glm::quat y90 = AngleAxis(90, kWorldUp);
  ExpectSameRotation(Slerp(id, y90, 0.5f), AngleAxis(45, kWorldUp));
  // Slerp clamps t to 0..1, while SlerpUnclamped below carries on past the end: t = 2 turns 90
  // degrees into 180.
  ExpectSameRotation(Slerp(id, y90, 2.0f), y90);
  ExpectSameRotation(Slerp(id, y90, -1.0f), id);
  ExpectSameRotation(SlerpUnclamped(id, y90, 2.0f), AngleAxis(180, kWorldUp));
  // The shorter way round, whatever the sign of the quaternion.
  ExpectSameRotation(Slerp(id, -y90, 0.5f), AngleAxis(45, kWorldUp));
  // 270 degrees is -90 the short way, so half of it is -45.
  ExpectSameRotation(Slerp(id, AngleAxis(270, kWorldUp), 0.5f), AngleAxis(-45, kWorldUp));
  EXPECT_NEAR(glm::length(Slerp(id, y90, 0.3f)), 1.0f, 1e-6f);

  ExpectSameRotation(RotateTowards(id, y90, 30), AngleAxis(30, kWorldUp));
  // A step larger than the remaining 90 degrees returns the target exactly, so callers can test
  // for arrival with ==.
  EXPECT_EQ(RotateTowards(id, y90, 100), y90);
  EXPECT_EQ(RotateTowards(id, y90, 0), id);
  // A negative step does not turn away from the target.
  EXPECT_EQ(RotateTowards(id, y90, -5), id);

  EXPECT_NEAR(Angle(id, y90), 90.0f, 1e-4f);
  EXPECT_NEAR(Angle(y90, -y90), 0.0f, 1e-4f);
  EXPECT_NEAR(Angle(id, AngleAxis(270, kWorldUp)), 90.0f, 1e-4f);
  EXPECT_NEAR(Angle(id, AngleAxis(180, kWorldRight)), 180.0f, 1e-4f);
  // The cosine of so small an angle rounds to 1 in float, so an acos of the dot product would give
  // 0 here.
  EXPECT_NEAR(Angle(id, AngleAxis(0.001f, kWorldRight)), 0.001f, 1e-6f);
}

TEST(Vectors, AnglesBetweenDirections) {
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-5f);
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {2, 0, 0}), 0.0f, 1e-5f);
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-5f);
  // The angle is 1e-4 radians, and its cosine also rounds to 1 in float.
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {1, 1e-4f, 0}), 0.0057295779f, 1e-6f);
  EXPECT_EQ(AngleBetween({0, 0, 0}, {1, 0, 0}), 0.0f);
  EXPECT_NEAR(SignedAngle(kWorldForward, kWorldRight, kWorldUp), 90.0f, 1e-5f);
  EXPECT_NEAR(SignedAngle(kWorldRight, kWorldForward, kWorldUp), -90.0f, 1e-5f);
  // Turning the axis round flips the sign.
  EXPECT_NEAR(SignedAngle(kWorldForward, kWorldRight, -kWorldUp), -90.0f, 1e-5f);
  // The sign agrees with AngleAxis.
  ExpectVec(AngleAxis(SignedAngle(kWorldForward, {1, 0, 1}, kWorldUp), kWorldUp) * kWorldForward,
            glm::normalize(glm::vec3(1, 0, 1)));
}

TEST(Vectors, MoveTowardsAndSmoothDamp) {
  ExpectVec(MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  // The offset (3, 4, 0) has length 5, so the step just reaches the target and must land on it
  // exactly.
  EXPECT_EQ(MoveTowards({1, 2, 3}, {4, 6, 3}, 5), glm::vec3(4, 6, 3));
  EXPECT_EQ(MoveTowards({1, 2, 3}, {4, 6, 3}, 100), glm::vec3(4, 6, 3));
  // Zero distance with a zero step must not divide by zero.
  EXPECT_EQ(MoveTowards({1, 2, 3}, {1, 2, 3}, 0), glm::vec3(1, 2, 3));

  glm::vec3 x(0), velocity(0);
  const glm::vec3 target(10, -5, 2);
  for (int i = 0; i < 600; ++i) {
    // SmoothDamp keeps its state in velocity, so the same variable has to be passed on every call.
    x = SmoothDamp(x, target, velocity, 0.3f, 1.0f / 60.0f);
    // This product starts at 100 + 25 + 4 = 129 and falls towards 0. A larger value means moving
    // away, a negative one overshooting.
    ASSERT_LE(glm::dot(target - x, target), glm::dot(target, target) + 1e-3f);
    ASSERT_GE(glm::dot(target - x, target), -1e-4f);  // never past the target
  }
  ExpectVec(x, target, 1e-3f);
  x = glm::vec3(0);
  // A leftover velocity from the first run would carry over into this one.
  velocity = glm::vec3(0);
  // 100 steps of 0.01 s at a top speed of 2 cover at most 2 units; more than 1 shows that the
  // limit does not choke the motion.
  for (int i = 0; i < 100; ++i) x = SmoothDamp(x, {100, 100, 0}, velocity, 0.5f, 0.01f, 2.0f);
  EXPECT_LE(glm::length(x), 2.0f);
  EXPECT_GT(glm::length(x), 1.0f);
}

}  // namespace
}  // namespace eng
