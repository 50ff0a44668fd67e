// Draws the simulated ads SDK's ads over everything, as a phone shows them:
// the smart banner as a strip across the top, the 300 x 250 rectangle at the
// bottom left (or right), and a full-screen ad over the whole window with a
// countdown and a close button. A rewarded ad says it pays only when watched
// to the end; closing it early pays nothing (the SDK decides).
//
// Input: while a full-screen ad shows it takes every finger and Escape
// (the phone's back button); the close button or Escape closes it. A tap on
// a banner opens it (the SDK raises its opening and closed events). Other
// input goes to the game.
//
// It reads the SDK that is running (ud::ads::Sdk::current(), safe from the
// main thread while the SDK's own thread raises events); with none it draws
// nothing and takes nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/desktop/Atlas.h"
#include "app/desktop/Batch2D.h"
#include "platform/math/Math.h"

namespace ud::desktop {

class AdOverlay {
 public:
  // Draws through the window's one atlas and 2D batch, shared with the
  // widgets (both outlive this).
  AdOverlay(Atlas& atlas, Batch2D& batch) : atlas_(atlas), batch_(batch) {}

  // Draws into the bound framebuffer (width x height pixels); returns the
  // number of draw calls (0 when there is no ad on screen).
  int draw(int width, int height);
  // One window event; true when the ads took it (the game must not see it).
  // `screen` is the drawable size in pixels.
  bool handle(const SDL_Event& e, Vec2 screen);

 private:
  using Vertex = Vertex2D;
  struct Box {
    Vec2 p0{0.0f}, p1{0.0f};  // pixels, top-left and bottom-right
    bool contains(Vec2 p) const { return p.x >= p0.x && p.x <= p1.x && p.y >= p0.y && p.y <= p1.y; }
  };
  struct BannerBox {
    std::uint64_t ad = 0;
    Box box;
  };

  void build(Vec2 screen);
  void solid(Box b, Vec4 color);
  void frame(Box b, float thickness, Vec4 color);
  // ASCII text centred on `centre`, `px` pixels tall.
  void label(const std::string& text, Vec2 centre, int px, Vec4 color);

  Atlas& atlas_;
  Batch2D& batch_;
  std::vector<Vertex> vertices_;

  // What the last draw put where, for taps.
  std::vector<BannerBox> banners_;
  bool fullScreen_ = false;
  Box close_;
  bool swallowing_ = false;  // a finger that went down on an ad
};

}  // namespace ud::desktop
