/*
 * Converts between screen pixels and canvas units, and registers the Canvas fields. The size and
 * point conversions all rest on canvasScale, and a screen without area is replaced by the
 * reference first, so a zero size never reaches a division.
 */
#include "platform/widgets/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FieldCodecs.h"

namespace ud {

void Canvas::describe(ClassBuilder<Canvas>& c) {
  c.field("scaleMode", &Canvas::scaleMode).field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  // The layout walk starts at the live canvases, never at the scene's roots.
  c.tracked();
  c.check([](const Canvas& k) -> Status {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(k.matchWidthOrHeight >= 0.0f && k.matchWidthOrHeight <= 1.0f))
      return fail("matchWidthOrHeight must be within 0..1");
    return {};
  });
}

static Vec2 usable(Vec2 screenSize) {
  return screenSize.x > 0.0f && screenSize.y > 0.0f ? screenSize : kCanvasReference;
}

float canvasScale(Vec2 screenSize, CanvasFit fit) {
  const Vec2 s = usable(screenSize);
  const float byWidth = s.x / kCanvasReference.x, byHeight = s.y / kCanvasReference.y;
  if (fit.mode == ScaleMode::Expand) return std::min(byWidth, byHeight);
  const float m = std::clamp(fit.match, 0.0f, 1.0f);
  if (m == 1.0f) return byHeight;  // exact, as every screen had it before blends
  if (m == 0.0f) return byWidth;
  // Averaging logarithms makes opposite scales cancel: 960 x 2160 gives 0.5 and 2, and match 0.5
  // yields 1, where a plain average would give 1.25.
  return std::exp2(std::log2(byWidth) * (1.0f - m) + std::log2(byHeight) * m);
}

Vec2 canvasSizeFor(Vec2 screenSize, CanvasFit fit) {
  const Vec2 s = usable(screenSize);
  const float k = canvasScale(s, fit);
  // Keep the matched side exact: a 1280 x 720 canvas is 1920 wide, not 1919.9999.
  if (k == s.y / kCanvasReference.y) return {kCanvasReference.y * s.x / s.y, kCanvasReference.y};
  if (k == s.x / kCanvasReference.x) return {kCanvasReference.x, kCanvasReference.x * s.y / s.x};
  return s / k;
}

Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenSize, CanvasFit fit) {
  const Vec2 s = usable(screenSize);
  const float k = canvasScale(s, fit);
  // Moves the origin to the centre and flips y. At 1280 x 720 with the default fit the scale is
  // 2/3, so the top-left pixel (0, 0) becomes (-960, 540).
  return {(screenPoint.x - s.x * 0.5f) / k, (s.y * 0.5f - screenPoint.y) / k};
}

Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenSize, CanvasFit fit) {
  const Vec2 s = usable(screenSize);
  const float k = canvasScale(s, fit);
  return {s.x * 0.5f + canvasPoint.x * k, s.y * 0.5f - canvasPoint.y * k};
}

}  // namespace ud
