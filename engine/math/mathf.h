// Scalar helpers for gameplay code. Angles are in degrees unless a name says otherwise.
//
// None of these has undefined behaviour for any input: NaN, infinities and reversed ranges give the
// results documented below.
#pragma once

#include <limits>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Rounds to the nearest integer value, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0).
// NaN and infinities are returned unchanged. Independent of the floating-point rounding mode.
float RoundHalfEven(float f);
// RoundHalfEven as an int: NaN -> 0, values beyond the int range clamp to INT_MIN / INT_MAX.
int RoundToInt(float f);

// v limited to [min, max]: min if v < min, max if v > max, else v (so NaN stays NaN). With
// min > max the result is min for v < min and max otherwise.
float Clamp(float v, float min, float max);
int Clamp(int v, int min, int max);
float Clamp01(float v);

// a + (b - a) * t with t clamped to [0, 1] (Lerp) or not (LerpUnclamped).
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);

// t wrapped into [0, length): Repeat(-1, 5) = 4. 0 when length <= 0 or an input is not finite.
float Repeat(float t, float length);
// t bouncing between 0 and length: 0 -> 0, length -> length, 2 * length -> 0. Same guards as Repeat.
float PingPong(float t, float length);

// Shortest signed difference target - current between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp between angles along the shortest way round (t clamped); the result is not wrapped.
float LerpAngle(float a, float b, float t);

// Moves current toward target by at most maxDelta, never past it. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);
// MoveTowards for angles, taking the shortest way round; lands exactly on target when close enough.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Critically damped spring toward `target` (the usual cubic approximation of exp(-x)); keeps its
// state in `velocity`. smoothTime ~ time to reach the target (clamped to >= 0.0001); the change
// per second is limited to maxSpeed. Never overshoots the target. deltaTime <= 0 (or NaN) returns
// current and leaves velocity unchanged. deltaTime comes before maxSpeed so maxSpeed can default.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);

// True when a and b differ by at most 1e-6 relative to the larger magnitude, or by at most 1e-6
// absolutely (so values near zero compare sensibly). NaN is never approximately anything.
bool Approximately(float a, float b);

// 1 for f >= 0 (including 0, -0 and NaN), -1 for f < 0.
float Sign(float f);

}  // namespace eng
