#include "platform/physics/AabbTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ud {
namespace {

Aabb boxAt(Vec3 c, Vec3 half) {
  return {c - half, c + half};
}

std::vector<std::uint32_t> queryAll(AabbTree& tree, const Aabb& q) {
  std::vector<std::uint32_t> out;
  tree.query(q, [&](std::uint32_t user) { out.push_back(user); });
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AabbTree, EmptyTreeFindsNothing) {
  AabbTree tree;
  EXPECT_EQ(tree.height(), -1);
  EXPECT_TRUE(queryAll(tree, boxAt({0, 0, 0}, Vec3(1e6f))).empty());
  EXPECT_STREQ(tree.check(), "");
}

TEST(AabbTree, LeavesAreFattenedByTheMargin) {
  AabbTree tree;
  const AabbTree::Proxy p = tree.insert(boxAt({0, 0, 0}, Vec3(1)), 7);
  EXPECT_EQ(tree.fatBox(p).hi.x, 1.0f + AabbTree::kMargin);
  // A move inside the margin leaves the leaf alone; a longer one re-inserts.
  EXPECT_FALSE(tree.move(p, boxAt({0.05f, 0, 0}, Vec3(1))));
  EXPECT_TRUE(tree.move(p, boxAt({0.5f, 0, 0}, Vec3(1))));
  EXPECT_EQ(queryAll(tree, boxAt({1.55f, 0, 0}, Vec3(0.01f))), std::vector<std::uint32_t>{7});
  EXPECT_TRUE(queryAll(tree, boxAt({-0.65f, 0, 0}, Vec3(0.01f))).empty());
  EXPECT_STREQ(tree.check(), "");
}

// Random inserts, moves, erases and now and then a rebuild; after each batch
// the tree is sound and every query returns exactly the leaves a scan over
// all fat boxes returns.
TEST(AabbTree, RandomEditsMatchAScan) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
  std::uniform_real_distribution<float> size(0.1f, 8.0f);
  std::uniform_real_distribution<float> step(-2.0f, 2.0f);
  std::uniform_int_distribution<int> op(0, 9);

  AabbTree tree;
  struct Leaf {
    AabbTree::Proxy proxy;
    Vec3 c;
    Vec3 h;
  };
  std::vector<Leaf> leaves;  // index = user
  std::vector<bool> live;
  // A ground much larger than everything else.
  leaves.push_back(
      {tree.insert(boxAt({0, -1, 0}, {5000, 1, 5000}), 0), {0, -1, 0}, {5000, 1, 5000}});
  live.push_back(true);

  for (int round = 0; round < 300; ++round) {
    for (int k = 0; k < 10; ++k) {
      const int o = op(rng);
      const std::size_t n = leaves.size();
      std::uniform_int_distribution<std::size_t> pick(1, std::max<std::size_t>(1, n - 1));
      if (o < 4 || n < 2) {
        const Vec3 c(pos(rng), pos(rng), pos(rng));
        const Vec3 h(size(rng), size(rng), size(rng));
        leaves.push_back({tree.insert(boxAt(c, h), static_cast<std::uint32_t>(n)), c, h});
        live.push_back(true);
      } else if (o < 8) {
        const std::size_t i = pick(rng);
        if (!live[i]) continue;
        leaves[i].c += Vec3(step(rng), step(rng), step(rng));
        tree.move(leaves[i].proxy, boxAt(leaves[i].c, leaves[i].h));
      } else {
        const std::size_t i = pick(rng);
        if (!live[i]) continue;
        tree.erase(leaves[i].proxy);
        live[i] = false;
      }
    }
    if (round % 37 == 36) {
      tree.rebuild();
      EXPECT_EQ(tree.insertedSinceRebuild(), 0u);
    }
    ASSERT_STREQ(tree.check(), "") << "round " << round;

    const Aabb q = boxAt({pos(rng), pos(rng), pos(rng)}, Vec3(size(rng) * 3));
    std::vector<std::uint32_t> scan;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      if (live[i] && aabbOverlap(tree.fatBox(leaves[i].proxy), q))
        scan.push_back(static_cast<std::uint32_t>(i));
    }
    ASSERT_EQ(queryAll(tree, q), scan) << "round " << round;
  }
  const std::size_t count = static_cast<std::size_t>(std::count(live.begin(), live.end(), true));
  EXPECT_EQ(tree.leafCount(), count);
  // Balanced: far below the count, within a small factor of log2.
  EXPECT_LE(tree.height(), 3 * static_cast<int>(std::ceil(std::log2(count + 1))));
}

TEST(AabbTree, SortedInsertsStayShallow) {
  // Leaves arriving in order along a line are the worst case for a tree
  // without rotations (it degenerates into a list).
  AabbTree tree;
  for (int i = 0; i < 4096; ++i)
    tree.insert(boxAt({static_cast<float>(i) * 2.0f, 0, 0}, Vec3(0.5f)), i);
  EXPECT_STREQ(tree.check(), "");
  EXPECT_LE(tree.height(), 24);
}

TEST(AabbTree, RebuildKeepsProxiesAndBalances) {
  AabbTree tree;
  std::vector<AabbTree::Proxy> proxies;
  // A ground, a row of houses inserted in order, and a stack of identical
  // and nested boxes (no split separates their centres).
  proxies.push_back(tree.insert(boxAt({0, -1, 0}, {5000, 1, 5000}), 0));
  for (int i = 1; i <= 2000; ++i)
    proxies.push_back(tree.insert(boxAt({static_cast<float>(i) * 3.0f, 2, 0}, Vec3(1, 2, 1)), i));
  for (int i = 0; i < 20; ++i)
    proxies.push_back(
        tree.insert(boxAt({-50, 0, 0}, Vec3(1.0f + static_cast<float>(i))), 2001 + i));
  for (int i = 0; i < 20; ++i)
    proxies.push_back(tree.insert(boxAt({-500, 0, 0}, Vec3(1.0f)), 2021 + i));
  tree.rebuild();
  ASSERT_STREQ(tree.check(), "");
  EXPECT_EQ(tree.leafCount(), proxies.size());
  EXPECT_LE(tree.height(), 45);

  EXPECT_EQ(queryAll(tree, boxAt({30, 0.5f, 0}, Vec3(0.5f))), (std::vector<std::uint32_t>{0, 10}));
  EXPECT_EQ(queryAll(tree, boxAt({-500, 0, 0}, Vec3(0.1f))).size(), 21u);
  // Proxies handed out before the rebuild still work.
  tree.move(proxies[10], boxAt({-3000, 2, 0}, Vec3(1)));
  tree.erase(proxies[11]);
  ASSERT_STREQ(tree.check(), "");
  EXPECT_EQ(queryAll(tree, boxAt({30, 0.5f, 0}, Vec3(0.5f))), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(queryAll(tree, boxAt({-3000, 0.5f, 0}, Vec3(0.5f))),
            (std::vector<std::uint32_t>{0, 10}));
}

}  // namespace
}  // namespace ud
