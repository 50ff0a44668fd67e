// A dynamic bounding-volume tree of axis-aligned boxes, the broadphase of the
// trigger world. Leaves hold "fat" boxes, the collider's box grown by a small
// margin, so a collider that jiggles inside its margin never touches the tree.
// Insertion picks the sibling that grows the tree's surface area least and
// rotations keep it balanced, so a query costs O(log n + k). Incremental
// insertion builds a mediocre tree when a whole level arrives at once, so
// rebuild() remakes it top-down (surface area heuristic) for static sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace ud {

struct Aabb {
  Vec3 lo{0.0f};
  Vec3 hi{0.0f};
};

// Closed boxes: boxes that only touch overlap.
inline bool aabbOverlap(const Aabb& a, const Aabb& b) {
  return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y &&
         a.lo.z <= b.hi.z && b.lo.z <= a.hi.z;
}

inline bool aabbContains(const Aabb& outer, const Aabb& inner) {
  return outer.lo.x <= inner.lo.x && outer.lo.y <= inner.lo.y && outer.lo.z <= inner.lo.z &&
         inner.hi.x <= outer.hi.x && inner.hi.y <= outer.hi.y && inner.hi.z <= outer.hi.z;
}

inline Aabb aabbUnion(const Aabb& a, const Aabb& b) {
  return {glm::min(a.lo, b.lo), glm::max(a.hi, b.hi)};
}

// Half the surface area: the insertion cost of a box.
inline float aabbCost(const Aabb& a) {
  const Vec3 d = a.hi - a.lo;
  return d.x * d.y + d.y * d.z + d.z * d.x;
}

class AabbTree {
 public:
  using Proxy = std::int32_t;
  static constexpr Proxy kNull = -1;
  // How far a leaf's box reaches past its collider. A tenth of a unit is a
  // few frames of a slow mover; larger would mean more false candidates.
  static constexpr float kMargin = 0.1f;

  Proxy insert(const Aabb& tight, std::uint32_t user);
  void erase(Proxy proxy);
  // The collider's box changed. Returns true when the leaf had to be
  // re-inserted (the new box left the fat one); its proxy stays the same.
  bool move(Proxy proxy, const Aabb& tight);

  // Calls visit(user) for every leaf whose fat box overlaps `box`. Not
  // reentrant: the traversal stack is a member so queries do not allocate.
  template <class Visit>
  void query(const Aabb& box, Visit&& visit) {
    if (root_ == kNull) return;
    stack_.clear();
    stack_.push_back(root_);
    while (!stack_.empty()) {
      const Node& node = nodes_[static_cast<std::size_t>(stack_.back())];
      stack_.pop_back();
      if (!aabbOverlap(node.box, box)) continue;
      if (node.isLeaf()) {
        visit(node.user);
      } else {
        stack_.push_back(node.child1);
        stack_.push_back(node.child2);
      }
    }
  }

  // Remakes the inner nodes top-down from the current leaves, splitting
  // where the surface area heuristic says and giving leaves that dwarf the
  // rest of their branch (a ground plane) a branch of their own. Proxies
  // stay valid. O(n log n); meant for after a level has loaded.
  void rebuild();
  // Leaves inserted (not moved) since the last rebuild, to decide when one
  // pays off.
  std::size_t insertedSinceRebuild() const { return inserted_; }

  const Aabb& fatBox(Proxy proxy) const { return nodes_[static_cast<std::size_t>(proxy)].box; }
  std::size_t leafCount() const { return leaves_; }
  // Height of the root, 0 for a single leaf, -1 when empty.
  int height() const;
  // Checks every invariant (links, heights, balance, boxes holding their
  // children, free list). Empty when fine, else what is broken. For tests.
  const char* check() const;

 private:
  struct Node {
    Aabb box;
    Proxy parent = kNull;  // next free node while on the free list
    Proxy child1 = kNull;
    Proxy child2 = kNull;
    std::int32_t height = 0;  // -1 while free
    std::uint32_t user = 0;
    bool isLeaf() const { return child1 == kNull; }
  };

  Proxy allocate();
  void release(Proxy id);
  void insertLeaf(Proxy leaf);
  void removeLeaf(Proxy leaf);
  Proxy balance(Proxy a);
  void refit(Proxy from);
  std::size_t split(std::size_t first, std::size_t last);
  Node& at(Proxy id) { return nodes_[static_cast<std::size_t>(id)]; }
  const Node& at(Proxy id) const { return nodes_[static_cast<std::size_t>(id)]; }

  std::vector<Node> nodes_;
  std::vector<Proxy> stack_;
  // Rebuild scratch: the leaves with their boxes and centres side by side
  // (partitioning them beats chasing node indices), and the inner nodes.
  struct Item {
    Aabb box;
    Vec3 centre;
    Proxy id;
  };
  std::vector<Item> items_;
  std::vector<Proxy> inner_;
  Proxy root_ = kNull;
  Proxy free_ = kNull;
  std::size_t leaves_ = 0;
  std::size_t inserted_ = 0;
};

}  // namespace ud
