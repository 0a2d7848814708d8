// Keyframed animation curve: cubic Hermite segments between keys sorted by time.
//
// Between keys k0 and k1 the curve is the cubic Hermite spline through (k0.time, k0.value) and
// (k1.time, k1.value) with slopes k0.outTangent and k1.inTangent (value units per time unit).
// Before the first key and after the last, the end values are held. No keys: 0. One key: its value.
//
// Keys are kept sorted by time; keys with equal times keep their insertion order and make the curve
// jump there: at that exact time (and after it) the last of them applies, just before it the first.
// Keys with a non-finite time are ignored. Evaluate(NaN) gives the first key's value.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);

  // Inserts after any keys with the same time. Returns false (and ignores it) if time is not finite.
  bool AddKey(const CurveKey& key);
  bool AddKey(float time, float value) { return AddKey(CurveKey{time, value, 0.0f, 0.0f}); }
  void SetKeys(std::vector<CurveKey> keys);
  void Clear() { keys_.clear(); }

  const std::vector<CurveKey>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  float Evaluate(float t) const;

  // From v0 at t0 to v1 at t1 with flat tangents: for (0,0)-(1,1) that is 3t^2 - 2t^3.
  static Curve EaseInOut(float t0, float v0, float t1, float v1);
  // Straight line from v0 at t0 to v1 at t1 (flat if t0 == t1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // `value` from t0 to t1.
  static Curve Constant(float t0, float t1, float value);

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace eng
