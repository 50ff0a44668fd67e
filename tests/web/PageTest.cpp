#include "app/web/Page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ud::web {
namespace {

void expectNear(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// The engine reads gravity's direction in the screen's axes: face up at rest
// (0, 0, -1); held in landscape with its right edge down, x > 0.
TEST(Page, TiltInTheScreensAxes) {
  const struct {
    const char* what;
    Vec3 deviceReaction;
    double angle;
    Vec3 engine;
  } cases[] = {
      {"flat, face up", {0, 0, 1}, 0, {0, 0, -1}},
      {"flat, any rotation", {0, 0, 1}, 90, {0, 0, -1}},
      {"portrait, upright", {0, 1, 0}, 0, {0, -1, 0}},
      // Landscape, the device's top to the left: its bottom edge is the
      // screen's right. Screen's right edge down: the reaction points at the
      // device's top (+y), gravity at the screen's right.
      {"landscape, screen right down", {0, 1, 0}, 90, {1, 0, 0}},
      {"landscape, screen right up", {0, -1, 0}, 90, {-1, 0, 0}},
      {"landscape the other way, screen left down", {0, 1, 0}, 270, {-1, 0, 0}},
      {"landscape, held upright", {1, 0, 0}, 90, {0, -1, 0}},
      {"upside down", {0, 1, 0}, 180, {0, 1, 0}},
  };
  for (const auto& c : cases) expectNear(engineTilt(c.deviceReaction, c.angle), c.engine, c.what);
}

TEST(Page, GravityFromTheDevicesAngles) {
  expectNear(gravityFromAngles(0, 0), {0, 0, 1}, "flat");
  expectNear(gravityFromAngles(90, 0), {0, 1, 0}, "upright");
  expectNear(gravityFromAngles(0, 90), {-1, 0, 0}, "rolled right");
  const Vec3 g = gravityFromAngles(10, 30);
  EXPECT_NEAR(glm::length(g), 1.0f, 1e-6);
  // The same reading as a motion sensor would give, through the screen.
  expectNear(engineTilt(g, 90), {0.17364818f, 0.49240386f, -0.85286856f}, "beta 10, gamma 30");
}

TEST(Page, CanvasDrawsAtTheRatioUpToAPixelBudget) {
  const double budget = 1920.0 * 1080.0;
  const struct {
    double w, h, ratio;
    int pw, ph;
  } cases[] = {
      {844, 390, 1, 844, 390},      // ratio 1: CSS pixels
      {844, 390, 2, 1688, 780},     // under the budget: every device pixel
      {844, 390, 3, 2118, 979},     // over it: the ratio that fits 1920 x 1080 pixels
      {1280, 720, 1, 1280, 720},    //
      {3840, 2160, 1, 3840, 2160},  // never under one pixel per CSS pixel
      {800, 400, 0.5, 800, 400},    // a zoomed-out page
      {800, 400, -1, 800, 400},     // nonsense ratios read as 1
      {0, 400, 2, 0, 0},            // not laid out: nothing
  };
  for (const auto& c : cases) {
    const CanvasPixels p = canvasPixels(c.w, c.h, c.ratio, budget);
    EXPECT_EQ(p.width, c.pw) << c.w << "x" << c.h << " at " << c.ratio;
    EXPECT_EQ(p.height, c.ph) << c.w << "x" << c.h << " at " << c.ratio;
    EXPECT_LE(static_cast<double>(p.width) * p.height, std::max(budget, c.w * c.h) * 1.01);
  }
}

TEST(Page, OptionsFromTheArgsLineAndTheCaller) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitArgs(""), V{});
  EXPECT_EQ(splitArgs("  --scene  GamePlay\t--seed 3 "), (V{"--scene", "GamePlay", "--seed", "3"}));
  EXPECT_EQ(splitArgs(R"(--scene "Free Flight" "")"), (V{"--scene", "Free Flight", ""}));
  EXPECT_EQ(scriptArgs("# args: --scene Sandbox --seed 3\nframes 1\n"),
            (V{"--scene", "Sandbox", "--seed", "3"}));
  EXPECT_EQ(scriptArgs("# a comment\n#\n\n\n# args: --ads nofill\n"), (V{"--ads", "nofill"}));
  EXPECT_EQ(scriptArgs("1\n2\n3\n4\n5\n# args: --ads nofill\n"), V{});  // past the fifth line
  EXPECT_EQ(scriptArgs("frames 1\n"), V{});
}

}  // namespace
}  // namespace ud::web
