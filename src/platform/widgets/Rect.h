// Widget layout, in the anchor model of game UI. Along each axis a Rect
// has two anchors in its parent's rect (0 = left or bottom edge, 1 = right
// or top, 0.5 the middle):
//
// - Anchors that meet pin the rect there: it is `size` long, and its pivot
//   (0..1 of its own rect, 0.5 the centre) sits at the anchor point moved by
//   the object's local position (canvas units, +y up). Anchors (0.5, 0.5),
//   the default, place the rect's centre relative to the parent's centre.
// - Anchors that differ stretch it between the anchor points, inset by
//   `margins` (left, bottom, right, top); the local position shifts it.
//
// A rect pinned to an edge of its parent (both anchors 0, or both 1) keeps
// inside the part of the parent that is clear of the screen's unsafe strips
// (a notch, the top banner ad while it shows): a corner button sits in the
// screen's clear corner, and a title pinned to the top moves below a banner.
// Stretched and centred rects use the whole parent, so backdrops still fill
// the screen.
//
// The parent's rect is the nearest ancestor's: an object without a Rect
// passes its parent's rect on, moved and scaled by its own transform, and a
// widget with no ancestor rect sits in the canvas. Local scales of the
// object and every ancestor scale the rect around its pivot (a panel scaled
// to 0 is closed and takes no pointer); rotations are ignored.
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
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100.0f, 100.0f};  // along the axes whose anchors meet
  // Insets from the anchor points along stretched axes: left, bottom, right, top.
  Vec4 margins{0.0f};

  // Pins the rect to one anchor point (both anchors there).
  void pinTo(Vec2 anchor) { anchorMin = anchorMax = anchor; }
  // Stretches it over its whole parent.
  void stretchOver() { anchorMin = Vec2(0.0f), anchorMax = Vec2(1.0f); }

  // Where the rect lies on the canvas now (the widget system passes the
  // screen's canvas; the default is the headless 1920 x 1080 one).
  CanvasRect canvasRect(const CanvasArea& canvas = {}) const;

  static void describe(ClassBuilder<Rect>& c);
};

// The layout frame an object gives its children: the centre on the canvas,
// the accumulated scale, and the unscaled size of its rect.
struct LayoutFrame {
  Vec2 center{0.0f};
  Vec2 scale{1.0f};
  Vec2 size = kCanvasReference;
  // The canvas's clear part, in canvas units (the same in every frame).
  Vec2 clearMin = -kCanvasReference * 0.5f, clearMax = kCanvasReference * 0.5f;

  CanvasRect rect() const { return {center, glm::abs(size * scale)}; }
};

// The canvas itself: the whole screen.
LayoutFrame canvasFrame(const CanvasArea& canvas);
// The frame of `object` inside its parent's frame.
LayoutFrame childFrame(const GameObject& object, const LayoutFrame& parent);
// The frame of `object`, walking up to the canvas.
LayoutFrame layoutFrameOf(const GameObject& object, const CanvasArea& canvas = {});

// The canvas rect of an object with a Rect or a Canvas; nullopt for others.
std::optional<CanvasRect> canvasRectOf(const GameObject& object, const CanvasArea& canvas = {});

// Visits every shown object that has a Rect or a Canvas, under a live canvas,
// in draw order: scene order, a parent before its children, so later ones
// draw (and sit) on top. Hidden subtrees, switched-off canvases and objects
// marked for destruction are skipped; a Rect under no canvas is not laid out
// (canvasRectOf still places it, in the screen's canvas).
void forEachLaidOut(const Engine& engine, const CanvasArea& canvas,
                    const std::function<void(GameObject&, const CanvasRect&)>& fn);

}  // namespace ud
