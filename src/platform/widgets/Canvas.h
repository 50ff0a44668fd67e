// The canvas: the root of a widget layout. It lays widgets out in canvas
// units, origin at its centre, +y up, scaled from a reference resolution of
// 1920 x 1080 to the screen:
//
// - MatchWidthOrHeight: by the screen's width (match 0), its height (match 1,
//   the default: the canvas is always 1080 units tall), or a mix of the two
//   (the scales' geometric blend, so 0.5 treats width and height alike).
// - Expand: by the narrower side, so the whole 1920 x 1080 reference always
//   fits and the canvas grows in the other direction (1920 x 1440 on a 4:3
//   screen, 2560 x 1080 on 21:9).
//
// An object carrying a Canvas spans the whole screen whatever its own
// transform. A scene's widgets share one canvas scale: its first live
// canvas's (WidgetSystem::canvasArea).
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ud {

inline constexpr Vec2 kCanvasReference{1920.0f, 1080.0f};

enum class ScaleMode { MatchWidthOrHeight, Expand };
template <>
struct EnumNames<ScaleMode> {
  static constexpr std::pair<const char*, int> names[] = {{"MatchWidthOrHeight", 0}, {"Expand", 1}};
};

// How a canvas fits the reference to a screen.
struct CanvasFit {
  ScaleMode mode = ScaleMode::MatchWidthOrHeight;
  float match = 1.0f;  // 0 width .. 1 height
  bool operator==(const CanvasFit&) const = default;
};

class Canvas : public Component {
  UD_COMPONENT(Canvas)
  ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 1.0f;

  CanvasFit fit() const { return {scaleMode, matchWidthOrHeight}; }
  static void describe(ClassBuilder<Canvas>& c);
};

// Screen positions are in pixels from the top-left corner, +y down. A screen
// size with no area reads as the reference resolution.
float canvasScale(Vec2 screenSize, CanvasFit fit = {});   // screen pixels per canvas unit
Vec2 canvasSizeFor(Vec2 screenSize, CanvasFit fit = {});  // the canvas in canvas units
Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenSize, CanvasFit fit = {});
Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenSize, CanvasFit fit = {});

// The canvas as the layout sees it: its size, and the part of it that is
// clear of the screen's unsafe strips (a notch's, the top banner ad's), as
// insets in canvas units: left, bottom, right, top. Rects pinned to an edge
// of the screen keep inside the clear part (Rect.h).
struct CanvasArea {
  Vec2 size = kCanvasReference;
  Vec4 insets{0.0f};
  CanvasArea() = default;
  CanvasArea(Vec2 s, Vec4 i = Vec4(0.0f))
      : size(s), insets(i) {}  // NOLINT: a size alone is an area
};

}  // namespace ud
