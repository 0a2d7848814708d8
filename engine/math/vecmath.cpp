/*
 * Vector and quaternion helpers that take and return floats but do most of their work in double.
 * Inputs usually pass through SafeNormalize, which turns unusable vectors into zero and unusable
 * quaternions into identity; callers test for that zero and return a neutral result. FromToD
 * serves both FromToRotation and the fallback of LookRotation, while Slerp and RotateTowards end
 * in SlerpUnclamped. EulerToQuat and QuatToEuler share one axis order and must change together.
 * Only SmoothDamp carries state between calls, in the caller's velocity.
 */
#include "engine/math/vecmath.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace eng {
namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kDegToRadD = kPiD / 180.0;
constexpr double kRadToDegD = 180.0 / kPiD;

bool IsFinite(const glm::dvec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Unit vector in double precision, or zero when v is zero or not finite.
glm::dvec3 SafeNormalize(glm::vec3 v) {
  // Widening comes before the length is taken: the square of any finite float fits in double, so
  // huge vectors do not overflow and tiny ones do not vanish.
  const glm::dvec3 d(v);
  if (!IsFinite(d)) return glm::dvec3(0.0);
  const double len = glm::length(d);
  return len > 0.0 ? d / len : glm::dvec3(0.0);
}

glm::dquat SafeNormalize(const glm::dquat& d) {
  const double len = std::sqrt(d.w * d.w + d.x * d.x + d.y * d.y + d.z * d.z);
  // The negated test also catches NaN, and the second catches infinite components. Both yield
  // identity, so callers can rely on a unit quaternion.
  if (!(len > 0.0) || !std::isfinite(len)) return glm::dquat(1.0, 0.0, 0.0, 0.0);
  return glm::dquat(d.w / len, d.x / len, d.y / len, d.z / len);
}

glm::dquat SafeNormalize(const glm::quat& q) {
  return SafeNormalize(glm::dquat(q.w, q.x, q.y, q.z));
}

glm::quat ToFloat(const glm::dquat& q) {
  return glm::quat(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                   static_cast<float>(q.z));
}

// unitAxis must have length 1, or the result is not a unit quaternion. For 90 degrees about y,
// half is 45 degrees and the result is w = 0.7071, y = 0.7071. Reducing modulo 360 instead could
// flip the sign of the quaternion.
glm::dquat AxisRotation(double degrees, const glm::dvec3& unitAxis) {
  // Reduce modulo 720 (exact) so huge angles keep their precision; q(a + 720) == q(a).
  const double half = std::fmod(degrees, 720.0) * kDegToRadD * 0.5;
  const double s = std::sin(half);
  return glm::dquat(std::cos(half), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

// Degrees wrapped into [0, 360) as a float.
float Wrap360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0.0) d += 360.0;
  float f = static_cast<float>(d);
  // A tiny negative angle such as -1e-9 becomes 359.999999999, which rounds to 360 as a float, so
  // it is folded back to 0.
  if (f >= 360.0f) f = 0.0f;
  return f;
}

// Shortest rotation taking a to b, both of which must be unit vectors. Nearly equal and nearly
// opposite inputs are split off first; for opposite ones the general formula would normalize a
// quaternion close to zero.
glm::dquat FromToD(const glm::dvec3& a, const glm::dvec3& b) {
  const double d = glm::dot(a, b);
  if (d > 1.0 - 1e-12) return glm::dquat(1.0, 0.0, 0.0, 0.0);
  if (d < -1.0 + 1e-12) {
    // A half turn about the axis perpendicular to a that is closest to y (x if a is along y).
    glm::dvec3 axis = glm::dvec3(0.0, 1.0, 0.0) - a * a.y;
    if (glm::length(axis) < 1e-6) axis = glm::dvec3(1.0, 0.0, 0.0) - a * a.x;
    axis = glm::normalize(axis);
    return glm::dquat(0.0, axis.x, axis.y, axis.z);
  }
  const glm::dvec3 c = glm::cross(a, b);
  // With angle A between the vectors, 1 + cos A and sin A are in the ratio cos(A/2) to sin(A/2),
  // so normalizing yields the half-angle quaternion without trigonometry. From x to y this is (1,
  // 0, 0, 1) / sqrt(2), 90 degrees about z.
  glm::dquat q(1.0 + d, c.x, c.y, c.z);
  const double len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return glm::dquat(q.w / len, q.x / len, q.y / len, q.z / len);
}

}  // namespace

// Nothing is normalized here or in the two functions below, so q must be a unit quaternion for the
// product to be a pure rotation.
glm::vec3 Forward(const glm::quat& q) {
  return q * kWorldForward;
}
glm::vec3 Up(const glm::quat& q) {
  return q * kWorldUp;
}
glm::vec3 Right(const glm::quat& q) {
  return q * kWorldRight;
}

glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
  const glm::dvec3 delta = glm::dvec3(target) - glm::dvec3(current);
  const double distance = glm::length(delta);
  // The zero test matters when maxDistanceDelta is negative: the first comparison then fails, and
  // the division below would be 0 / 0. A negative delta otherwise moves away from target.
  if (distance <= maxDistanceDelta || distance == 0.0 || !std::isfinite(distance)) return target;
  return glm::vec3(glm::dvec3(current) + delta / distance * static_cast<double>(maxDistanceDelta));
}

glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const glm::vec3 originalTarget = target;
  glm::vec3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float length = glm::length(change);
  // Scales the whole vector, so the speed limit keeps the direction of travel, which clamping each
  // component would not.
  if (length > maxChange && length > 0.0f) change *= maxChange / length;
  target = current - change;
  const glm::vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  glm::vec3 output = target + (change + temp) * decay;
  // Positive when output lies beyond the plane through the target that faces current, as with
  // current 0, target 10 and output 11 on one axis. Stopping there also clears the velocity, so
  // the next step does not carry on past.
  if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = glm::vec3(0.0f);
  }
  return output;
}

glm::quat AngleAxis(float degrees, glm::vec3 axis) {
  const glm::dvec3 a = SafeNormalize(axis);
  if (a == glm::dvec3(0.0)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return ToFloat(AxisRotation(degrees, a));
}

glm::quat EulerToQuat(glm::vec3 degrees) {
  const glm::dquat qx = AxisRotation(degrees.x, {1.0, 0.0, 0.0});
  const glm::dquat qy = AxisRotation(degrees.y, {0.0, 1.0, 0.0});
  const glm::dquat qz = AxisRotation(degrees.z, {0.0, 0.0, 1.0});
  // Read from right to left: a vector is turned about z first, then x, then y. QuatToEuler relies
  // on this order.
  return ToFloat(qy * qx * qz);
}

// Angles come back in [0, 360), but pitch is taken from the range -90 to 90 before wrapping. A
// pitch of 100 alone therefore returns as (80, 180, 180), the same rotation under other angles.
glm::vec3 QuatToEuler(const glm::quat& rotation) {
  const glm::dquat q = SafeNormalize(rotation);
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  // Entries of the rotation matrix (row, column) = Ry * Rx * Rz:
  //   m12 = -sin(pitch), m10 = cos(pitch) sin(roll), m11 = cos(pitch) cos(roll),
  //   m02 = sin(yaw) cos(pitch), m22 = cos(yaw) cos(pitch).
  const double m12 = 2.0 * (y * z - w * x);
  const double m10 = 2.0 * (x * y + w * z);
  const double m11 = 1.0 - 2.0 * (x * x + z * z);
  const double m02 = 2.0 * (x * z + w * y);
  const double m22 = 1.0 - 2.0 * (x * x + y * y);
  const double cosPitch = std::hypot(m10, m11);
  // atan2 stays accurate near 90 degrees and has no domain limit, whereas asin would give NaN if
  // rounding pushed its argument past 1.
  const double pitch = std::atan2(-m12, cosPitch);
  double yaw, roll;
  if (cosPitch > 1e-7) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; give it all to yaw.
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m01 = 2.0 * (x * y - w * z);
    roll = 0.0;
    // At pitch 90 the matrix depends only on yaw - roll, and at -90 only on yaw + roll. Yaw 30
    // with roll 10 at pitch 90 gives m01 = sin(20) and m00 = cos(20), so yaw becomes 20 and roll
    // 0.
    yaw = pitch > 0.0 ? std::atan2(m01, m00) : std::atan2(-m01, m00);
  }
  return {Wrap360(pitch * kRadToDegD), Wrap360(yaw * kRadToDegD), Wrap360(roll * kRadToDegD)};
}

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
  const glm::dvec3 a = SafeNormalize(from), b = SafeNormalize(to);
  if (a == glm::dvec3(0.0) || b == glm::dvec3(0.0)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return ToFloat(FromToD(a, b));
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
  const glm::dvec3 f = SafeNormalize(forward);
  if (f == glm::dvec3(0.0)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::dvec3 u = SafeNormalize(up);
  glm::dvec3 right = glm::cross(u, f);
  const double rightLength = glm::length(right);
  // Taken when up is zero, not finite or parallel to forward. No right axis can be derived then,
  // so the shortest turn from +z is used and roll is left to it.
  if (!(rightLength > 1e-9)) return ToFloat(FromToD({0.0, 0.0, 1.0}, f));
  right /= rightLength;
  // Rebuilds up at right angles to forward, so the up passed in only has to point roughly the
  // right way.
  const glm::dvec3 trueUp = glm::cross(f, right);
  const glm::dmat3 basis(right, trueUp, f);  // columns: where local x, y, z go
  return ToFloat(SafeNormalize(glm::quat_cast(basis)));
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
  const glm::dquat qa = SafeNormalize(a);
  glm::dquat qb = SafeNormalize(b);
  double cosTheta = qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z;
  // q and -q are the same rotation; flipping one makes the blend follow the shorter arc.
  if (cosTheta < 0.0) {
    qb = glm::dquat(-qb.w, -qb.x, -qb.y, -qb.z);
    cosTheta = -cosTheta;
  }
  double wa, wb;
  const double td = t;
  // Here sinTheta would be close to zero and the weights below would divide by it.
  if (cosTheta > 1.0 - 1e-12) {
    wa = 1.0 - td;  // nearly equal: linear blend, normalized below
    wb = td;
  } else {
    const double theta = std::acos(std::min(cosTheta, 1.0));
    const double sinTheta = std::sin(theta);
    wa = std::sin((1.0 - td) * theta) / sinTheta;
    wb = std::sin(td * theta) / sinTheta;
  }
  const glm::dquat r(wa * qa.w + wb * qb.w, wa * qa.x + wb * qb.x, wa * qa.y + wb * qb.y,
                     wa * qa.z + wb * qb.z);
  return ToFloat(SafeNormalize(r));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

// Between unit quaternions at angle A, the difference has length 2 sin(A/2) and the sum 2
// cos(A/2), so atan2 gives A/2. The rotation angle is 2A, hence the factor 4: a 90 degree turn has
// A = 45 and 4 * 22.5 = 90. The sign s keeps the result at 180 or less.
float Angle(const glm::quat& a, const glm::quat& b) {
  const glm::dquat qa = SafeNormalize(a), qb = SafeNormalize(b);
  const double dot = qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z;
  const double s = dot < 0.0 ? -1.0 : 1.0;
  // 2 * atan2(|a - b|, |a + b|) is accurate for small and large angles alike.
  const double dw = qa.w - s * qb.w, dx = qa.x - s * qb.x, dy = qa.y - s * qb.y, dz = qa.z - s * qb.z;
  const double pw = qa.w + s * qb.w, px = qa.x + s * qb.x, py = qa.y + s * qb.y, pz = qa.z + s * qb.z;
  const double diff = std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz);
  const double sum = std::sqrt(pw * pw + px * px + py * py + pz * pz);
  return static_cast<float>(4.0 * std::atan2(diff, sum) * kRadToDegD);
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // Zero, negative and NaN limits leave the rotation where it is, unlike MoveTowards, where a
  // negative limit moves away.
  if (!(maxDegrees > 0.0f)) return from;
  if (maxDegrees >= angle) return to;
  // The fraction is below 1 here: 90 degrees apart with a limit of 30 blends by 1/3.
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

float AngleBetween(glm::vec3 from, glm::vec3 to) {
  const glm::dvec3 a = SafeNormalize(from), b = SafeNormalize(to);
  if (a == glm::dvec3(0.0) || b == glm::dvec3(0.0)) return 0.0f;
  // Combining sine and cosine stays precise near 0 and 180 degrees, where acos of the dot product
  // alone would lose digits.
  return static_cast<float>(std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * kRadToDegD);
}

float SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
  const float angle = AngleBetween(from, to);
  const glm::dvec3 c = glm::cross(glm::dvec3(from), glm::dvec3(to));
  // From x to y is +90 about z and -90 about -z. When axis is zero or lies in the plane of the two
  // vectors, the dot product is 0 and the angle stays positive.
  return glm::dot(glm::dvec3(axis), c) < 0.0 ? -angle : angle;
}

}  // namespace eng
