/*
 * Scalar maths in small layers: Clamp01 limits the interpolators, Repeat wraps values for PingPong
 * and DeltaAngle, and DeltaAngle gives the angle functions their shortest way round. The functions
 * keep no state of their own; SmoothDamp carries its motion between calls in the caller's
 * velocity. Several tests are written negated, as !(x > 0), so that NaN takes the early return.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

float RoundHalfEven(float f) {
  if (!std::isfinite(f)) return f;
  const float whole = std::trunc(f);        // keeps the sign of zero
  const float frac = std::fabs(f - whole);  // exact
  if (frac < 0.5f) return whole;
  const float away = whole + std::copysign(1.0f, f);  // exact: |f| < 2^23 whenever frac != 0
  if (frac > 0.5f) return away;
  // A tie goes to the even neighbour: 2.5 has whole = 2 and stays 2, while 3.5 has whole = 3 and
  // moves away to 4.
  return std::fmod(whole, 2.0f) == 0.0f ? whole : away;
}

int RoundToInt(float f) {
  if (std::isnan(f)) return 0;
  const float r = RoundHalfEven(f);
  // The range checks must precede the cast, because converting an out-of-range float to int is
  // undefined.
  if (r >= 2147483648.0f) return INT_MAX;  // 2^31: the first float above INT_MAX
  if (r <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(r);
}

float Clamp(float v, float min, float max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

int Clamp(int v, int min, int max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
  if (!std::isfinite(t) || !std::isfinite(length) || !(length > 0.0f)) return 0.0f;
  float r = std::fmod(t, length);  // exact, same sign as t
  if (r < 0.0f) {
    r += length;
    // The sum may round up to length itself; keep the promise of [0, length).
    if (r >= length) r = std::nextafter(length, 0.0f);
  }
  return r;
}

float PingPong(float t, float length) {
  // Repeat's own guard is not enough here: for length = -5 it returns 0, and the last line would
  // then give -10.
  if (!std::isfinite(length) || !(length > 0.0f)) return 0.0f;
  const float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Going from 10 to 350 gives 340, which becomes -20. The strict comparison keeps a half turn at
  // +180.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Returns target itself rather than an equivalent angle: from 350 to 10 with maxDelta 30 the
  // result is 10, not 370. A negative maxDelta cannot pass this test and goes on to MoveTowards.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  // The argument order matters: with the constant first, std::max turns a NaN smoothTime into
  // 0.0001.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  // The speed limit works by aiming at a nearer target: from 0 to 100 with maxChange 10, the
  // spring heads for 10 in this step.
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot: if we passed the original target, stop on it.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

bool Approximately(float a, float b) {
  // Catches equal infinities, whose difference is NaN and would fail the tolerance test.
  if (a == b) return true;
  const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
  return std::fabs(a - b) <= tolerance;
}

float Sign(float f) {
  return f < 0.0f ? -1.0f : 1.0f;
}

}  // namespace eng
