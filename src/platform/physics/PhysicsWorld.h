// Trigger contacts between colliders: a standalone world that knows shapes,
// bodies and flags, nothing of scene objects. The engine keeps one proxy per
// collider component and tells the world when a collider moved.
//
// After each physics step, every pair of enabled colliders, at least one of
// them a trigger and at least one of them belonging to a body, that overlaps
// now and did not overlap after the previous step is reported once. Colliders
// of the same body never touch. A collider that is disabled and enabled again
// counts as new. Colliders that do not move cost nothing per step: only
// colliders that belong to a body, or that were moved, are looked at.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace ud {

using ColliderId = std::uint32_t;
inline constexpr ColliderId kNoCollider = 0xffffffffu;
using BodyId = std::uint32_t;
inline constexpr BodyId kNoBody = 0xffffffffu;

enum class ShapeKind : std::uint8_t { Box, Sphere };

// A collider's shape in world space. A box is oriented: centre, rotation and
// half extents (the object's scale already applied). A sphere uses centre and
// radius (largest scale axis applied).
struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0.0f};
  Quat rotation = identityQuat();
  Vec3 halfExtents{0.5f};
  float radius = 0.5f;
};

struct ColliderPair {
  ColliderId a;  // the lower id
  ColliderId b;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  ColliderId add(const WorldShape& shape, bool isTrigger, BodyId body);
  void remove(ColliderId id);
  // The collider's world shape changed (its object moved, turned or scaled).
  void move(ColliderId id, const WorldShape& shape);
  // Enabled means: collider enabled and its object active in the hierarchy.
  // Switching off drops every overlap it had, so switching on counts as new.
  void setEnabled(ColliderId id, bool enabled);
  void setTrigger(ColliderId id, bool isTrigger);
  void setBody(ColliderId id, BodyId body);

  // Runs the overlap test and returns the pairs that began to overlap since
  // the previous call, sorted by (a, b).
  const std::vector<ColliderPair>& step();

  bool overlapping(ColliderId a, ColliderId b) const;
  std::size_t size() const;

  struct Impl;

 private:
  Impl* impl_;
};

// Exact overlap of two world shapes (oriented boxes and spheres).
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace ud
