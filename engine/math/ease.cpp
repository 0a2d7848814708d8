/*
 * Turns tween progress into eased progress and converts curve names to and from enum values. Both
 * Evaluate overloads go through EvaluateWith, which answers the two ends itself and replaces
 * unusable parameters, then hands Compute a t strictly between 0 and 1. Compute picks the formula
 * and works in double; clamping and narrowing to float come last. The name lookups use a separate
 * table indexed by enum value, and no state is kept between calls.
 */
#include "engine/math/ease.h"

#include <cfloat>
#include <cmath>

namespace eng {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Entries must stay in the order of the Ease enumerators: EaseName indexes with the enum value and
// EaseFromName casts the index back. An entry missing at the end would leave a null pointer.
constexpr const char* kNames[kEaseCount] = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce",
};

// Four parabolas of equal curvature. Since n = d * d, the first reaches 1 at t = 1 / 2.75; each
// later one is centred on its own low point and offset so that it meets 1 at the joins. For t =
// 0.5 the second applies: 0.5 - 0.5455 = -0.0455, giving 0.0156 + 0.75 = 0.7656.
double OutBounce(double t) {
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1.0 / d) return n * t * t;
  if (t < 2.0 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

// Penner's elastic pieces with amplitude a (>= 1) and period p; s is the phase shift.
double ElasticShift(double a, double p) {
  // asin needs a >= 1, which EvaluateWith ensures. With a = 1 the shift is p / 4, so 0.075 for p =
  // 0.3.
  return p / (2.0 * kPi) * std::asin(1.0 / a);
}

double InElastic(double t, double a, double p) {
  const double s = ElasticShift(a, p);
  t -= 1.0;
  return -(a * std::pow(2.0, 10.0 * t) * std::sin((t - s) * (2.0 * kPi) / p));
}

double OutElastic(double t, double a, double p) {
  const double s = ElasticShift(a, p);
  return a * std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * kPi) / p) + 1.0;
}

double InOutElastic(double t, double a, double p) {
  const double s = ElasticShift(a, p);
  // t now runs from -1 to 1. Both branches give 0.5 at t = 0, so the halves join without a jump.
  t = t * 2.0 - 1.0;
  if (t < 0.0) return -0.5 * (a * std::pow(2.0, 10.0 * t) * std::sin((t - s) * (2.0 * kPi) / p));
  return a * std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * kPi) / p) * 0.5 + 1.0;
}

double Compute(Ease ease, double t, double c1, double a, double p) {
  const double c3 = c1 + 1.0;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0 - std::cos(t * kPi / 2.0);
    case Ease::OutSine:
      return std::sin(t * kPi / 2.0);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0) / 2.0;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::InOutQuad:
      // The second half is the first turned about (0.5, 0.5): t = 0.75 gives 1 - 0.5^2 / 2 =
      // 0.875. The higher powers below follow the same pattern.
      return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2) / 2.0;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0 - std::pow(1.0 - t, 3);
    case Ease::InOutCubic:
      return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3) / 2.0;
    case Ease::InQuart:
      return std::pow(t, 4);
    case Ease::OutQuart:
      return 1.0 - std::pow(1.0 - t, 4);
    case Ease::InOutQuart:
      return t < 0.5 ? 8.0 * std::pow(t, 4) : 1.0 - std::pow(-2.0 * t + 2.0, 4) / 2.0;
    case Ease::InQuint:
      return std::pow(t, 5);
    case Ease::OutQuint:
      return 1.0 - std::pow(1.0 - t, 5);
    case Ease::InOutQuint:
      return t < 0.5 ? 16.0 * std::pow(t, 5) : 1.0 - std::pow(-2.0 * t + 2.0, 5) / 2.0;
    case Ease::InExpo:
      // At t = 0 this formula gives 2^-10, about 0.001, so the exact ends depend on EvaluateWith
      // returning before Compute is called.
      return std::pow(2.0, 10.0 * t - 10.0);
    case Ease::OutExpo:
      return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
    case Ease::InCirc:
      return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Ease::InOutCirc:
      return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                     : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2)) + 1.0) / 2.0;
    case Ease::InElastic:
      return InElastic(t, a, p);
    case Ease::OutElastic:
      return OutElastic(t, a, p);
    case Ease::InOutElastic:
      return InOutElastic(t, a, p);
    case Ease::InBack:
      // c3 - c1 = 1 makes the curve end at 1. With c1 = 1.70158, t = 0.5 gives 0.3377 - 0.4254 =
      // -0.0877, the dip below 0.
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1.0 + c3 * std::pow(t - 1.0, 3) + c1 * std::pow(t - 1.0, 2);
    case Ease::InOutBack: {
      const double c2 = c1 * 1.525;
      return t < 0.5 ? (std::pow(2.0 * t, 2) * ((c2 + 1.0) * 2.0 * t - c2)) / 2.0
                     : (std::pow(2.0 * t - 2.0, 2) * ((c2 + 1.0) * (t * 2.0 - 2.0) + c2) + 2.0) / 2.0;
    }
    case Ease::InBounce:
      return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
  }
  // Reached only for values outside the enum, which therefore behave like Linear.
  return t;
}

double DefaultPeriod(Ease ease) {
  return ease == Ease::InOutElastic ? 0.45 : 0.3;
}

float EvaluateWith(Ease ease, float t, double overshoot, double amplitude, double period) {
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  const double c1 = std::isfinite(overshoot) ? overshoot : kBackOvershoot;
  const double a = std::isfinite(amplitude) && amplitude >= 1.0 ? amplitude : 1.0;
  // The period is a divisor in the elastic formulas, so zero must not get through.
  const double p = std::isfinite(period) && period > 0.0 ? period : DefaultPeriod(ease);
  const double v = Compute(ease, t, c1, a, p);
  // Extreme parameters could leave float range; keep the conversion defined.
  return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, v)));
}

}  // namespace

float Evaluate(Ease ease, float t, float overshoot, float amplitude, float period) {
  return EvaluateWith(ease, t, overshoot, amplitude, period);
}

float Evaluate(Ease ease, float t) {
  return EvaluateWith(ease, t, 1.70158, 1.0, DefaultPeriod(ease));
}

const char* EaseName(Ease ease) {
  // An enum class can hold any int, so both bounds are checked before indexing.
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "Unknown";
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (int i = 0; i < kEaseCount; ++i) {
    if (name == kNames[i]) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

}  // namespace eng
