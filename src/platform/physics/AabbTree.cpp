#include "platform/physics/AabbTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/check/Assert.h"

namespace ud {

namespace {

Aabb fatten(const Aabb& tight) {
  const Vec3 m(AabbTree::kMargin);
  return {tight.lo - m, tight.hi + m};
}

}  // namespace

AabbTree::Proxy AabbTree::allocate() {
  if (free_ == kNull) {
    nodes_.emplace_back();
    return static_cast<Proxy>(nodes_.size() - 1);
  }
  const Proxy id = free_;
  free_ = at(id).parent;
  at(id) = Node{};
  return id;
}

void AabbTree::release(Proxy id) {
  Node& node = at(id);
  node.parent = free_;
  node.child1 = kNull;
  node.child2 = kNull;
  node.height = -1;
  free_ = id;
}

AabbTree::Proxy AabbTree::insert(const Aabb& tight, std::uint32_t user) {
  const Proxy leaf = allocate();
  Node& node = at(leaf);
  node.box = fatten(tight);
  node.user = user;
  node.height = 0;
  insertLeaf(leaf);
  ++leaves_;
  ++inserted_;
  return leaf;
}

void AabbTree::erase(Proxy proxy) {
  UD_ASSERT(proxy >= 0 && static_cast<std::size_t>(proxy) < nodes_.size() && at(proxy).isLeaf(),
            "a proxy the tree gave out");
  removeLeaf(proxy);
  release(proxy);
  --leaves_;
}

bool AabbTree::move(Proxy proxy, const Aabb& tight) {
  if (aabbContains(at(proxy).box, tight)) return false;
  removeLeaf(proxy);
  at(proxy).box = fatten(tight);
  insertLeaf(proxy);
  return true;
}

int AabbTree::height() const {
  return root_ == kNull ? -1 : at(root_).height;
}

void AabbTree::insertLeaf(Proxy leaf) {
  if (root_ == kNull) {
    root_ = leaf;
    at(leaf).parent = kNull;
    return;
  }

  // Walk down towards the sibling whose pairing with the leaf adds the least
  // surface area, counting the growth every ancestor inherits.
  const Aabb leafBox = at(leaf).box;
  Proxy index = root_;
  while (!at(index).isLeaf()) {
    const Node& node = at(index);
    const float area = aabbCost(node.box);
    const float combinedArea = aabbCost(aabbUnion(node.box, leafBox));
    const float cost = 2.0f * combinedArea;  // a new parent of this node and the leaf
    const float inherited = 2.0f * (combinedArea - area);

    auto descendCost = [&](Proxy child) {
      const Node& c = at(child);
      const float grown = aabbCost(aabbUnion(leafBox, c.box));
      return c.isLeaf() ? grown + inherited : grown - aabbCost(c.box) + inherited;
    };
    const float cost1 = descendCost(node.child1);
    const float cost2 = descendCost(node.child2);
    if (cost < cost1 && cost < cost2) break;
    index = cost1 < cost2 ? node.child1 : node.child2;
  }

  const Proxy sibling = index;
  const Proxy oldParent = at(sibling).parent;
  const Proxy newParent = allocate();  // may move nodes_: no references held here
  {
    Node& np = at(newParent);
    np.parent = oldParent;
    np.box = aabbUnion(leafBox, at(sibling).box);
    np.height = at(sibling).height + 1;
    np.child1 = sibling;
    np.child2 = leaf;
  }
  if (oldParent != kNull) {
    Node& op = at(oldParent);
    (op.child1 == sibling ? op.child1 : op.child2) = newParent;
  } else {
    root_ = newParent;
  }
  at(sibling).parent = newParent;
  at(leaf).parent = newParent;

  refit(at(leaf).parent);
}

void AabbTree::removeLeaf(Proxy leaf) {
  if (leaf == root_) {
    root_ = kNull;
    return;
  }
  const Proxy parent = at(leaf).parent;
  const Proxy grandParent = at(parent).parent;
  const Proxy sibling = at(parent).child1 == leaf ? at(parent).child2 : at(parent).child1;

  if (grandParent != kNull) {
    Node& gp = at(grandParent);
    (gp.child1 == parent ? gp.child1 : gp.child2) = sibling;
    at(sibling).parent = grandParent;
    release(parent);
    refit(grandParent);
  } else {
    root_ = sibling;
    at(sibling).parent = kNull;
    release(parent);
  }
  at(leaf).parent = kNull;
}

// Walks from `from` to the root, balancing and recomputing boxes and heights.
void AabbTree::refit(Proxy from) {
  Proxy index = from;
  while (index != kNull) {
    index = balance(index);
    Node& node = at(index);
    const Node& c1 = at(node.child1);
    const Node& c2 = at(node.child2);
    node.height = 1 + std::max(c1.height, c2.height);
    node.box = aabbUnion(c1.box, c2.box);
    index = node.parent;
  }
}

// If `ia` leans by more than one level, rotates its taller child up in its
// place. Returns the index of the node now at that place.
AabbTree::Proxy AabbTree::balance(Proxy ia) {
  Node& a = at(ia);
  if (a.isLeaf() || a.height < 2) return ia;

  const Proxy ib = a.child1;
  const Proxy ic = a.child2;
  Node& b = at(ib);
  Node& c = at(ic);
  const int lean = c.height - b.height;

  // Rotates `iup` (a child of a, `up`) above a; `stay` is a's other child.
  // Of up's children the taller stays with up, the shorter goes to a.
  auto rotate = [&](Proxy iup, Node& up, Node& stay, bool upWasChild2) {
    const Proxy i1 = up.child1;
    const Proxy i2 = up.child2;
    Node& n1 = at(i1);
    Node& n2 = at(i2);

    up.child1 = ia;
    up.parent = a.parent;
    a.parent = iup;
    if (up.parent != kNull) {
      Node& p = at(up.parent);
      (p.child1 == ia ? p.child1 : p.child2) = iup;
    } else {
      root_ = iup;
    }

    const bool keepFirst = n1.height > n2.height;
    const Proxy ikeep = keepFirst ? i1 : i2;
    const Proxy igive = keepFirst ? i2 : i1;
    Node& keep = at(ikeep);
    Node& give = at(igive);
    up.child2 = ikeep;
    (upWasChild2 ? a.child2 : a.child1) = igive;
    give.parent = ia;
    a.box = aabbUnion(stay.box, give.box);
    a.height = 1 + std::max(stay.height, give.height);
    up.box = aabbUnion(a.box, keep.box);
    up.height = 1 + std::max(a.height, keep.height);
  };

  if (lean > 1) {
    rotate(ic, c, b, true);
    return ic;
  }
  if (lean < -1) {
    rotate(ib, b, c, false);
    return ib;
  }
  return ia;
}

void AabbTree::rebuild() {
  inserted_ = 0;
  if (root_ == kNull) return;

  // Keep the leaves, free every inner node.
  items_.clear();
  inner_.clear();
  stack_.clear();
  stack_.push_back(root_);
  while (!stack_.empty()) {
    const Proxy id = stack_.back();
    stack_.pop_back();
    const Node& n = at(id);
    if (n.isLeaf()) {
      items_.push_back({n.box, 0.5f * n.box.lo + 0.5f * n.box.hi, id});
    } else {
      stack_.push_back(n.child1);
      stack_.push_back(n.child2);
      release(id);
    }
  }

  // Top-down without recursion (nested boxes can make the tree deep): each
  // task is a range of items_ to hang below `parent`. Inner nodes are listed
  // parents before children, so a backward pass fills in boxes and heights.
  struct Task {
    Proxy parent;
    bool second;
    std::size_t first;
    std::size_t last;
  };
  std::vector<Task> tasks{{kNull, false, 0, items_.size()}};
  while (!tasks.empty()) {
    const Task t = tasks.back();
    tasks.pop_back();
    Proxy node;
    if (t.last - t.first == 1) {
      node = items_[t.first].id;
    } else {
      node = allocate();  // reuses a freed inner node: nodes_ does not grow
      const std::size_t mid = split(t.first, t.last);
      tasks.push_back({node, false, t.first, mid});
      tasks.push_back({node, true, mid, t.last});
      inner_.push_back(node);
    }
    at(node).parent = t.parent;
    if (t.parent == kNull) {
      root_ = node;
    } else {
      (t.second ? at(t.parent).child2 : at(t.parent).child1) = node;
    }
  }
  for (auto it = inner_.rbegin(); it != inner_.rend(); ++it) {
    Node& n = at(*it);
    n.box = aabbUnion(at(n.child1).box, at(n.child2).box);
    n.height = 1 + std::max(at(n.child1).height, at(n.child2).height);
  }
}

// Orders items_[first, last) and returns where its second part starts,
// both parts non-empty.
std::size_t AabbTree::split(std::size_t first, std::size_t last) {
  const auto begin = items_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = items_.begin() + static_cast<std::ptrdiff_t>(last);
  if (last - first == 2) return first + 1;

  Aabb all = begin->box;
  Aabb centres{begin->centre, begin->centre};
  auto biggest = begin;
  float biggestCost = aabbCost(begin->box);
  for (auto it = begin + 1; it != end; ++it) {
    all = aabbUnion(all, it->box);
    centres = aabbUnion(centres, Aabb{it->centre, it->centre});
    const float cost = aabbCost(it->box);
    if (cost > biggestCost) {
      biggest = it;
      biggestCost = cost;
    }
  }
  // A leaf that takes up most of the branch would make whichever part holds
  // it as large as the branch; on its own it costs one test per query.
  if (biggestCost >= 0.5f * aabbCost(all)) {
    std::iter_swap(begin, biggest);
    return first + 1;
  }

  // Binned surface area heuristic along the axis the centres spread most.
  constexpr int kBins = 16;
  const Vec3 extent = centres.hi - centres.lo;
  const int axis =
      extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  const std::size_t total = last - first;
  const float lo = centres.lo[axis];
  const float scale = static_cast<float>(kBins) / extent[axis];
  if (!(extent[axis] > 0.0f) || !std::isfinite(extent[axis]) || !std::isfinite(scale)) {
    return first + total / 2;  // every centre in one spot
  }
  auto binOf = [&](const Item& item) {
    return std::min(kBins - 1, static_cast<int>((item.centre[axis] - lo) * scale));
  };
  const Vec3 inf(std::numeric_limits<float>::infinity());
  Aabb boxes[kBins];
  int counts[kBins] = {};
  for (Aabb& box : boxes) box = {inf, -inf};
  for (auto it = begin; it != end; ++it) {
    const int b = binOf(*it);
    boxes[b] = aabbUnion(boxes[b], it->box);
    ++counts[b];
  }
  // rightCost[b]: the cost of bins b and up as one part, swept from the right.
  float rightCost[kBins] = {};
  Aabb acc{inf, -inf};
  int n = 0;
  for (int b = kBins - 1; b > 0; --b) {
    acc = aabbUnion(acc, boxes[b]);
    n += counts[b];
    rightCost[b] = n == 0 ? 0.0f : aabbCost(acc) * static_cast<float>(n);
  }
  float bestCost = 0.0f;
  int bestSplit = -1;
  acc = {inf, -inf};
  n = 0;
  for (int b = 0; b < kBins - 1; ++b) {
    acc = aabbUnion(acc, boxes[b]);
    n += counts[b];
    if (n == 0 || static_cast<std::size_t>(n) == total) continue;
    const float cost = aabbCost(acc) * static_cast<float>(n) + rightCost[b + 1];
    if (bestSplit < 0 || cost < bestCost) {
      bestCost = cost;
      bestSplit = b;
    }
  }
  // The lowest and highest centres fall in the first and last bins, so some
  // split leaves both parts non-empty.
  const auto mid =
      std::partition(begin, end, [&](const Item& it) { return binOf(it) <= bestSplit; });
  return static_cast<std::size_t>(mid - items_.begin());
}

const char* AabbTree::check() const {
  if (root_ == kNull) return leaves_ == 0 ? "" : "empty tree counts leaves";
  if (at(root_).parent != kNull) return "root has a parent";

  std::size_t reached = 0;
  std::size_t leaves = 0;
  std::vector<Proxy> todo{root_};
  while (!todo.empty()) {
    const Proxy id = todo.back();
    todo.pop_back();
    ++reached;
    const Node& n = at(id);
    if (n.height < 0) return "a free node is in the tree";
    if (n.isLeaf()) {
      if (n.child2 != kNull) return "a leaf has a second child";
      if (n.height != 0) return "a leaf's height is not 0";
      ++leaves;
      continue;
    }
    if (n.child2 == kNull) return "an inner node has one child";
    const Node& c1 = at(n.child1);
    const Node& c2 = at(n.child2);
    if (c1.parent != id || c2.parent != id) return "a child does not point back to its parent";
    if (n.height != 1 + std::max(c1.height, c2.height)) return "an inner node's height is wrong";
    if (!aabbContains(n.box, c1.box) || !aabbContains(n.box, c2.box))
      return "an inner node's box does not hold its children";
    todo.push_back(n.child1);
    todo.push_back(n.child2);
  }
  if (leaves != leaves_) return "leaf count differs from the leaves reached";

  std::size_t freeCount = 0;
  for (Proxy id = free_; id != kNull; id = at(id).parent) {
    if (at(id).height != -1) return "a node on the free list is in use";
    if (++freeCount > nodes_.size()) return "the free list loops";
  }
  if (reached + freeCount != nodes_.size()) return "nodes are lost (neither reached nor free)";
  return "";
}

}  // namespace ud
