// Vector and rotation helpers on GLM types.
//
// World convention: x points right, y up, z forward (left-handed, as seen on screen: +x right, +y up,
// +z into the screen). A rotation q turns the object's local axes into world directions:
// Forward(q) = q * (0, 0, 1), Up(q) = q * (0, 1, 0), Right(q) = q * (1, 0, 0). Rotations are glm
// quaternions (constructed glm::quat(w, x, y, z)); a positive angle about an axis follows glm's
// angle-axis sign, so turning +90 degrees about +y takes forward (+z) to right (+x): a right turn.
//
// Euler angles are in degrees, (x, y, z) = (pitch, yaw, roll), and always mean: rotate about z
// first, then about x, then about y, all about the world axes (q = qY * qX * qZ).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/math/mathf.h"

namespace eng {

inline constexpr glm::vec3 kWorldRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};

glm::vec3 Forward(const glm::quat& q);
glm::vec3 Up(const glm::quat& q);
glm::vec3 Right(const glm::quat& q);

// Moves current toward target along the straight line by at most maxDistanceDelta, never past it.
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta);

// Vector form of SmoothDamp (see mathf.h): maxSpeed limits the length of the change per second and
// the result never passes the target along the current->target direction.
glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = kInfinity);

// Rotation by `degrees` about `axis` (normalized here; a zero axis gives the identity).
glm::quat AngleAxis(float degrees, glm::vec3 axis);

// Euler angles (degrees) to rotation: qY * qX * qZ.
glm::quat EulerToQuat(glm::vec3 degrees);
// Rotation to Euler angles, each in [0, 360). The pitch x is taken in [-90, 90] before wrapping (so
// it reads as [0, 90] or [270, 360)); at exactly +-90 degrees pitch the roll z is reported as 0 and
// yaw carries the whole turn. EulerToQuat(QuatToEuler(q)) is q (up to sign). The input is
// normalized first; a zero quaternion gives (0, 0, 0).
glm::vec3 QuatToEuler(const glm::quat& q);

// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero (or non-finite) forward gives the identity. When forward is parallel to up (or up is
// zero), the result is the shortest rotation taking +z to forward (FromToRotation).
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = kWorldUp);

// Shortest rotation taking direction `from` to direction `to`; identity if either is zero. For
// opposite directions it turns 180 degrees about an axis perpendicular to `from` (y when possible).
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);

// Spherical interpolation along the shorter arc; t clamped to [0, 1] (Slerp) or not (SlerpUnclamped).
// Results are normalized.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);

// Turns `from` toward `to` by at most maxDegrees (<= 0: returns from); lands exactly on `to`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

// Angle in degrees [0, 180] of the rotation between a and b (q and -q are the same rotation).
float Angle(const glm::quat& a, const glm::quat& b);

// Unsigned angle in degrees [0, 180] between two directions; 0 if either is zero.
float AngleBetween(glm::vec3 from, glm::vec3 to);
// AngleBetween, negative when turning from -> to is a negative rotation about `axis` (by the sign of
// dot(axis, cross(from, to))). About +y, +z -> +x is +90.
float SignedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);

}  // namespace eng
