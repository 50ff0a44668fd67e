/*
 * Checks shapesOverlap, the yes-or-no test for two world-space shapes, in three ways. A table of
 * spheres and boxes that are apart, touching or nested is asked in both argument orders. Separate
 * tests pin down the answer for numbers that are not finite and for an all-zero rotation. Last,
 * 20000 random pairs of turned boxes are compared with a second method, which clips the edges of
 * each box against the other and leaves pairs within a small margin of touching undecided.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "platform/physics/PhysicsWorld.h"
#include "shapes.h"

namespace ud {
namespace {

using test::box;
using test::sphere;
using test::turn;

const Vec3 kUnit(1.0f);
const Quat kQuarterZ = turn({0, 0, 1}, 45.0f);  // a box turned so a corner points along +x
// Ridges: a unit box turned 45 deg about z has an edge along z at
// x = sqrt 2; one turned 45 deg about y, centred at x = d, has an edge along
// y at x = d - sqrt 2. For d between 2 sqrt 2 and 1 + 2 sqrt 2 only the x
// axis (z cross y, no face normal of either) separates them.
const Quat kRidgeY = turn({0, 1, 0}, 45.0f);

struct Case {
  const char* name;
  WorldShape a;
  WorldShape b;
  bool overlap;
};

// Exact touching counts as overlap: unit spheres 2 apart must hit. For the corner cases, a sphere
// centred at (1.8, 1.8) is 0.8 * sqrt 2 = 1.13 from the corner (1, 1) and misses with radius 1,
// while one at (1.5, 1.5) is 0.71 away and hits even with radius 0.8. Against the box turned 45
// degrees that last sphere faces a side at distance 1 from 2.12 away, a gap of 1.12, and misses.
const Case kCases[] = {
    // Spheres.
    {"spheres apart", sphere({0, 0, 0}, 1), sphere({3, 0, 0}, 1), false},
    {"spheres touching", sphere({0, 0, 0}, 1), sphere({2, 0, 0}, 1), true},
    {"spheres overlapping", sphere({0, 0, 0}, 1), sphere({1, 1, 1}, 1), true},
    {"sphere deep inside sphere", sphere({0, 0, 0}, 5), sphere({0.5f, 0, 0}, 0.1f), true},
    {"point sphere on a sphere", sphere({0, 0, 0}, 1), sphere({0, 1, 0}, 0), true},

    // Sphere and box.
    {"sphere touching box face", box({0, 0, 0}, kUnit), sphere({2, 0, 0}, 1), true},
    {"sphere off box face", box({0, 0, 0}, kUnit), sphere({2.01f, 0, 0}, 1), false},
    {"sphere near a corner, bounds overlap", box({0, 0, 0}, kUnit), sphere({1.8f, 1.8f, 0}, 1),
     false},
    {"sphere over a corner", box({0, 0, 0}, kUnit), sphere({1.5f, 1.5f, 0}, 1), true},
    {"small sphere deep in box", box({0, 0, 0}, Vec3(10)), sphere({3, -2, 1}, 0.5f), true},
    {"box deep in sphere", sphere({0, 0, 0}, 10), box({1, 1, 1}, kUnit), true},
    {"sphere reaches a turned box's corner", box({0, 0, 0}, kUnit, kQuarterZ),
     sphere({2.3f, 0, 0}, 1), true},
    {"sphere misses a turned box's face", box({0, 0, 0}, kUnit, kQuarterZ),
     sphere({1.5f, 1.5f, 0}, 0.8f), false},
    {"sphere over an unturned box's corner", box({0, 0, 0}, kUnit), sphere({1.5f, 1.5f, 0}, 0.8f),
     true},
    {"negative half extents count by size", box({0, 0, 0}, -kUnit), sphere({1.9f, 0, 0}, 1), true},

    // Boxes, axis-aligned.
    {"boxes apart", box({0, 0, 0}, kUnit), box({2.5f, 0, 0}, kUnit), false},
    {"boxes touching faces", box({0, 0, 0}, kUnit), box({2, 0.5f, -0.5f}, kUnit), true},
    {"boxes touching edges", box({0, 0, 0}, kUnit), box({2, 2, 0}, kUnit), true},
    {"boxes touching corners", box({0, 0, 0}, kUnit), box({2, 2, 2}, kUnit), true},
    {"boxes overlapping", box({0, 0, 0}, kUnit), box({1.5f, 0, 1}, kUnit), true},
    {"box deep inside box", box({0, 0, 0}, Vec3(10)), box({1, 2, 3}, Vec3(0.1f)), true},
    {"flat box on box", box({0, 1, 0}, {3, 0, 3}), box({0, 0, 0}, kUnit), true},
    {"half-turned box touching", box({0, 0, 0}, kUnit),
     box({0, 2, 0}, kUnit, Quat(0.0f, 0.0f, 1.0f, 0.0f)), true},

    // Boxes, turned.
    {"turned box's corner inside", box({0, 0, 0}, kUnit), box({2.3f, 0, 0}, kUnit, kQuarterZ),
     true},
    {"turned box's corner short", box({0, 0, 0}, kUnit), box({2.5f, 0, 0}, kUnit, kQuarterZ),
     false},
    {"turned boxes 1e-3 apart", box({0, 0, 0}, kUnit, kQuarterZ),
     box({2 * std::sqrt(2.0f) + 1e-3f, 0, 0}, kUnit, kQuarterZ), false},
    {"turned boxes 1e-3 deep", box({0, 0, 0}, kUnit, kQuarterZ),
     box({2 * std::sqrt(2.0f) - 1e-3f, 0, 0}, kUnit, kQuarterZ), true},
    {"ridges crossing", box({0, 0, 0}, kUnit, kQuarterZ), box({2.7f, 0, 0}, kUnit, kRidgeY), true},
    {"ridges apart, only an edge axis shows it", box({0, 0, 0}, kUnit, kQuarterZ),
     box({3.2f, 0, 0}, kUnit, kRidgeY), false},
    {"parallel turned boxes overlapping", box({0, 0, 0}, kUnit, turn({1, 2, 3}, 33)),
     box({0.3f, 0.2f, 0.1f}, kUnit, turn({1, 2, 3}, 33)), true},
    {"parallel turned boxes apart", box({0, 0, 0}, kUnit, turn({0, 1, 0}, 30)),
     box(turn({0, 1, 0}, 30) * Vec3(2.01f, 0, 0), kUnit, turn({0, 1, 0}, 30)), false},
    {"identical boxes", box({4, 5, 6}, {1, 2, 3}, turn({1, 1, 0}, 70)),
     box({4, 5, 6}, {1, 2, 3}, turn({1, 1, 0}, 70)), true},

    // A ground of ten thousand units and a small body.
    {"small box standing on the ground", box({0, -0.5f, 0}, {5000, 0.5f, 5000}),
     box({1234.5f, 0.5f, -987.25f}, Vec3(0.5f)), true},
    {"small box just above the ground", box({0, -0.5f, 0}, {5000, 0.5f, 5000}),
     box({1234.5f, 0.51f, -987.25f}, Vec3(0.5f)), false},
    {"turned box dipping into the ground", box({0, -0.5f, 0}, {5000, 0.5f, 5000}),
     box({-4000, 0.69f, 10}, Vec3(0.5f), kQuarterZ), true},
    {"sphere at the ground's far edge", box({0, -0.5f, 0}, {5000, 0.5f, 5000}),
     sphere({4999.9f, 0.4f, 0}, 0.5f), true},
    {"sphere past the ground's edge", box({0, -0.5f, 0}, {5000, 0.5f, 5000}),
     sphere({5000.6f, 0.4f, 0}, 0.5f), false},
};

class NarrowPhase : public testing::TestWithParam<Case> {};

// Swapping the arguments must not change the answer, so one row for a sphere and a box covers both
// orders of the two kinds.
TEST_P(NarrowPhase, MatchesExpectedBothWays) {
  const Case& c = GetParam();
  EXPECT_EQ(shapesOverlap(c.a, c.b), c.overlap);
  EXPECT_EQ(shapesOverlap(c.b, c.a), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(Table, NarrowPhase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& instance) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them unique, so "boxes touching faces" becomes
                           // "boxes_touching_faces". Two rows whose names differ only in
                           // punctuation would clash. The cast matters because isalnum is
                           // undefined for negative char values.
                           for (const char* p = instance.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(NarrowPhaseEdges, NonFiniteShapesTouchNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(shapesOverlap(box({nan, 0, 0}, kUnit), box({0, 0, 0}, kUnit)));
  // An infinite radius would reach everything by plain arithmetic; the rule that such a shape
  // touches nothing wins.
  EXPECT_FALSE(shapesOverlap(sphere({0, 0, 0}, inf), sphere({0, 0, 0}, 1)));
  EXPECT_FALSE(shapesOverlap(box({0, 0, 0}, kUnit, Quat(nan, 0, 0, 0)), sphere({0, 0, 0}, 1)));
}

TEST(NarrowPhaseEdges, ZeroQuaternionIsTheIdentity) {
  // Two unturned unit boxes reach 2 between their centres, so 1.9 must hit and, below, 2.1 must
  // miss.
  EXPECT_TRUE(shapesOverlap(box({0, 0, 0}, kUnit, Quat(0, 0, 0, 0)), box({1.9f, 0, 0}, kUnit)));
  EXPECT_FALSE(shapesOverlap(box({0, 0, 0}, kUnit, Quat(0, 0, 0, 0)), box({2.1f, 0, 0}, kUnit)));
}

// A second, independent test for two boxes: convex solids meet exactly when
// a corner of one lies in the other or an edge of one passes through the
// other. Grown or shrunk by a margin it decides every case but the
// near-touching ones, which it leaves open.
struct Frame {
  // Centre in world space, the rotation from box axes to world axes, and the half extents along
  // the box's own axes.
  Vec3 c;
  glm::mat3 m;
  Vec3 h;
};

// A negative grow shrinks the box. The random sizes start at 0.05, so a shrink of 1e-3 still
// leaves positive extents. Normalizing keeps m a pure rotation, which toLocal relies on.
Frame frameOf(const WorldShape& s, float grow) {
  return {s.center, glm::mat3_cast(glm::normalize(s.rotation)), s.halfExtents + Vec3(grow)};
}

Vec3 toLocal(const Frame& f, Vec3 p) {
  // The transpose of a pure rotation is its inverse, so no matrix inversion is needed.
  return glm::transpose(f.m) * (p - f.c);
}

// Clips the segment a + t * d, with t from 0 to 1, against the box's three pairs of faces and
// reports whether any of it remains. With h.x = 1, a segment from x = -3 to x = 1 has d = 4, lo =
// 0.5 and hi = 1, so its second half is kept. A segment wholly inside keeps its full range, which
// is how contained corners are found.
bool segmentHits(const Frame& f, Vec3 p0, Vec3 p1) {
  const Vec3 a = toLocal(f, p0);
  const Vec3 d = toLocal(f, p1) - a;
  float t0 = 0.0f;
  float t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // The segment runs parallel to these faces, and dividing by d would be meaningless. It either
    // lies outside them for its whole length or is not limited by this axis.
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(a[i]) > f.h[i]) return false;
      continue;
    }
    float lo = (-f.h[i] - a[i]) / d[i];
    float hi = (f.h[i] - a[i]) / d[i];
    // With a negative d the upper face is crossed first, so the two limits come out in reverse.
    if (lo > hi) std::swap(lo, hi);
    t0 = std::max(t0, lo);
    t1 = std::min(t1, hi);
    if (t0 > t1) return false;
  }
  return true;
}

std::array<Vec3, 8> corners(const Frame& f) {
  std::array<Vec3, 8> out;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index pick the sign along x, y and z; index 5 is (+, -, +). Corners
    // whose indices differ in one bit therefore share an edge, which edgesOrCornersMeet uses.
    const Vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    out[static_cast<std::size_t>(i)] = f.c + f.m * (s * f.h);
  }
  return out;
}

// Tests only the edges of a against the solid b: 8 corners times 3 bits, half of them skipped,
// gives the 12 edges.
bool edgesOrCornersMeet(const Frame& a, const Frame& b) {
  const auto ca = corners(a);
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;  // each edge once, from its lower corner
      if (segmentHits(b, ca[static_cast<std::size_t>(i)], ca[static_cast<std::size_t>(i | bit)]))
        return true;
    }
  }
  return false;
}

bool referenceBoxes(const WorldShape& a, const WorldShape& b, float grow) {
  const Frame fa = frameOf(a, grow);
  const Frame fb = frameOf(b, grow);
  // Both directions are needed. When a small box lies wholly inside a large one, only the small
  // one's edges hit; the large one's edges never come near it.
  return edgesOrCornersMeet(fa, fb) || edgesOrCornersMeet(fb, fa);
}

TEST(NarrowPhaseEdges, BoxesAgreeWithEdgeAndCornerReference) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(-2.5f, 2.5f);
  std::uniform_real_distribution<float> size(0.05f, 1.5f);
  std::normal_distribution<float> q(0.0f, 1.0f);
  auto randomBox = [&] {
    // Four normally distributed numbers, normalized, give rotations spread evenly over all
    // orientations.
    return box({pos(rng), pos(rng), pos(rng)}, {size(rng), size(rng), size(rng)},
               glm::normalize(Quat(q(rng), q(rng), q(rng), q(rng))));
  };
  int hits = 0;
  int misses = 0;
  for (int i = 0; i < 20000; ++i) {
    const WorldShape a = randomBox();
    const WorldShape b = randomBox();
    const bool sat = shapesOverlap(a, b);
    // Boxes that still meet after shrinking must be reported, and boxes still apart after growing
    // must not. A pair that fits neither branch is counted in neither total.
    if (referenceBoxes(a, b, -1e-3f)) {
      ASSERT_TRUE(sat) << "case " << i;
      ++hits;
    } else if (!referenceBoxes(a, b, 1e-3f)) {
      ASSERT_FALSE(sat) << "case " << i;
      ++misses;
    }
  }
  // Both outcomes are well represented, so the comparison means something.
  EXPECT_GT(hits, 2500) << misses;
  EXPECT_GT(misses, 2500) << hits;
}

}  // namespace
}  // namespace ud
