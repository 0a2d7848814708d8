#include "engine/math/curve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace eng {
namespace {

bool ByTime(const CurveKey& a, const CurveKey& b) {
  return a.time < b.time;
}

// Narrows to float, saturating instead of leaving float range (NaN stays NaN).
float Narrow(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace

Curve::Curve(std::vector<CurveKey> keys) {
  SetKeys(std::move(keys));
}

void Curve::SetKeys(std::vector<CurveKey> keys) {
  // Drop non-finite times first: NaN would break the ordering the sort relies on.
  keys.erase(
      std::remove_if(keys.begin(), keys.end(), [](const CurveKey& k) { return !std::isfinite(k.time); }),
      keys.end());
  std::stable_sort(keys.begin(), keys.end(), ByTime);
  keys_ = std::move(keys);
}

bool Curve::AddKey(const CurveKey& key) {
  if (!std::isfinite(key.time)) return false;
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, ByTime), key);
  return true;
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  if (std::isnan(t) || t < keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; the one before it starts the segment, so dt > 0.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                     [](float time, const CurveKey& k) { return time < k.time; });
  const CurveKey& k0 = *(next - 1);
  const CurveKey& k1 = *next;
  // Double precision keeps segments between far-apart or huge times well behaved.
  const double dt = static_cast<double>(k1.time) - k0.time;
  const double s = (static_cast<double>(t) - k0.time) / dt;
  const double s2 = s * s, s3 = s2 * s;
  const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
  const double h10 = s3 - 2.0 * s2 + s;
  const double h01 = -2.0 * s3 + 3.0 * s2;
  const double h11 = s3 - s2;
  const double v = h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
  return Narrow(v);
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  return Curve({CurveKey{t0, v0, 0.0f, 0.0f}, CurveKey{t1, v1, 0.0f, 0.0f}});
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  const double dt = static_cast<double>(t1) - t0;
  const float slope = dt != 0.0 && std::isfinite(dt) ? Narrow((static_cast<double>(v1) - v0) / dt) : 0.0f;
  return Curve({CurveKey{t0, v0, slope, slope}, CurveKey{t1, v1, slope, slope}});
}

Curve Curve::Constant(float t0, float t1, float value) {
  return Curve({CurveKey{t0, value, 0.0f, 0.0f}, CurveKey{t1, value, 0.0f, 0.0f}});
}

}  // namespace eng
