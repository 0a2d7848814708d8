/*
 * Compares the engine's easing functions with a second, double-precision set of formulas, then
 * checks exact ends, hand-worked values, clamping, tunable parameters and names. The loops run up
 * to kEaseCount, so a newly counted curve is tested at once and needs its own case in Reference.
 * Progress runs from 0 to 1 in float, and the comparison allows 2e-6 for the difference in
 * precision.
 */
#include "engine/math/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace eng {
namespace {

const double kPi = 3.14159265358979323846;

// The curves written out independently of the engine code, in the common closed forms.
double Reference(Ease e, double t) {
  // c1 is the overshoot, and c3 = c1 + 1 makes the back curve end at c3 - c1 = 1. c2 is the larger
  // overshoot of the two-sided form. c4 and c5 scale the sine so that the elastic period is 0.3
  // and, on doubled progress, 0.45.
  const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
  // Four parabola pieces that meet at height 1, where the bounces touch. At x = 0.5 the second
  // piece applies: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
  auto outBounce = [](double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
    if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
    return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
  };
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The two-sided forms run the in curve at double speed up to 0.5, then its mirror image.
      // Here t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic:
      return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1 - std::pow(1 - t, 4);
    case Ease::InOutQuart:
      return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
    case Ease::InQuint:
      return std::pow(t, 5);
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5);
    case Ease::InOutQuint:
      return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
    case Ease::InExpo:
      // At t = 0 this gives 2^-10, about 0.001, and not 0, so the exact ends are tested without
      // this function.
      return std::pow(2, 10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InElastic:
      return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
    case Ease::OutElastic:
      return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
    case Ease::InOutElastic:
      // At t = 0.5 the sine's argument is -1.125 * c5 = -pi / 2, so both halves give 0.5 and join.
      return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                     : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                     : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InBounce:
      return 1 - outBounce(1 - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value without a case; NaN then fails the comparison, as it is near nothing.
  return std::nan("");
}

TEST(Ease, MatchesTheFormulasAndHitsTheEndsExactly) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(EaseName(e));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    for (float t : {0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f})
      EXPECT_NEAR(Evaluate(e, t), Reference(e, t), 2e-6) << t;
  }
}

TEST(Ease, KnownValues) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.25f), 0.0625f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutCubic, 0.5f), 0.875f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuart, 0.25f), 0.03125f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutBounce, 0.5f), 0.765625f);
  // Cube and square of 0.5, weighted by overshoot + 1 and overshoot: about -0.088, below the
  // start.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InBack, 0.5f), 0.125f * 2.70158f - 0.25f * 1.70158f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InExpo, 0.5f), 1.0f / 32.0f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutSine, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutElastic, 0.5f), 0.5f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.25f), 0.0f);      // dips below the start
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.0f);  // overshoots the end
}

TEST(Ease, ClampsProgress) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f) << EaseName(e);
    // NaN counts as no progress.
    EXPECT_EQ(Evaluate(e, std::numeric_limits<float>::quiet_NaN()), 0.0f) << EaseName(e);
  }
}

TEST(Ease, ParametersOverload) {
  // The defaults, spelled out, give the same curves.
  for (float t : {0.2f, 0.5f, 0.8f}) {
    // The extra arguments are overshoot, amplitude and period, in that order.
    EXPECT_EQ(Evaluate(Ease::OutElastic, t, 1.70158f, 1.0f, 0.3f), Evaluate(Ease::OutElastic, t));
    // The default period of this curve is 0.45, not 0.3.
    EXPECT_NEAR(Evaluate(Ease::InOutElastic, t, 1.70158f, 1.0f, 0.45f), Evaluate(Ease::InOutElastic, t),
                1e-6);
    EXPECT_EQ(Evaluate(Ease::InOutBack, t, 1.70158f, 1.0f, 0.3f), Evaluate(Ease::InOutBack, t));
  }
  // Overshoot 0 turns InBack into InCubic.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InBack, 0.5f, 0.0f, 1.0f, 0.3f), 0.125f);
  // Amplitude 2, period 0.4: s = p / (2 pi) * asin(1 / a).
  const double a = 2, p = 0.4, s = p / (2 * kPi) * std::asin(1 / a), t = 0.3;
  EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.3f, 1.70158f, 2.0f, 0.4f),
              a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1, 1e-6);
  // Out-of-range parameters fall back instead of dividing by zero.
  EXPECT_EQ(Evaluate(Ease::OutElastic, 0.3f, 1.70158f, 0.5f, 0.0f), Evaluate(Ease::OutElastic, 0.3f));
  EXPECT_TRUE(
      std::isfinite(Evaluate(Ease::InElastic, 0.5f, 1.0f, std::numeric_limits<float>::infinity(), -1.0f)));
}

TEST(Ease, NamesRoundTrip) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    ASSERT_TRUE(EaseFromName(EaseName(e)).has_value()) << i;
    EXPECT_EQ(*EaseFromName(EaseName(e)), e);
  }
  EXPECT_STREQ(EaseName(Ease::OutQuad), "OutQuad");
  EXPECT_STREQ(EaseName(Ease::InOutBounce), "InOutBounce");
  EXPECT_STREQ(EaseName(Ease::Linear), "Linear");
  EXPECT_STREQ(EaseName(static_cast<Ease>(99)), "Unknown");
  // Look-up is exact: case and a trailing space matter, and an empty name matches nothing.
  EXPECT_FALSE(EaseFromName("outquad"));
  EXPECT_FALSE(EaseFromName("OutQuad "));
  EXPECT_FALSE(EaseFromName(""));
}

}  // namespace
}  // namespace eng
