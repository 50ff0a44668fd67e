// Shape builders shared by the physics tests.
#pragma once

#include "platform/physics/PhysicsWorld.h"

namespace ud::test {

// Rotation by degrees about an axis, straight from glm so the tests do not
// lean on the math service.
inline Quat turn(Vec3 axis, float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

inline WorldShape box(Vec3 center, Vec3 half, Quat rotation = identityQuat()) {
  WorldShape s;
  s.kind = ShapeKind::Box;
  s.center = center;
  s.halfExtents = half;
  s.rotation = rotation;
  return s;
}

inline WorldShape sphere(Vec3 center, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

}  // namespace ud::test
