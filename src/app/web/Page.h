// The page's numbers and words, apart from Emscripten so that they are
// tested natively: how a sensor reading becomes the engine's tilt, how big
// the canvas draws, and how the page's option text splits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace ud::web {

// Gravity's reaction in the device's axes (x right, y up, z out of the
// screen, in the natural orientation), in g, from deviceorientation's beta
// and gamma in degrees: lying face up (0, 0, 1), upright (0, 1, 0).
Vec3 gravityFromAngles(double betaDegrees, double gammaDegrees);

// The engine's accelerometer reading (Unity's: gravity's direction in the
// screen's axes, face up at rest (0, 0, -1)) from a reaction in the device's
// axes, with the screen turned `screenAngleDegrees` from the natural
// orientation (screen.orientation.angle: 90 when a phone lies on its left
// side, top to the left).
Vec3 engineTilt(Vec3 deviceReaction, double screenAngleDegrees);

// The canvas's drawing size in pixels for its CSS size and the device pixel
// ratio: at least one pixel per CSS pixel, at most `maxPixels` drawn (so a
// phone with a ratio of 3 does not draw nine pixels for each it shows).
struct CanvasPixels {
  int width = 0;
  int height = 0;
};
CanvasPixels canvasPixels(double cssWidth, double cssHeight, double pixelRatio, double maxPixels);

// Blank-separated options; double quotes keep blanks in one ("a b" c).
std::vector<std::string> splitArgs(std::string_view text);

// The options of a script's "# args:" line within its first five lines, as
// the scenario runner reads them.
std::vector<std::string> scriptArgs(std::string_view script);

}  // namespace ud::web
