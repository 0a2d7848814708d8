#pragma once
// 32-bit arithmetic of the level system: results beyond the 32-bit range are held at its ends
// instead of wrapping.
#include <cmath>
#include <cstdint>
#include <limits>

namespace LevelSystem::Core {

inline int ClampToInt(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
inline int SaturatingAdd(int a, int b) { return ClampToInt(static_cast<int64_t>(a) + b); }
inline int SaturatingSub(int a, int b) { return ClampToInt(static_cast<int64_t>(a) - b); }

// Nearest integer, ties to even; beyond the 32-bit range the nearest end; NaN gives 0.
inline int RoundHalfEvenToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  double lower = std::floor(v);
  double frac = v - lower;
  double r = lower;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(lower, 2.0) != 0)) r = lower + 1;
  return ClampToInt(static_cast<int64_t>(r));
}

// xp / required as floats; a requirement of 0 counts as met (1, or 0 for negative XP).
inline float ProgressOf(int xp, int required) {
  if (required == 0) return xp >= 0 ? 1.f : 0.f;
  return static_cast<float>(xp) / static_cast<float>(required);
}

}  // namespace LevelSystem::Core
