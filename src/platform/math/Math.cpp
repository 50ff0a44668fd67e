#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace ud {
namespace {

// Each Euler angle is reported in [0, 360); computing in double keeps the
// read-back close to what was written even near the poles.
float wrapDegrees(double degrees) {
  double r = degrees - std::floor(degrees / 360.0) * 360.0;
  float f = static_cast<float>(r);
  if (f >= 360.0f || f < 0.0f) f = 0.0f;
  return f;
}

// Below this, forward's horizontal length counts as zero: the nose points
// straight up or down and heading and bank share one axis.
constexpr double kGimbalEpsilon = 1e-6;

}  // namespace

Quat axisAngle(Vec3 axis, float degrees) {
  const float len = glm::length(axis);
  if (!(len > 0.0f)) return identityQuat();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat fromEuler(Vec3 e) {
  return axisAngle(Vec3(0, 1, 0), e.y) * axisAngle(Vec3(1, 0, 0), e.x) *
         axisAngle(Vec3(0, 0, 1), e.z);
}

Vec3 toEuler(Quat q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (!(n > 0.0)) return Vec3(0.0f);
  w /= n, x /= n, y /= n, z /= n;

  // Columns of the rotation matrix that matter: forward = M * +Z, and the
  // y and x entries of right = M * +X and up = M * +Y.
  //   forward = (cos p sin h, -sin p, cos p cos h)
  //   right.y = sin b cos p, up.y = cos b cos p
  const double fx = 2.0 * (x * z + w * y);
  const double fy = 2.0 * (y * z - w * x);
  const double fz = 1.0 - 2.0 * (x * x + y * y);
  const double horizontal = std::sqrt(fx * fx + fz * fz);
  const double pitch = std::atan2(-fy, horizontal);

  double heading, bank;
  if (horizontal > kGimbalEpsilon) {
    heading = std::atan2(fx, fz);
    const double ry = 2.0 * (x * y + w * z);
    const double uy = 1.0 - 2.0 * (x * x + z * z);
    bank = std::atan2(ry, uy);
  } else {
    // Bank 0: right = qY(heading) * +X = (cos h, 0, -sin h).
    const double rx = 1.0 - 2.0 * (y * y + z * z);
    const double rz = 2.0 * (x * z - w * y);
    heading = std::atan2(-rz, rx);
    bank = 0.0;
  }
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  return Vec3(wrapDegrees(pitch * kToDeg), wrapDegrees(heading * kToDeg),
              wrapDegrees(bank * kToDeg));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (!(lf > 0.0f) || !(lt > 0.0f)) return identityQuat();
  const Vec3 a = from / lf, b = to / lt;
  const float d = glm::dot(a, b);
  if (d < -0.999999f) {
    // Opposite: half a turn about an axis perpendicular to `from`. Prefer
    // +Y (so +Z to -Z is a plain turn around), +X when `from` is vertical.
    Vec3 axis = Vec3(0, 1, 0) - a * a.y;
    if (glm::length(axis) < 1e-3f) axis = Vec3(1, 0, 0) - a * a.x;
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  // Half-angle construction: q = (1 + d, a x b), normalised.
  const Vec3 c = glm::cross(a, b);
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  const float lf = glm::length(forward);
  if (!(lf > 0.0f)) return identityQuat();
  const Vec3 f = forward / lf;
  const Vec3 side = glm::cross(up, f);
  const float ls = glm::length(side);
  // Up parallel to forward (or zero) names no roll: take the plain turn.
  if (!(ls > 1e-6f * std::max(1.0f, glm::length(up)))) return fromToRotation(Vec3(0, 0, 1), f);
  const Vec3 right = side / ls;
  const Vec3 trueUp = glm::cross(f, right);
  return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

float clamp01(float t) {
  if (!(t > 0.0f)) return 0.0f;  // NaN reads as 0
  if (t > 1.0f) return 1.0f;
  return t;
}

float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * clamp01(t);
}

float repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  const float r = t - std::floor(t / length) * length;
  if (r >= length || r < 0.0f) return 0.0f;
  return r;
}

float lerpAngle(float a, float b, float t) {
  float d = repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return a + d * clamp01(t);
}

float fmod(float a, float b) {
  return std::fmod(a, b);
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float cosTheta = glm::dot(a, b);
  // q and -q are the same rotation; flipping b keeps to the shorter arc.
  if (cosTheta < 0.0f) {
    b = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 0.9995f) {
    // Nearly the same rotation: a normalised straight blend is exact enough
    // and avoids dividing by a vanishing sine.
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                               a.z + (b.z - a.z) * t));
  }
  const float theta = std::acos(cosTheta);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return glm::normalize(
      Quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z));
}

Mat4 trsMatrix(Vec3 translation, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(translation, 1.0f);
  return m;
}

}  // namespace ud
