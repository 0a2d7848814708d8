/*
 * Pins down scalar helpers: rounding, clamping, interpolation, wrapping, angles, smooth approach
 * to a target and near-equality. Tables set inputs beside expected results, with ties, infinities,
 * NaN and degenerate ranges next to ordinary values. Many checks ask for exact equality, so merely
 * reordering float operations in a helper can fail them. SmoothDamp carries state: the caller
 * keeps the velocity and passes it back on the next call.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace eng {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(Mathf, RoundToIntRoundsHalfToEvenAndNeverOverflows) {
  // Ties go to even. 0.49999997 must not become 1, as adding 0.5 and flooring would make it in
  // float. 8388609 is 2^23 + 1, where floats have no fractions left. 2147483520 is the largest
  // float that fits in an int; beyond it the result sticks at INT_MAX, and NaN gives 0.
  const struct {
    float in;
    int out;
  } cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {3.5f, 4},
      {-0.5f, 0},
      {-1.5f, -2},
      {-2.5f, -2},
      {0.49999997f, 0},
      {0.50000006f, 1},
      {-0.49999997f, 0},
      {3.7f, 4},
      {-3.7f, -4},
      {8388609.0f, 8388609},
      {2147483520.0f, 2147483520},
      {-2147483648.0f, INT_MIN},
      {2147483648.0f, INT_MAX},
      {1e20f, INT_MAX},
      {-1e20f, INT_MIN},
      {kInf, INT_MAX},
      {-kInf, INT_MIN},
      {kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(Mathf, RoundHalfEvenKeepsSignsAndSpecialValues) {
  EXPECT_EQ(RoundHalfEven(2.5f), 2.0f);
  EXPECT_EQ(RoundHalfEven(-3.5f), -4.0f);
  // -0 equals 0 under ==, so the sign bit is needed to show that the sign survived.
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5f)));
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.2f)));
  EXPECT_FALSE(std::signbit(RoundHalfEven(0.5f)));
  EXPECT_EQ(RoundHalfEven(1e30f), 1e30f);
  EXPECT_TRUE(std::isnan(RoundHalfEven(kNaN)));
  EXPECT_EQ(RoundHalfEven(-kInf), -kInf);
}

TEST(Mathf, ClampLerpInverseLerp) {
  EXPECT_EQ(Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Clamp(7, 1, 3), 3);
  EXPECT_EQ(Clamp(2.0f, 3.0f, 1.0f), 3.0f);  // reversed range: below min gives min
  EXPECT_EQ(Clamp01(1.5f), 1.0f);
  EXPECT_EQ(Lerp(10.0f, 20.0f, 0.25f), 12.5f);
  EXPECT_EQ(Lerp(10.0f, 20.0f, 2.0f), 20.0f);
  EXPECT_EQ(Lerp(10.0f, 20.0f, -1.0f), 10.0f);
  EXPECT_EQ(LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
  EXPECT_EQ(InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
  EXPECT_EQ(InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
  EXPECT_EQ(InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
  EXPECT_EQ(InverseLerp(5.0f, 5.0f, 7.0f), 0.0f);
}

TEST(Mathf, RepeatAndPingPong) {
  // Repeat wraps and PingPong reflects: with length 5, 5.5 wraps to 0.5, or on the way back
  // becomes 10 - 5.5 = 4.5. A length not above 0 or a non-finite argument gives 0.
  const struct {
    float t, length, repeat, pingPong;
  } cases[] = {
      {5.5f, 5.0f, 0.5f, 4.5f},  {-1.0f, 5.0f, 4.0f, 1.0f}, {-5.0f, 5.0f, 0.0f, 5.0f},
      {10.0f, 5.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 1.0f, 1.0f},  {4.0f, 2.0f, 0.0f, 0.0f},
      {2.0f, 2.0f, 0.0f, 2.0f},  {1.0f, 0.0f, 0.0f, 0.0f},  {1.0f, -2.0f, 0.0f, 0.0f},
      {kInf, 5.0f, 0.0f, 0.0f},  {kNaN, 5.0f, 0.0f, 0.0f},  {1.0f, kNaN, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Repeat(c.t, c.length), c.repeat) << c.t << " " << c.length;
    EXPECT_EQ(PingPong(c.t, c.length), c.pingPong) << c.t << " " << c.length;
  }
  // -1e-8 + 360 rounds to 360 in float, which lies outside the half-open range the result must
  // keep.
  const float tiny = Repeat(-1e-8f, 360.0f);
  EXPECT_GE(tiny, 0.0f);
  EXPECT_LT(tiny, 360.0f);
}

TEST(Mathf, Angles) {
  // Differences lie above -180 and up to and including 180: 190 becomes -170, and -180 becomes
  // 180.
  const struct {
    float current, target, delta;
  } cases[] = {
      {0.0f, 190.0f, -170.0f}, {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f}, {0.0f, 180.0f, 180.0f},
      {0.0f, -180.0f, 180.0f}, {0.0f, 540.0f, 180.0f}, {720.0f, 0.0f, 0.0f},    {-90.0f, 90.0f, 180.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeltaAngle(c.current, c.target), c.delta) << c.current << " " << c.target;
  // The result goes the short way and is not wrapped: 350 + 20 * 0.5 = 360. Below, the fraction 3
  // is clamped to 1 and gives 370.
  EXPECT_EQ(LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_EQ(LerpAngle(350.0f, 10.0f, 3.0f), 370.0f);
  EXPECT_EQ(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // Within reach, the target comes back as given, 10 and not 370.
  EXPECT_EQ(MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
  EXPECT_EQ(MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
}

TEST(Mathf, MoveTowards) {
  EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_EQ(MoveTowards(0.0f, 10.0f, 20.0f), 10.0f);
  EXPECT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_EQ(MoveTowards(0.0f, 10.0f, -3.0f), -3.0f);  // negative delta moves away
  EXPECT_EQ(MoveTowards(4.0f, 4.0f, 0.0f), 4.0f);
}

TEST(Mathf, SmoothDampFollowsTheSpringFormula) {
  // One step by hand: omega = 2, x = 0.2, decay = 1 / (1 + x + 0.48x^2 + 0.235x^3).
  float velocity = 0.0f;
  const double decay = 1.0 / (1.0 + 0.2 + 0.48 * 0.04 + 0.235 * 0.008);
  // Start minus target is -10, and omega * -10 * 0.1 adds -2; the sum, -12, shrinks by decay. The
  // new velocity is omega * 2 * decay.
  EXPECT_NEAR(SmoothDamp(0.0f, 10.0f, velocity, 1.0f, 0.1f), 10.0 - 12.0 * decay, 1e-5);
  EXPECT_NEAR(velocity, 4.0 * decay, 1e-5);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndRespectsMaxSpeed) {
  float x = 0.0f, velocity = 0.0f, previous = 0.0f;
  for (int i = 0; i < 600; ++i) {
    x = SmoothDamp(x, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
    ASSERT_LE(x, 10.0f);
    ASSERT_GE(x, previous);
    previous = x;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  // Large steps must not overshoot either.
  x = 0.0f;
  velocity = 0.0f;
  for (int i = 0; i < 20; ++i) ASSERT_LE(x = SmoothDamp(x, 10.0f, velocity, 0.1f, 0.5f), 10.0f);
  // With maxSpeed 2, one second of travel covers at most 2 units.
  x = 0.0f;
  velocity = 0.0f;
  for (int i = 0; i < 100; ++i) x = SmoothDamp(x, 100.0f, velocity, 0.5f, 0.01f, 2.0f);
  EXPECT_LE(x, 2.0f);
  // The lower bound shows that the speed limit slows the motion without stalling it.
  EXPECT_GT(x, 1.0f);
  // No time passes: nothing changes.
  velocity = 3.0f;
  EXPECT_EQ(SmoothDamp(5.0f, 10.0f, velocity, 0.3f, 0.0f), 5.0f);
  EXPECT_EQ(velocity, 3.0f);
  EXPECT_EQ(SmoothDamp(5.0f, 10.0f, velocity, 0.3f, kNaN), 5.0f);
}

TEST(Mathf, ApproximatelyAndSign) {
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_TRUE(Approximately(0.0f, 1e-7f));
  // The tolerance grows with the values: 0.5 apart is close at a million, while 0.001 apart is not
  // close at 1.
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(1.0f, 1.001f));
  EXPECT_FALSE(Approximately(1e-3f, 2e-3f));
  EXPECT_FALSE(Approximately(kNaN, kNaN));
  // Infinity minus infinity is NaN, so a difference alone could not show that these are equal.
  EXPECT_TRUE(Approximately(kInf, kInf));
  EXPECT_FALSE(Approximately(std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()));
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(-2.0f), -1.0f);
  EXPECT_EQ(Sign(3.0f), 1.0f);
}

}  // namespace
}  // namespace eng
