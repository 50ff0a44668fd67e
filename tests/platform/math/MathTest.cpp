/*
 * Checks the rotation, interpolation and angle helpers against hand-worked values, and the random
 * generator against fixed sequences, bounds and spreads. Rotations are compared either by turning
 * a vector or through expectSameRotation, which treats q and -q as one, and angles through
 * angleGap, which ignores full turns. Degenerate input such as zero vectors, parallel axes and
 * empty ranges has a defined result here, so those cases are part of the contract. The random
 * tests use fixed seeds, so their statistical limits give the same outcome on each run.
 */
#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/math/Random.h"

namespace {

using ud::Quat;
using ud::Vec3;

constexpr float kEps = 1e-4f;

void expectVec(Vec3 got, Vec3 want, float eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// Same rotation: q and -q are equal.
void expectSameRotation(Quat a, Quat b, float eps = 1e-4f) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations,
  // and the absolute value folds q onto -q. Both inputs must have unit length. A tolerance of 1e-4
  // still lets through about 1.6 degrees, so tests that need finer angles compare them directly.
  EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, eps)
      << "a=(" << a.w << "," << a.x << "," << a.y << "," << a.z << ") b=(" << b.w << "," << b.x
      << "," << b.y << "," << b.z << ")";
}

// Difference of two angles in degrees, modulo a full turn, in [0, 180].
float angleGap(float a, float b) {
  // For 359.99 against 0 the wrapped difference is 359.99, and the smaller of that and its
  // complement gives 0.01.
  const float d = ud::repeat(a - b, 360.0f);
  return std::min(d, 360.0f - d);
}

bool finite(Quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

TEST(Math, EulerAxesTurnTheWayTheGameExpects) {
  struct Case {
    Vec3 euler, v, want;
  };
  const Case cases[] = {
      // Positive pitch tips the nose down.
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{-90, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      // Positive heading turns forward to the right (clockwise from above)...
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      // ...and so right to backward.
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
      // Positive bank rolls the top to the left.
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      // Order: bank first, then pitch, then heading (qY * qX * qZ).
      {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},  // pitched down, heading cannot move it
      {{90, 0, 90}, {0, 1, 0}, {-1, 0, 0}},  // banked top stays to the left under pitch
      {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},   // banked left, then turned right
      {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
      {{0, 0, 0}, {0.3f, -2, 5}, {0.3f, -2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    expectVec(ud::rotate(ud::fromEuler(c.euler), c.v), c.want);
  }
}

TEST(Math, AxisAngleMatchesEulerAndIgnoresAxisLength) {
  expectSameRotation(ud::axisAngle({0, 3, 0}, 30), ud::fromEuler({0, 30, 0}));
  expectSameRotation(ud::axisAngle({2, 0, 0}, -45), ud::fromEuler({-45, 0, 0}));
  // A zero axis has no direction to normalise, so the result has to be the identity instead of
  // NaN.
  expectSameRotation(ud::axisAngle({0, 0, 0}, 45), ud::identityQuat());
}

TEST(Math, ToEulerReadsBackWhatWasWritten) {
  struct Case {
    Vec3 euler;
  };
  // Pitch stays within 90 degrees either way, because beyond that a different triple describes the
  // same rotation and the angles could not be compared one by one.
  const Case cases[] = {
      {{0, 0, 0}},       {{10, 20, 30}},    {{-10, -20, -30}}, {{89, 0, 0}},
      {{-89, 200, 359}}, {{45, 720, 0}},    {{0, -0.001f, 0}}, {{30, 180, 180}},
      {{-60, 90, -90}},  {{89.9f, 10, 20}}, {{0, 359.99f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    const Vec3 got = ud::toEuler(ud::fromEuler(c.euler));
    for (int i = 0; i < 3; ++i) {
      // Angles come back in [0, 360), so a written -10 reads as 350 and 720 reads as 0; angleGap
      // then treats them as equal.
      EXPECT_GE(got[i], 0.0f);
      EXPECT_LT(got[i], 360.0f);
      EXPECT_LT(angleGap(got[i], c.euler[i]), 0.05f) << "axis " << i << " got " << got[i];
    }
  }
}

TEST(Math, ToEulerRoundTripsAcrossTheRange) {
  ud::Random rng(7);
  for (int i = 0; i < 2000; ++i) {
    const Vec3 e(rng.value01() * 179.8f - 89.9f, rng.value01() * 720.0f - 360.0f,
                 rng.value01() * 720.0f - 360.0f);
    const Quat q = ud::fromEuler(e);
    const Vec3 back = ud::toEuler(q);
    expectSameRotation(ud::fromEuler(back), q);
    // Pitch is compared as a number because expectSameRotation is too coarse for hundredths of a
    // degree. Heading and bank are covered only through the rotation they rebuild, since they grow
    // sensitive to rounding near the poles.
    ASSERT_LT(angleGap(back.x, e.x), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, ToEulerIdentityIsExactlyZero) {
  const Vec3 e = ud::toEuler(ud::identityQuat());
  EXPECT_EQ(e, Vec3(0, 0, 0));
}

TEST(Math, ToEulerAtThePolesKeepsTheRotation) {
  // At a pitch of 90 or -90 heading and bank turn about the same vertical axis, so only their
  // combination survives. The bank must come back as exactly 0 with the heading carrying all of
  // it: (90, 30, 20) equals (90, 10, 0), and (-90, 30, 20) equals (-90, 50, 0).
  for (const Vec3 e : {Vec3(90, 30, 20), Vec3(-90, 30, 20), Vec3(90, 0, 0), Vec3(270, 45, -45)}) {
    SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
    const Quat q = ud::fromEuler(e);
    const Vec3 back = ud::toEuler(q);
    EXPECT_FALSE(std::isnan(back.x) || std::isnan(back.y) || std::isnan(back.z));
    EXPECT_EQ(back.z, 0.0f);
    expectSameRotation(ud::fromEuler(back), q, 1e-3f);
  }
}

TEST(Math, ToEulerAcceptsAnUnnormalisedQuaternion) {
  const Quat q = ud::fromEuler({20, 30, 40});
  const Vec3 a = ud::toEuler(q);
  // Scaling a quaternion does not change the rotation it stands for, so a factor of 3 must cancel
  // out of the angles.
  const Vec3 b = ud::toEuler(q * 3.0f);
  expectVec(a, b, 1e-3f);
}

TEST(Math, LookRotationPointsForwardAndKeepsUpClose) {
  struct Case {
    Vec3 forward, up;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},      {{1, 2, 3}, {0, 1, 0}},
      {{0, 0, -4}, {0, 1, 0}}, {{-1, -1, 0.2f}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}},
      {{3, 0, 1}, {0, 10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z);
    const Quat q = ud::lookRotation(c.forward, c.up);
    const Vec3 f = glm::normalize(c.forward);
    // Forward is met exactly, whatever its length, while up only settles the roll around it.
    expectVec(ud::rotate(q, {0, 0, 1}), f);
    const Vec3 up = ud::rotate(q, {0, 1, 0});
    // Up is the part of the wanted up that is perpendicular to forward.
    expectVec(up, glm::normalize(c.up - f * glm::dot(c.up, f)));
  }
  // With no second argument the up direction is +Y, so looking along +Z is no turn at all.
  expectSameRotation(ud::lookRotation({0, 0, 1}), ud::identityQuat());
  expectSameRotation(ud::lookRotation({1, 0, 0}), ud::fromEuler({0, 90, 0}));
}

TEST(Math, LookRotationRebuildsAnyRotationFromItsAxes) {
  for (const Vec3 e : {Vec3(10, 20, 30), Vec3(-80, 170, -5), Vec3(45, -135, 90)}) {
    const Quat q = ud::fromEuler(e);
    // The turned +Z and +Y axes are already perpendicular unit vectors, so nothing is lost in
    // projecting up and the whole rotation must return, roll included.
    expectSameRotation(ud::lookRotation(q * Vec3(0, 0, 1), q * Vec3(0, 1, 0)), q);
  }
}

TEST(Math, LookRotationDegenerateInputsGiveNoNaN) {
  // Without a forward direction there is nothing to look at, and the identity is returned whatever
  // up is.
  expectSameRotation(ud::lookRotation({0, 0, 0}), ud::identityQuat());
  expectSameRotation(ud::lookRotation({0, 0, 0}, {0, 0, 0}), ud::identityQuat());
  struct Case {
    Vec3 forward, up;
  };
  // Here up is zero or lies along forward, so the roll is undetermined. The loop therefore demands
  // only a finite unit quaternion that points the right way.
  const Case parallel[] = {
      {{0, 5, 0}, {0, 1, 0}}, {{0, -1, 0}, {0, 1, 0}}, {{1, 0, 0}, {-2, 0, 0}},
      {{0, 0, 1}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 1}},
  };
  for (const auto& c : parallel) {
    const Quat q = ud::lookRotation(c.forward, c.up);
    ASSERT_TRUE(finite(q));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    expectVec(ud::rotate(q, {0, 0, 1}), glm::normalize(c.forward));
  }
  // Straight up with the usual up: the nose simply pitches up.
  expectSameRotation(ud::lookRotation({0, 1, 0}), ud::fromEuler({-90, 0, 0}));
}

TEST(Math, FromToRotation) {
  struct Case {
    Vec3 from, to;
  };
  // The second and third cases are half turns, where the cross product of the two directions
  // vanishes and gives no axis, so one has to be chosen. The last needs no turn.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}},  {{0, 0, 1}, {0, 0, -1}}, {{0, 1, 0}, {0, -3, 0}},
      {{1, 2, 3}, {-3, 1, 0}}, {{1, 0, 0}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    const Quat q = ud::fromToRotation(c.from, c.to);
    ASSERT_TRUE(finite(q));
    // The inputs are passed at their own lengths but compared as directions: (0, -3, 0) is
    // expected as (0, -1, 0).
    expectVec(ud::rotate(q, glm::normalize(c.from)), glm::normalize(c.to));
  }
  // Turning around keeps upright.
  expectVec(ud::rotate(ud::fromToRotation({0, 0, 1}, {0, 0, -1}), {0, 1, 0}), {0, 1, 0});
  // A zero vector has no direction to turn from, so the answer is no rotation.
  expectSameRotation(ud::fromToRotation({0, 0, 0}, {1, 0, 0}), ud::identityQuat());
}

TEST(Math, LerpClampsT) {
  struct Case {
    float a, b, t, want;
  };
  // t is held to [0, 1], so -1 gives a and 2 gives b. NaN must count as 0, although it fails every
  // ordinary comparison that a clamp would use.
  const Case cases[] = {
      {0, 10, 0.5f, 5},     {0, 10, -1, 0},  {0, 10, 2, 10},
      {10, 0, 0.25f, 7.5f}, {3, 3, 0.7f, 3}, {0, 10, NAN, 0},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ud::lerp(c.a, c.b, c.t), c.want);
  expectVec(ud::lerp(Vec3(0, 0, 0), Vec3(2, 4, -6), 0.5f), {1, 2, -3});
  expectVec(ud::lerp(Vec3(0, 0, 0), Vec3(2, 4, -6), 3.0f), {2, 4, -6});
}

TEST(Math, RepeatAndRemainderDiffer) {
  struct Case {
    float t, len, repeat, remainder;
  };
  // repeat lands in [0, len), while fmod keeps the sign of t. For -370 and 360, repeat adds two
  // turns and gives 350, and fmod drops one turn and gives -10.
  const Case cases[] = {
      {370, 360, 10, 10}, {-10, 360, 350, -10},  {720, 360, 0, 0},
      {0, 360, 0, 0},     {-370, 360, 350, -10}, {2.5f, 1, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " mod " << c.len);
    EXPECT_FLOAT_EQ(ud::repeat(c.t, c.len), c.repeat);
    EXPECT_FLOAT_EQ(ud::fmod(c.t, c.len), c.remainder);
  }
  // A hair below zero must not come back as the length itself.
  const float r = ud::repeat(-1e-8f, 360);
  // Floats near 360 are about 3e-5 apart, so -1e-8 + 360 rounds to 360 itself and the half-open
  // range needs its own guard.
  EXPECT_GE(r, 0.0f);
  EXPECT_LT(r, 360.0f);
  // A zero length gives 0 instead of the NaN that dividing by it could produce.
  EXPECT_EQ(ud::repeat(5, 0), 0.0f);
}

TEST(Math, LerpAngleTakesTheShortWayAndDoesNotWrap) {
  struct Case {
    float a, b, t, want;
  };
  // The difference is first brought to the short way round, then added to a without wrapping. From
  // 350 to 10 it is +20, so halfway is 360, not 0; from 0 to 190 it is -170; from 720 to 10 it is
  // +10, which gives 730.
  const Case cases[] = {
      {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 180, 0.5f, 90}, {0, 190, 1, -170},
      {0, 90, 2, 90},       {0, 90, -1, 0},     {720, 10, 1, 730},  {-30, 30, 0.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b << " at " << c.t);
    EXPECT_NEAR(ud::lerpAngle(c.a, c.b, c.t), c.want, 1e-4f);
  }
}

TEST(Math, SlerpEndsClampsAndTakesTheShorterArc) {
  const Quat a = ud::fromEuler({0, 10, 0});
  const Quat b = ud::fromEuler({0, 350, 0});
  expectSameRotation(ud::slerp(a, b, 0), a);
  expectSameRotation(ud::slerp(a, b, 1), b);
  expectSameRotation(ud::slerp(a, b, -3), a);
  expectSameRotation(ud::slerp(a, b, 7), b);
  // Halfway between 10 and 350 degrees of heading is 0, not 180.
  expectSameRotation(ud::slerp(a, b, 0.5f), ud::identityQuat());
  // Negating b leaves its rotation alone but flips the sign of the dot product, so the shorter arc
  // must be chosen by rotation and not by the raw components.
  expectSameRotation(ud::slerp(a, -b, 0.5f), ud::identityQuat());

  const Quat q90 = ud::fromEuler({0, 90, 0});
  expectSameRotation(ud::slerp(ud::identityQuat(), q90, 0.5f), ud::fromEuler({0, 45, 0}));
  expectSameRotation(ud::slerp(q90, q90, 0.3f), q90);
  // Blending components shortens a quaternion between the ends, and callers such as rotate expect
  // unit length.
  EXPECT_NEAR(glm::length(ud::slerp(ud::identityQuat(), q90, 0.37f)), 1.0f, 1e-6f);
}

TEST(Math, TrsMatrixScalesThenRotatesThenMoves) {
  const Vec3 t{10.0f, -2.5f, 300.0f};
  const Quat r = ud::fromEuler({20.0f, 135.0f, -40.0f});
  const Vec3 s{2.0f, 0.5f, 7.0f};
  const ud::Mat4 m = ud::trsMatrix(t, r, s);
  // The library's own composition of the three gives the same matrix.
  const ud::Mat4 composed = glm::scale(glm::translate(ud::Mat4(1.0f), t) * glm::mat4_cast(r), s);
  // glm matrices are indexed by column first, then row.
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(m[c][row], composed[c][row]);
  for (const Vec3 p : {Vec3(0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(-3.0f, 4.0f, 0.25f)}) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << "," << p.z);
    // The fourth component of 1 makes the translation apply. The tolerance is wider because
    // coordinates near 300 have a coarser float step.
    expectVec(Vec3(m * ud::Vec4(p, 1.0f)), t + ud::rotate(r, s * p), 1e-3f);
  }
  // Compared exactly: neutral parts must not leave rounding residue in the matrix.
  EXPECT_EQ(ud::trsMatrix(Vec3(0.0f), ud::identityQuat(), Vec3(1.0f)), ud::Mat4(1.0f));
}

// --- Random ---------------------------------------------------------------

TEST(Random, SameSeedSameSequence) {
  ud::Random a(1234), b(1234), c(1235);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // One different draw out of 100 is enough, since neighbouring seeds may still agree on single
    // values.
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
  a.seed(1234);
  b.seed(1234);
  EXPECT_EQ(a.range(0, 1 << 30), b.range(0, 1 << 30));
}

TEST(Random, SequenceIsFixedAcrossPlatforms) {
  // mt19937 and seed_seq are fixed by the language, and range() is our own
  // algorithm, so these numbers are the same on every compiler and library.
  // A change here breaks the repeatability of recorded runs.
  ud::Random r(42);
  // Both the mapping and the number of engine draws per call are pinned, because an extra draw
  // would shift all later values.
  const int want[] = {38, 68, 71, 56, 41, 8, 53, 60};
  for (int w : want) EXPECT_EQ(r.range(0, 100), w);
  ud::Random v(42);
  EXPECT_FLOAT_EQ(v.value01(), 0.826235712f);
  // This seed needs more than 32 bits, and the range straddles zero.
  ud::Random big(0xdeadbeefcafef00dull);
  EXPECT_EQ(big.range(-1000000, 1000000), 554886);
}

TEST(Random, RangeStaysInBounds) {
  struct Case {
    int min, max;
  };
  // The upper bound is exclusive, so {0, 1} can only yield 0. The span from INT32_MIN to INT32_MAX
  // is 4294967295, which overflows int and has to be computed in a wider or unsigned type.
  const Case cases[] = {
      {0, 1},
      {0, 2},
      {-5, 5},
      {100, 103},
      {-3, -1},
      {0, 1 << 30},
      {INT32_MIN, INT32_MAX},
      {INT32_MAX - 1, INT32_MAX},
      {INT32_MIN, INT32_MIN + 3},
  };
  ud::Random r(99);
  for (const auto& c : cases) {
    for (int i = 0; i < 500; ++i) {
      const int x = r.range(c.min, c.max);
      ASSERT_GE(x, c.min);
      ASSERT_LT(x, c.max);
    }
  }
}

TEST(Random, EmptyRangeReturnsMin) {
  ud::Random r;
  // An empty or reversed range returns min. In the last case even max - min would overflow int, so
  // the bounds must be compared before they are subtracted.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(INT32_MAX, INT32_MIN), INT32_MAX);
}

TEST(Random, RangeIsEvenlySpread) {
  // Six faces, 60000 throws: each within 3% of 10000 (a fixed seed, so this
  // cannot flake; it guards against a biased or broken mapping).
  ud::Random r(2024);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) ++counts[r.range(1, 7) - 1];
  for (int c : counts) EXPECT_NEAR(c, 10000, 300);
  // Both ends of a wide span are reachable: the top half is not starved.
  int high = 0;
  // The threshold 3 << 28 is half of the span 3 << 29, so about 5000 hits are due. That span does
  // not divide 2^32 evenly: a plain modulo of a 32-bit draw would put only 43.75% in the top half,
  // about 4375 hits, outside the limit.
  for (int i = 0; i < 10000; ++i) high += r.range(0, 3 << 29) >= (3 << 28);
  EXPECT_NEAR(high, 5000, 250);
}

TEST(Random, Value01IsInTheHalfOpenUnit) {
  ud::Random r(5);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    const float v = r.value01();
    ASSERT_GE(v, 0.0f);
    // The strict bound matters because converting a large integer draw to float can round up and
    // yield exactly 1.
    ASSERT_LT(v, 1.0f);
    sum += v;
  }
  // The mean of 10000 even draws strays by about 0.003, so 0.02 catches real bias only.
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

}  // namespace
