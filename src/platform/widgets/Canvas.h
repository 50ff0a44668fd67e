// The canvas: the root of a widget layout. It lays widgets out in a
// reference resolution of 1920 x 1080 units, origin at its centre, +y up, and
// scales to the screen to match its height, so it is always 1080 units tall
// and as wide as the screen's aspect makes it (1920 on a 16:9 screen). An
// object carrying a Canvas spans the whole screen whatever its own transform.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ud {

inline constexpr Vec2 kCanvasReference{1920.0f, 1080.0f};

class Canvas : public Component {
  UD_COMPONENT(Canvas)
  static void describe(ClassBuilder<Canvas>& c);
};

// Screen positions are in pixels from the top-left corner, +y down. A screen
// size with no area reads as the reference resolution.
float canvasScale(Vec2 screenSize);   // screen pixels per canvas unit
Vec2 canvasSizeFor(Vec2 screenSize);  // the canvas in canvas units: 1080 tall
Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenSize);
Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenSize);

}  // namespace ud
