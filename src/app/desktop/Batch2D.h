// The one 2D pass over the 3D scene: triangles in window pixels (top-left
// origin), tinted, textured from one atlas, each optionally cut to a rounded
// rect or an ellipse by the fragment shader. The widgets and the ad overlay
// both build a list of these and draw it in one call.
#pragma once

#include <cstdint>
#include <vector>

#include "app/desktop/Gl.h"
#include "platform/math/Math.h"

namespace ud::desktop {

struct Vertex2D {
  float x = 0, y = 0;  // pixels, top-left origin
  float u = 0, v = 0;  // atlas
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  float lx = 0, ly = 0;  // pixels from the shape's centre
  float hw = 0, hh = 0;  // the shape's half size in pixels
  float radius = 0;      // corner radius in pixels
  float shape = 0;       // 0 plain, 1 rounded rect, 2 ellipse
};

// A colour channel 0..1 as the vertex byte.
std::uint8_t colorByte(float v);

// Whether the list starts with one plain, opaque rectangle over the whole
// width x height screen (a screen's background) sampling `white`: two
// triangles in the order the widgets emit them, corners (x0,y0) (x1,y0)
// (x1,y1), (x0,y0) (x1,y1) (x0,y1). draw() clears to its colour instead.
bool startsWithBackground(const std::vector<Vertex2D>& vertices, int width, int height, Vec2 white);

class Batch2D {
 public:
  explicit Batch2D(const char* name);

  // Draws `vertices` (a multiple of three) blended over the bound
  // framebuffer of width x height pixels, sampling `atlas`, whose texel at
  // `white` is opaque white. Returns the number of draw calls: 0 for an
  // empty list, else 1.
  int draw(const std::vector<Vertex2D>& vertices, int width, int height, GLuint atlas, Vec2 white);

 private:
  gl::Program program_;
  gl::VertexArray vao_;
  gl::Buffer vbo_;
  GLint uScreen_ = -1, uAtlas_ = -1;
};

}  // namespace ud::desktop
