// Sprite pictures by name, for widget images and mesh textures.
//
// A sprite is the file assets/images/NAME.bmp (any bit depth SDL reads,
// 32-bit with alpha included) when there is one, else one of the built-in
// pictures drawn here, so a scene can look finished without art files:
//
//   shapes (drawn by the widget shader at any size, corners stay round):
//     rounded, button, panel  a rectangle with round corners
//     circle, knob, dot       an ellipse filling the rect
//     pill, track, bar        a rectangle with half-round ends
//   icons (white on transparent, tinted by the image colour):
//     arrow_left arrow_right arrow_up arrow_down  play pause home retry close check
//     coin fuel star lock gear sound_on sound_off plus minus
//
// An unknown name draws the image as a plain rectangle of its colour (and
// writes one error line the first time).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/check/Result.h"

namespace ud::desktop {

// Straight (not premultiplied) RGBA, 8 bits each, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Shapes the widget shader draws itself.
enum class SpriteShape : std::uint8_t { None = 0, Rounded = 1, Circle = 2, Pill = 3 };
SpriteShape spriteShape(std::string_view name);

// The sprite's picture: the file's, else a built-in icon; or why there is
// none (no file and no icon, or a file that cannot be read).
Result<Pixels> loadSprite(const std::string& assetsDir, const std::string& name);

// Names of the built-in icons, for tests and the docs.
const std::vector<std::string_view>& builtinIcons();

}  // namespace ud::desktop
