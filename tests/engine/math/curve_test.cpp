/*
 * Checks a keyframe curve built from ready-made shapes or from explicit keys: its values between,
 * at and outside the keys, its slopes at them, and the order it keeps them in. Evaluate turns a
 * time into a value, with the keys' values and tangents fixing the shape. The later tests cover
 * equal, non-finite and extreme keys, which must give neither a wrong order nor an infinite value.
 */
#include "engine/math/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace eng {
namespace {

TEST(Curve, EaseInOutIsSmoothStep) {
  const Curve c = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
    EXPECT_NEAR(c.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6) << t;
  }
  // Scaled in time and value: s = 0.25 of the way from t = 2 to t = 4.
  const Curve d = Curve::EaseInOut(2.0f, 10.0f, 4.0f, 20.0f);
  // Smooth step at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  EXPECT_FLOAT_EQ(d.Evaluate(2.5f), 10.0f + 10.0f * 0.15625f);
  EXPECT_FLOAT_EQ(d.Evaluate(3.0f), 15.0f);
}

TEST(Curve, HoldsEndValuesOutsideTheKeys) {
  const Curve c = Curve::EaseInOut(2.0f, 10.0f, 4.0f, 20.0f);
  EXPECT_EQ(c.Evaluate(-100.0f), 10.0f);
  EXPECT_EQ(c.Evaluate(1.999f), 10.0f);
  EXPECT_EQ(c.Evaluate(4.0f), 20.0f);
  EXPECT_EQ(c.Evaluate(1e30f), 20.0f);
  EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::infinity()), 20.0f);
  // NaN is neither before nor after a key, and is defined to give the first value.
  EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);
}

TEST(Curve, EmptySingleLinearConstant) {
  EXPECT_EQ(Curve().Evaluate(3.0f), 0.0f);
  Curve one;
  one.AddKey(5.0f, 7.0f);
  EXPECT_EQ(one.Evaluate(-1.0f), 7.0f);
  EXPECT_EQ(one.Evaluate(5.0f), 7.0f);
  EXPECT_EQ(one.Evaluate(9.0f), 7.0f);
  const Curve line = Curve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 3.0f);
  const Curve down = Curve::Linear(2.0f, 4.0f, 0.0f, 0.0f);  // given backwards
  EXPECT_FLOAT_EQ(down.Evaluate(0.5f), 1.0f);
  const Curve flat = Curve::Constant(0.0f, 1.0f, 3.0f);
  EXPECT_EQ(flat.Evaluate(0.3f), 3.0f);
  EXPECT_EQ(flat.Evaluate(8.0f), 3.0f);
}

TEST(Curve, TangentsSetTheSlopeAtTheKeys) {
  // The four numbers are time, value, arriving slope and leaving slope. The segment uses the
  // leaving slope of its left key and the arriving slope of its right key, here 2 and -3.
  const Curve c({CurveKey{0.0f, 0.0f, 0.0f, 2.0f}, CurveKey{1.0f, 0.0f, -3.0f, 0.0f}});
  const float h = 1e-3f;
  EXPECT_NEAR(c.Evaluate(h) / h, 2.0f, 1e-2f);
  EXPECT_NEAR((c.Evaluate(1.0f - h) - c.Evaluate(1.0f)) / -h, -3.0f, 1e-2f);
}

TEST(Curve, KeysAreSortedAndEqualTimesJump) {
  Curve c({CurveKey{2.0f, 10.0f}, CurveKey{0.0f, 0.0f}, CurveKey{1.0f, 5.0f}});
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c.keys()[0].time, 0.0f);
  EXPECT_EQ(c.keys()[2].time, 2.0f);
  c.AddKey(1.0f, 8.0f);  // after the existing key at t = 1
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c.keys()[1].value, 5.0f);
  EXPECT_EQ(c.keys()[2].value, 8.0f);
  EXPECT_NEAR(c.Evaluate(0.9999f), 5.0f, 1e-3f);  // approaching the jump: the first key
  EXPECT_EQ(c.Evaluate(1.0f), 8.0f);              // at and after it: the last key
  EXPECT_NEAR(c.Evaluate(1.0001f), 8.0f, 1e-3f);
  EXPECT_FALSE(c.AddKey(std::numeric_limits<float>::quiet_NaN(), 1.0f));
  // Keys with a NaN or infinite time are dropped, leaving one key whose value, 2, holds
  // everywhere.
  Curve d({CurveKey{std::numeric_limits<float>::quiet_NaN(), 1.0f}, CurveKey{1.0f, 2.0f},
           CurveKey{std::numeric_limits<float>::infinity(), 3.0f}});
  EXPECT_EQ(d.size(), 1u);
  EXPECT_EQ(d.Evaluate(0.0f), 2.0f);
  // All keys at one time: a pure step.
  Curve step({CurveKey{1.0f, 1.0f}, CurveKey{1.0f, 2.0f}});
  EXPECT_EQ(step.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 2.0f);
}

TEST(Curve, ExtremeKeysStayFinite) {
  // The value span, 6e38, is beyond the largest float, about 3.4e38; the next curve does the same
  // to the time span.
  const Curve c = Curve::Linear(0.0f, -3e38f, 1e-38f, 3e38f);
  EXPECT_TRUE(std::isfinite(c.Evaluate(0.5e-38f)));
  const Curve wide({CurveKey{-3e38f, 0.0f, 3e38f, 3e38f}, CurveKey{3e38f, 1.0f, 3e38f, 3e38f}});
  EXPECT_TRUE(std::isfinite(wide.Evaluate(0.0f)));
}

}  // namespace
}  // namespace eng
