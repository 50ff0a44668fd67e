// Widget layout. A Rect gives its object a size in canvas units, with the
// pivot at its centre; the object's local position (x, y) places that centre
// relative to the centre of the parent's rect (canvas units, +y up). With
// `stretch` the rect fills its parent's rect instead, inset by `margins`.
//
// The parent's rect is the nearest ancestor's: an object without a Rect
// passes its parent's rect on, moved and scaled by its own transform, and a
// widget with no ancestor rect sits in the canvas. Local scales of the
// object and every ancestor scale the rect (a panel scaled to 0 is closed
// and takes no pointer); rotations are ignored.
#pragma once

#include <functional>
#include <optional>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/widgets/Canvas.h"

namespace ud {

class Engine;

// An axis-aligned rectangle in canvas units.
struct CanvasRect {
  Vec2 center{0.0f};
  Vec2 size{0.0f};

  Vec2 min() const { return center - size * 0.5f; }
  Vec2 max() const { return center + size * 0.5f; }
  // Edges count as inside; a rect without area contains nothing.
  bool contains(Vec2 p) const;
};

class Rect : public Component {
  UD_COMPONENT(Rect)
  Vec2 size{100.0f, 100.0f};
  bool stretch = false;
  // Insets from the parent's edges when stretched: left, bottom, right, top.
  Vec4 margins{0.0f};

  // Where the rect lies on the canvas now. The canvas size matters only to
  // rects stretched over the canvas (the widget system passes the screen's).
  CanvasRect canvasRect(Vec2 canvasSize = kCanvasReference) const;

  static void describe(ClassBuilder<Rect>& c);
};

// The layout frame an object gives its children: the centre on the canvas,
// the accumulated scale, and the unscaled size of its rect.
struct LayoutFrame {
  Vec2 center{0.0f};
  Vec2 scale{1.0f};
  Vec2 size = kCanvasReference;

  CanvasRect rect() const { return {center, glm::abs(size * scale)}; }
};

// The canvas itself: the whole screen.
LayoutFrame canvasFrame(Vec2 canvasSize);
// The frame of `object` inside its parent's frame.
LayoutFrame childFrame(const GameObject& object, const LayoutFrame& parent);
// The frame of `object`, walking up to the canvas.
LayoutFrame layoutFrameOf(const GameObject& object, Vec2 canvasSize = kCanvasReference);

// The canvas rect of an object with a Rect or a Canvas; nullopt for others.
std::optional<CanvasRect> canvasRectOf(const GameObject& object,
                                       Vec2 canvasSize = kCanvasReference);

// Visits every shown object that has a Rect or a Canvas in draw order: scene
// order, a parent before its children, so later ones draw (and sit) on top.
// Hidden subtrees and objects marked for destruction are skipped.
void forEachLaidOut(const Engine& engine, Vec2 canvasSize,
                    const std::function<void(GameObject&, const CanvasRect&)>& fn);

}  // namespace ud
