#include "platform/widgets/Canvas.h"

namespace ud {

void Canvas::describe(ClassBuilder<Canvas>&) {}

static Vec2 usable(Vec2 screenSize) {
  return screenSize.x > 0.0f && screenSize.y > 0.0f ? screenSize : kCanvasReference;
}

float canvasScale(Vec2 screenSize) {
  return usable(screenSize).y / kCanvasReference.y;
}

Vec2 canvasSizeFor(Vec2 screenSize) {
  Vec2 s = usable(screenSize);
  return {kCanvasReference.y * s.x / s.y, kCanvasReference.y};
}

Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenSize) {
  Vec2 s = usable(screenSize);
  float k = canvasScale(s);
  return {(screenPoint.x - s.x * 0.5f) / k, (s.y * 0.5f - screenPoint.y) / k};
}

Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenSize) {
  Vec2 s = usable(screenSize);
  float k = canvasScale(s);
  return {s.x * 0.5f + canvasPoint.x * k, s.y * 0.5f - canvasPoint.y * k};
}

}  // namespace ud
