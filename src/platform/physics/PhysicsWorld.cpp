#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/physics/AabbTree.h"

namespace ud {

namespace {

// A shape ready for the narrow phase: the rotation as a matrix whose
// columns are the box's axes, sizes by magnitude.
struct Solid {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{0.0f};
  glm::mat3 axes{1.0f};
  Vec3 half{0.5f};
  float radius = 0.5f;
};

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finiteShape(const WorldShape& s) {
  if (!finite(s.center)) return false;
  if (s.kind == ShapeKind::Sphere) return std::isfinite(s.radius);
  return finite(s.halfExtents) && std::isfinite(s.rotation.x) && std::isfinite(s.rotation.y) &&
         std::isfinite(s.rotation.z) && std::isfinite(s.rotation.w);
}

Solid makeSolid(const WorldShape& s) {
  Solid out;
  out.kind = s.kind;
  out.center = s.center;
  out.half = glm::abs(s.halfExtents);
  out.radius = std::fabs(s.radius);
  // The engine's rotations are unit already; normalising guards against
  // drift and makes a zero quaternion the identity rather than a collapse.
  if (s.kind == ShapeKind::Box) out.axes = glm::mat3_cast(glm::normalize(s.rotation));
  return out;
}

// The box around a solid, grown by a hair so that rounding in the rotated
// extents can never hide a contact the narrow phase would accept.
Aabb boundsOf(const Solid& s) {
  Vec3 extent;
  if (s.kind == ShapeKind::Sphere) {
    extent = Vec3(s.radius);
  } else {
    const glm::mat3& m = s.axes;
    extent = glm::abs(m[0]) * s.half.x + glm::abs(m[1]) * s.half.y + glm::abs(m[2]) * s.half.z;
  }
  const Vec3 a = glm::abs(s.center);
  const float scale = std::max({a.x, a.y, a.z, extent.x, extent.y, extent.z});
  extent += Vec3(1e-5f * scale + 1e-6f);
  return {s.center - extent, s.center + extent};
}

bool sphereSphere(const Solid& a, const Solid& b) {
  const Vec3 d = b.center - a.center;
  const float r = a.radius + b.radius;
  return glm::dot(d, d) <= r * r;
}

bool sphereBox(const Solid& sphere, const Solid& box) {
  // The sphere's centre in the box's frame; the closest point of the box is
  // that point clamped to the extents (the centre itself when inside).
  const Vec3 local = glm::transpose(box.axes) * (sphere.center - box.center);
  const Vec3 closest = glm::clamp(local, -box.half, box.half);
  const Vec3 d = local - closest;
  return glm::dot(d, d) <= sphere.radius * sphere.radius;
}

// Separating axis test for two oriented boxes: the 3 face axes of each and
// the 9 cross products of their edges. Face axes use exact magnitudes so
// touching boxes (even a thousand-unit ground) stay exact; the cross axes
// get a small epsilon because for parallel edges they degenerate to nearly
// zero and rounding alone could claim a gap.
bool boxBox(const Solid& a, const Solid& b) {
  constexpr float kEps = 1e-6f;
  float r[3][3];
  float ar[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      ar[i][j] = std::fabs(r[i][j]);
    }
  }
  const Vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  const Vec3& ea = a.half;
  const Vec3& eb = b.half;

  for (int i = 0; i < 3; ++i) {
    const float rb = eb.x * ar[i][0] + eb.y * ar[i][1] + eb.z * ar[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea.x * ar[0][j] + ea.y * ar[1][j] + ea.z * ar[2][j];
    const float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(dist) > ra + eb[j]) return false;
  }

  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) ar[i][j] += kEps;
  }
  // Axis a_i x b_j. With i1, i2 the other two axes of a (cyclic) and j1, j2
  // those of b, the projections reduce to entries of r.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      const float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(dist) > ra + rb) return false;
    }
  }
  return true;
}

bool solidsOverlap(const Solid& a, const Solid& b) {
  if (a.kind == ShapeKind::Sphere) {
    return b.kind == ShapeKind::Sphere ? sphereSphere(a, b) : sphereBox(a, b);
  }
  return b.kind == ShapeKind::Sphere ? sphereBox(b, a) : boxBox(a, b);
}

std::uint64_t pairKey(ColliderId x, ColliderId y) {
  const ColliderId lo = std::min(x, y);
  const ColliderId hi = std::max(x, y);
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

ColliderId keyLow(std::uint64_t k) {
  return static_cast<ColliderId>(k >> 32);
}
ColliderId keyHigh(std::uint64_t k) {
  return static_cast<ColliderId>(k & 0xffffffffu);
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Collider {
    Solid solid;
    Aabb box;
    // In a tree exactly while live, enabled and finite: bodyTree when the
    // collider has a body, staticTree otherwise.
    AabbTree::Proxy proxy = AabbTree::kNull;
    BodyId body = kNoBody;
    bool trigger = false;
    bool enabled = true;
    bool finite = true;
    bool live = false;
  };

  std::vector<Collider> colliders;
  std::vector<ColliderId> freeIds;
  std::size_t liveCount = 0;

  // Two trees: colliders of no body never pair with each other, so a moved
  // one only needs to look among the (few) body colliders.
  AabbTree staticTree;
  AabbTree bodyTree;

  // Colliders to look at in the next step; dirty[id] marks membership.
  std::vector<ColliderId> dirtyList;
  std::vector<std::uint8_t> dirty;

  // Pair keys (low id << 32 | high id), sorted: the overlaps that counted
  // after the last step. The others are scratch kept for their capacity.
  std::vector<std::uint64_t> touching;
  std::vector<std::uint64_t> found;
  std::vector<std::uint64_t> merged;
  std::vector<ColliderPair> reported;

  Collider& get(ColliderId id, const char* what) {
    if (id >= colliders.size() || !colliders[id].live) {
      throw std::out_of_range(std::string("PhysicsWorld::") + what + ": no collider with id " +
                              std::to_string(id));
    }
    return colliders[id];
  }

  AabbTree& treeFor(const Collider& c) { return c.body != kNoBody ? bodyTree : staticTree; }

  void markDirty(ColliderId id) {
    if (dirty[id]) return;
    dirty[id] = 1;
    dirtyList.push_back(id);
  }

  void setShape(Collider& c, const WorldShape& shape) {
    c.finite = finiteShape(shape);
    if (c.finite) {
      c.solid = makeSolid(shape);
      c.box = boundsOf(c.solid);
    }
  }

  // Puts the collider into or out of its tree to match its flags.
  void syncProxy(ColliderId id) {
    Collider& c = colliders[id];
    const bool want = c.live && c.enabled && c.finite;
    if (want && c.proxy == AabbTree::kNull) {
      c.proxy = treeFor(c).insert(c.box, id);
    } else if (!want && c.proxy != AabbTree::kNull) {
      treeFor(c).erase(c.proxy);
      c.proxy = AabbTree::kNull;
    }
  }

  void dropPairs(ColliderId id) {
    std::erase_if(touching, [id](std::uint64_t k) { return keyLow(k) == id || keyHigh(k) == id; });
  }

  static bool eligible(const Collider& x, const Collider& y) {
    return (x.trigger || y.trigger) && x.body != y.body && (x.body != kNoBody || y.body != kNoBody);
  }

  void findPairs(ColliderId id) {
    const Collider& c = colliders[id];
    auto visit = [&](std::uint32_t other) {
      if (other == id) return;
      // Both changed: only the lower id's query tests the pair, so it is
      // tested once. Queries are symmetric, so that side does find it.
      if (dirty[other] && other < id) return;
      const Collider& o = colliders[other];
      if (!eligible(c, o) || !aabbOverlap(c.box, o.box)) return;
      if (solidsOverlap(c.solid, o.solid)) found.push_back(pairKey(id, other));
    };
    bodyTree.query(c.box, visit);
    if (c.body != kNoBody) staticTree.query(c.box, visit);
  }

  void step() {
    reported.clear();
    if (dirtyList.empty()) return;

    // Once most of the static colliders arrived since the last rebuild (a
    // level just loaded), rebuilding beats living with an incremental tree.
    const std::size_t fresh = staticTree.insertedSinceRebuild();
    if (fresh >= 64 && 2 * fresh >= staticTree.leafCount()) staticTree.rebuild();

    found.clear();
    for (ColliderId id : dirtyList) {
      if (colliders[id].proxy != AabbTree::kNull) findPairs(id);
    }
    std::sort(found.begin(), found.end());

    // New: found now, not touching before. Every found pair involves a
    // changed collider, so the merged set is the untouched old pairs plus
    // the found ones, two sorted runs with no key in common.
    merged.clear();
    auto old = touching.begin();
    for (std::uint64_t k : found) {
      while (old != touching.end() && *old < k) {
        if (!dirty[keyLow(*old)] && !dirty[keyHigh(*old)]) merged.push_back(*old);
        ++old;
      }
      if (old != touching.end() && *old == k) {
        ++old;
      } else {
        reported.push_back({keyLow(k), keyHigh(k)});
      }
      merged.push_back(k);
    }
    for (; old != touching.end(); ++old) {
      if (!dirty[keyLow(*old)] && !dirty[keyHigh(*old)]) merged.push_back(*old);
    }
    touching.swap(merged);

    for (ColliderId id : dirtyList) dirty[id] = 0;
    dirtyList.clear();
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

ColliderId PhysicsWorld::add(const WorldShape& shape, bool isTrigger, BodyId body) {
  Impl& w = *impl_;
  ColliderId id;
  if (!w.freeIds.empty()) {
    id = w.freeIds.back();
    w.freeIds.pop_back();
  } else {
    if (w.colliders.size() >= kNoCollider)
      throw std::length_error("PhysicsWorld: too many colliders");
    id = static_cast<ColliderId>(w.colliders.size());
    w.colliders.emplace_back();
    w.dirty.push_back(0);
  }
  Impl::Collider& c = w.colliders[id];
  c = Impl::Collider{};
  c.live = true;
  c.trigger = isTrigger;
  c.body = body;
  w.setShape(c, shape);
  w.syncProxy(id);
  w.markDirty(id);
  ++w.liveCount;
  return id;
}

void PhysicsWorld::remove(ColliderId id) {
  Impl& w = *impl_;
  w.get(id, "remove").live = false;
  w.syncProxy(id);
  w.dropPairs(id);
  w.freeIds.push_back(id);
  --w.liveCount;
}

void PhysicsWorld::move(ColliderId id, const WorldShape& shape) {
  Impl& w = *impl_;
  Impl::Collider& c = w.get(id, "move");
  w.setShape(c, shape);
  if (c.proxy != AabbTree::kNull && c.finite) {
    w.treeFor(c).move(c.proxy, c.box);
  } else {
    w.syncProxy(id);
  }
  w.markDirty(id);
}

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  Impl::Collider& c = w.get(id, "setEnabled");
  if (c.enabled == enabled) return;
  c.enabled = enabled;
  w.syncProxy(id);
  if (enabled) {
    w.markDirty(id);
  } else {
    w.dropPairs(id);
  }
}

void PhysicsWorld::setTrigger(ColliderId id, bool isTrigger) {
  Impl& w = *impl_;
  Impl::Collider& c = w.get(id, "setTrigger");
  if (c.trigger == isTrigger) return;
  c.trigger = isTrigger;
  w.markDirty(id);
}

void PhysicsWorld::setBody(ColliderId id, BodyId body) {
  Impl& w = *impl_;
  Impl::Collider& c = w.get(id, "setBody");
  if (c.body == body) return;
  // The collider changes trees: out of the old one before the body changes.
  if (c.proxy != AabbTree::kNull) {
    w.treeFor(c).erase(c.proxy);
    c.proxy = AabbTree::kNull;
  }
  c.body = body;
  w.syncProxy(id);
  w.markDirty(id);
}

const std::vector<ColliderPair>& PhysicsWorld::step() {
  impl_->step();
  return impl_->reported;
}

bool PhysicsWorld::overlapping(ColliderId a, ColliderId b) const {
  if (a == b) return false;
  const auto& t = impl_->touching;
  return std::binary_search(t.begin(), t.end(), pairKey(a, b));
}

std::size_t PhysicsWorld::size() const {
  return impl_->liveCount;
}

bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!finiteShape(a) || !finiteShape(b)) return false;
  return solidsOverlap(makeSolid(a), makeSolid(b));
}

}  // namespace ud
