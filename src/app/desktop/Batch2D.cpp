/*
 * Turns a list of window-pixel triangles into one blended GL draw, with shape edges cut per pixel
 * in the fragment shader. The constructor builds the program and records the vertex layout once;
 * draw() then uploads the caller's list afresh and sets the GL state it relies on. A leading
 * full-screen rectangle is recognised first and becomes a clear, so only the vertices after it are
 * uploaded.
 */
#include "app/desktop/Batch2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ud::desktop {

namespace {

// Maps pixels to clip space and flips y, since GL's y points up: on a 1280x720 screen (640, 0)
// becomes (0, 1), the middle of the top edge.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// d is the signed distance to the edge in pixels, negative inside, and 0.5 - d is the pixel's
// coverage. For a rounded rect of half size 50x20 and radius 8, the point (50, 0) gives q = (8,
// -12) and d = 0, so half the alpha; half a pixel further in it is full.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;  // half width, half height, corner radius (pixels), shape
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uAtlas, vUv);
  if (vShape.w > 0.5) {
    float d;
    if (vShape.w > 1.5 && vShape.w < 2.5) {
      vec2 q = vLocal / max(vShape.xy, vec2(1e-3));
      // A pixel inside the rect, so the edge's soft pixel is never cut off.
      d = (length(q) - 1.0) * min(vShape.x, vShape.y) + 1.0;
    } else {
      float r = vShape.z;
      vec2 q = abs(vLocal) - vShape.xy + vec2(r);
      d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    c.w *= clamp(0.5 - d, 0.0, 1.0);
  }
  if (c.w < 0.002) discard;
  fragColor = c;
}
)";

}  // namespace

std::uint8_t colorByte(float v) {
  // Clamping comes first because a value above 1 would wrap in the byte; 0.5 gives 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Batch2D::Batch2D(const char* name) {
  program_ = gl::makeProgram(name, kVertex, kFragment);
  uScreen_ = gl::uniform(program_, "uScreen");
  uAtlas_ = gl::uniform(program_, "uAtlas");
  vao_ = gl::makeVertexArray();
  vbo_ = gl::makeBuffer();
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
  // Each attribute takes its source from the buffer bound at this moment, so the vertex array and
  // the buffer must both be bound by now.
  gl::attribute(0, 2, GL_FLOAT, stride, offsetof(Vertex2D, x));
  gl::attribute(1, 2, GL_FLOAT, stride, offsetof(Vertex2D, u));
  gl::attribute(2, 4, GL_UNSIGNED_BYTE, stride, offsetof(Vertex2D, r));
  gl::attribute(3, 2, GL_FLOAT, stride, offsetof(Vertex2D, lx));
  // Four floats read from hw on: hw, hh, radius and shape must stay adjacent and in this order in
  // Vertex2D.
  gl::attribute(4, 4, GL_FLOAT, stride, offsetof(Vertex2D, hw));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool startsWithBackground(const std::vector<Vertex2D>& v, int width, int height, Vec2 white) {
  if (v.size() < 6) return false;
  const Vertex2D& a = v[0];
  const Vertex2D& c = v[2];
  if (a.x > 0.0f || a.y > 0.0f || c.x < static_cast<float>(width) ||
      c.y < static_cast<float>(height))
    return false;
  const float corners[6][2] = {{a.x, a.y}, {c.x, a.y}, {c.x, c.y},
                               {a.x, a.y}, {c.x, c.y}, {a.x, c.y}};
  for (std::size_t i = 0; i < 6; ++i) {
    const Vertex2D& p = v[i];
    // Alpha must be 255 because a clear replaces pixels where a draw would blend.
    if (p.x != corners[i][0] || p.y != corners[i][1] || p.u != white.x || p.v != white.y ||
        p.shape != 0.0f || p.a != 255 || p.r != a.r || p.g != a.g || p.b != a.b)
      return false;
  }
  return true;
}

int Batch2D::draw(const std::vector<Vertex2D>& vertices, int width, int height, GLuint atlas,
                  Vec2 white) {
  if (vertices.empty()) return 0;
  // A background that covers the screen is a clear: the same pixels, and a
  // software rasterizer fills a cleared screen far faster than it shades
  // and blends one (the splash's first frame at 1920x1080).
  std::size_t first = 0;
  if (startsWithBackground(vertices, width, height, white)) {
    const Vertex2D& b = vertices[0];
    glClearColor(static_cast<float>(b.r) / 255.0f, static_cast<float>(b.g) / 255.0f,
                 static_cast<float>(b.b) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    first = 6;
    if (first == vertices.size()) return 1;
  }
  glViewport(0, 0, width, height);
  // Without the depth test, later triangles cover earlier ones, so list order is paint order.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(uAtlas_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas);
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>((vertices.size() - first) * sizeof(Vertex2D)),
               vertices.data() + first, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() - first));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Blending ends off and depth testing on, whatever they were before; culling stays off.
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  return 1;
}

}  // namespace ud::desktop
