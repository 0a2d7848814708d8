// Easing curves for tweens: Evaluate(ease, t) maps progress t in [0, 1] to eased progress.
//
// The curves are Robert Penner's classic easing equations, normalised to start 0, end 1 and
// duration 1. t is clamped to [0, 1] first (NaN counts as 0), and every curve returns exactly 0 at
// t = 0 and exactly 1 at t = 1. Back and Elastic overshoot outside [0, 1] in between.
//
// Defaults: Back overshoot 1.70158 (InOutBack scales it by 1.525, as the classic equations do);
// Elastic amplitude 1 and period 0.3 (InOutElastic: 0.45, i.e. 0.3 * 1.5, as the classic equations
// do). The overload takes explicit values, used as given by all three variants of a family (InOutBack
// still applies its 1.525 scale). An amplitude below 1 (or not finite) becomes 1; a period that is
// not positive and finite, or an overshoot that is not finite, falls back to the default.
// Parameters are ignored by the other curves.
#pragma once

#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kElasticAmplitude = 1.0f;
inline constexpr float kElasticPeriod = 0.3f;

float Evaluate(Ease ease, float t);
float Evaluate(Ease ease, float t, float overshoot, float amplitude, float period);

// The enumerator's name ("OutQuad"); "Unknown" for values outside the enum.
const char* EaseName(Ease ease);
// Exact, case-sensitive inverse of EaseName.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace eng
