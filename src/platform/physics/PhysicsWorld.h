// Trigger contacts between colliders: a standalone world that knows shapes,
// bodies and flags, nothing of scene objects. The engine keeps one proxy per
// collider component and tells the world when a collider moved.
//
// After each step, every pair of enabled colliders, at least one of them a
// trigger and at least one of them belonging to a body, that overlaps now and
// did not count as overlapping after the previous step is reported once.
// Colliders of the same body never touch; colliders of no body never touch
// each other. Shapes that only touch (distance exactly 0) overlap.
//
// Cost: only colliders that changed since the previous step (added, moved,
// enabled, or given another body or trigger flag) are looked at, each with a
// tree query, so colliders that do not move cost nothing per step, and a
// step with no change costs nothing. Steady-state steps do not allocate.
// Colliders of no body live in their own tree, which the first step after
// many arrived (a level load) rebuilds once: a few milliseconds for ten
// thousand colliders, for much cheaper queries afterwards.
//
// Rules at the edges, so the engine can rely on them:
// - A disabled or removed collider drops every overlap it had: enabling it
//   again (or a new collider reusing its id) counts as new.
// - Changing a collider's body or trigger flag keeps overlaps that still
//   count, drops those that no longer do (e.g. it joined the other
//   collider's body, or neither collider is a trigger any more) and reports
//   overlaps that only now count as new, at the next step.
// - Ids are small integers, reused after remove(). An id that names no
//   collider throws std::out_of_range.
// - Negative half extents or radius are taken by magnitude (mirrored
//   objects). A shape with a NaN or infinite number touches nothing until a
//   finite shape is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  friend bool operator==(const ColliderPair&, const ColliderPair&) = default;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // A new collider starts enabled; its overlaps are found at the next step.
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
  // the previous call, sorted by (a, b). The vector stays as it is until the
  // next call, so colliders may be removed or switched off while its pairs
  // are delivered.
  const std::vector<ColliderPair>& step();

  // Whether the pair counted as overlapping after the last step (an eligible
  // pair, see above). Disabling or removing either one clears it at once.
  bool overlapping(ColliderId a, ColliderId b) const;
  // Colliders added and not removed.
  std::size_t size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Exact overlap of two world shapes (oriented boxes and spheres); touching
// counts. Boxes use the separating axis test on all 15 axes, with a tiny
// tolerance on the edge-cross-edge axes so parallel edges cannot fake a gap.
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace ud
