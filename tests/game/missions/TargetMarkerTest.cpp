// Where the next target lands on the canvas, and where the edge arrow sits
// when it is off screen.
#include <gtest/gtest.h>

#include "missions/TargetMarker.h"
#include "platform/math/Math.h"

namespace {

using ud::Vec2;
using ud::Vec3;

TEST(TargetMarker, ProjectsThroughTheCameraOntoTheCanvas) {
  // A camera at the origin looking along +Z with a 90-degree vertical view:
  // at distance z the canvas's half height spans z units.
  const Vec2 canvas(1920, 1080);
  struct Case {
    Vec3 world;
    Vec2 point;
    bool inFront, onCanvas;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0, 0}, true, true},
      {{0, 5, 10}, {0, 270}, true, true},                  // half way up
      {{10 * 16.0f / 9.0f, 0, 10}, {960, 0}, true, true},  // the right edge
      {{30, 0, 10}, {30 * 960 / (10 * 16.0f / 9.0f), 0}, true, false},
      {{-3, 1, -10}, {-3, 1}, false, false},  // behind: only its direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
    const auto p = TargetMarker::project(c.world, Vec3(0), ud::identityQuat(), 90.0f, canvas);
    EXPECT_NEAR(p.point.x, c.point.x, 0.01f);
    EXPECT_NEAR(p.point.y, c.point.y, 0.01f);
    EXPECT_EQ(p.inFront, c.inFront);
    EXPECT_EQ(p.onCanvas, c.onCanvas);
  }
  // Turned 90 degrees to the right, a point ahead of the world is to its left.
  const auto left =
      TargetMarker::project({0, 0, 10}, Vec3(0), ud::fromEuler({0, 90, 0}), 60.0f, canvas);
  EXPECT_FALSE(left.inFront);
  EXPECT_LT(left.point.x, 0.0f);
}

TEST(TargetMarker, TheEdgeArrowSitsOnTheInsetRectTowardTheTarget) {
  const Vec2 canvas(1920, 1080);
  struct Case {
    Vec2 direction, at;
    Vec2 margin{100.0f};
  };
  const Case cases[] = {
      {{1, 0}, {860, 0}},
      {{-5, 1}, {-860, 172}},
      {{1, 1}, {440, 440}},  // the shorter side stops it
      {{0, -2}, {0, -440}},
      {{0, 0}, {0, -440}},  // straight behind: at the bottom
      // Wider at the sides, where the flight controls stand.
      {{-5, 1}, {-660, 132}, {300, 100}},
      {{0, 1}, {0, 440}, {300, 100}},
  };
  for (const Case& c : cases) {
    const Vec2 at = TargetMarker::edgePoint(c.direction, canvas, c.margin);
    EXPECT_NEAR(at.x, c.at.x, 0.01f) << c.direction.x << "," << c.direction.y;
    EXPECT_NEAR(at.y, c.at.y, 0.01f) << c.direction.x << "," << c.direction.y;
  }
}

}  // namespace
