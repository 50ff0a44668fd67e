// Vectors, rotations and the interpolation helpers the game uses.
//
// Conventions: left-handed axes (+X right, +Y up, +Z forward), angles in
// degrees at every interface. Euler angles (x pitch, y heading, z bank)
// compose as heading after pitch after bank: q = qY(y) * qX(x) * qZ(z).
// Positive x tips the nose (+Z) down, positive y turns to the right seen from
// above, positive z rolls the top to the left.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ud {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm stores (x, y, z, w); w is the scalar part
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Quat identityQuat() {
  return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation about one axis by degrees, in the left-handed convention above:
// looking along the axis from the origin, a positive angle turns clockwise
// (so +90 about +X takes +Z to -Y, about +Y takes +Z to +X, about +Z takes +Y
// to -X). This is the usual quaternion formula; handedness only changes how
// the result looks on screen. A zero axis gives the identity.
Quat axisAngle(Vec3 axis, float degrees);

// Euler angles in degrees to a rotation: qY(e.y) * qX(e.x) * qZ(e.z).
Quat fromEuler(Vec3 eulerDegrees);
// Read back: each angle in [0, 360). fromEuler(toEuler(q)) is q's rotation.
// With the nose straight up or down (pitch 90 or 270) heading and bank turn
// about the same axis; the bank is then read as 0 and the heading carries
// the whole turn.
Vec3 toEuler(Quat q);

// Rotation whose +Z is `forward` and whose +Y is as close to `up` as
// possible; a zero forward gives the identity. When forward is parallel to
// up (or up is zero), the result is the shortest turn from +Z to forward.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// The shortest rotation taking direction `from` to direction `to` (a half
// turn about an axis perpendicular to `from` when they are opposite; the
// identity when either is zero).
Quat fromToRotation(Vec3 from, Vec3 to);

float clamp01(float t);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 lerp(Vec3 a, Vec3 b, float t);     // t clamped to [0, 1]
// repeat(t, len) = t - floor(t / len) * len, in [0, len). A result that
// rounds up to len (t a hair below a multiple of len) reads as 0; a length
// of 0 or less gives 0.
float repeat(float t, float length);
// Shorter-way angle interpolation; the result is not wrapped.
float lerpAngle(float a, float b, float t);
// C remainder (sign of the dividend), as std::fmod.
float fmod(float a, float b);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);

// The matrix that scales, then rotates, then moves: m * (p, 1) is
// translation + rotation * (scale * p). The object tree and bulk props both
// build their world matrices here, so a prop and an object with the same
// pose get the same matrix to the bit.
Mat4 trsMatrix(Vec3 translation, Quat rotation, Vec3 scale);

// Rotate a vector by a unit quaternion.
inline Vec3 rotate(Quat q, Vec3 v) {
  return q * v;
}

}  // namespace ud
