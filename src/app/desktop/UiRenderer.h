// Draws the widgets over the 3D scene, from the engine's widget model:
// images (colour and alpha, sprite, horizontal, vertical and radial fill),
// texts (DejaVu through SDL2_ttf, wrapped in their rect, aligned), buttons
// and sliders in their states, laid out on the widget system's canvas (its
// scale, and the strips it keeps clear of). A light text with no opaque
// image under it (a slider's caption, a marker's distance) stands over the
// world and gets a dark rim, so it reads on light ground too.
//
// Looks of controls:
//   button pressed           its own image tinted by its pressedColor
//   button not interactable  its disabledColor (greyed and see-through)
//   button component off     the same, and it takes no pointer
//   slider not interactable or off: its whole subtree greyed and half see-through
//   slider held              its handle darkened like a pressed button
// A button without an image of its own tints its children instead. A slider
// with no image anywhere in it draws a track, its fill and a knob itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/desktop/Atlas.h"
#include "app/desktop/Batch2D.h"
#include "platform/math/Math.h"
#include "platform/widgets/Canvas.h"

namespace ud {
class Engine;
class GameObject;
class Image;
class Text;
class Slider;
struct CanvasRect;
class WidgetSystem;
}  // namespace ud

namespace ud::desktop {

class UiRenderer {
 public:
  // Draws through the window's one atlas and 2D batch, which the ad
  // overlay shares (both outlive this).
  UiRenderer(Atlas& atlas, Batch2D& batch) : atlas_(atlas), batch_(batch) {}

  // Draws every shown widget into the bound framebuffer (the widget
  // system's screen), and a ring around `focus` (the button keys would
  // press). Returns the number of draw calls.
  int draw(const Engine& engine, const WidgetSystem& widgets, const GameObject* focus = nullptr);

 private:
  using Vertex = Vertex2D;
  void build(const Engine& engine);
  void widget(GameObject& o, const CanvasRect& rect);
  void image(const Image& img, const CanvasRect& rect, Vec4 tint);
  void text(const Text& t, const CanvasRect& rect, Vec4 tint);
  void defaultSlider(const Slider& s, const CanvasRect& rect, Vec4 tint);
  void solid(Vec2 minPx, Vec2 maxPx, Vec4 color, float shape, float radius);
  void push(const Vertex& a, const Vertex& b, const Vertex& c);

  Vec2 toPixels(Vec2 canvasPoint) const;

  Atlas& atlas_;
  Batch2D& batch_;
  std::vector<Vertex> vertices_;
  // What this frame's opaque images cover so far, in pixels (top-left,
  // bottom-right): a text inside one has a backing of its own.
  std::vector<std::pair<Vec2, Vec2>> backing_;
  // Where each glyph of the text being drawn goes (kept to spare a
  // text's allocation each frame).
  struct PlacedGlyph {
    Vec2 p0, p1;
    const Glyph* glyph;
  };
  std::vector<PlacedGlyph> placed_;
  Vec2 screen_{1.0f};
  CanvasFit fit_;
  CanvasArea canvas_;
  float scale_ = 1.0f;  // pixels per canvas unit
};

}  // namespace ud::desktop
