/*
 * Finds the picture for a sprite name, from a BMP file or from a set of icons drawn by arithmetic.
 * Each icon is a function from a point to a signed distance, negative inside the shape, built by
 * joining and cutting a few basic shapes. The rasterizer samples that function at each pixel
 * centre and turns the distance into alpha. A file has the size in its header checked before SDL
 * decodes it, and both routes end in the same RGBA layout. Only the icon list and its names are
 * kept between calls, so each load reads or draws afresh.
 */
#include "app/desktop/Sprites.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/math/Math.h"

namespace ud::desktop {

namespace {

// Signed distances in the icon's own square, [-1, 1] on both axes, +y up.
float sdCircle(Vec2 p, Vec2 c, float r) {
  return glm::length(p - c) - r;
}
// The first term is the distance outside the box and the second the depth inside it; one of them
// is zero at any point. With half = (0.4, 0.2) the centre gives d = (-0.4, -0.2), so -0.2, the way
// to the nearest edge.
float sdBox(Vec2 p, Vec2 c, Vec2 half) {
  Vec2 d = glm::abs(p - c) - half;
  return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}
// h is how far along a to b the nearest point lies; clamping it gives round ends. r is half the
// thickness, and a and b must differ or the division is 0/0.
float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
// Keeps the smallest squared distance to the three edges in d.x and the smallest side test in d.y,
// which is positive only when p is inside all three. s is the winding, so the corners may be
// listed either way round.
float sdTriangle(Vec2 p, Vec2 p0, Vec2 p1, Vec2 p2) {
  Vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  Vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  Vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
  Vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
  Vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
  float s = e0.x * e2.y - e0.y * e2.x > 0.0f ? 1.0f : -1.0f;
  Vec2 d = glm::min(glm::min(Vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                             Vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                    Vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -std::sqrt(d.x) * (d.y > 0.0f ? 1.0f : -1.0f);
}
// inner is a fraction of r: with 0.9 and 0.45 the notches sit at 0.405 from the centre.
float sdStar(Vec2 p, float r, float inner) {
  // Five points, one straight up: the distance to the star's outline polygon.
  float best = 1e9f;
  bool inside = false;
  Vec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
    float rr = (i % 2 == 0) ? r : r * inner;
    pts[i] = Vec2(std::cos(a), std::sin(a)) * rr;
  }
  for (int i = 0, j = 9; i < 10; j = i++) {
    best = std::min(best, sdSegment(p, pts[j], pts[i], 0.0f));
    // Even-odd test: each edge crossed by a ray towards +x flips the answer. A level edge fails
    // the first condition, so the division never meets a zero height.
    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  }
  return inside ? -best : best;
}
float unite(float a, float b) {
  return std::min(a, b);
}
// Shape a with b taken away: a point stays inside only if it is in a and outside b.
float cut(float a, float b) {
  return std::max(a, -b);
}
// Turns the sample point clockwise, so the shape drawn from it appears turned counterclockwise. At
// 90 degrees the point (0, -0.8) becomes (-0.8, 0), the tip of the left arrow, which therefore
// points down.
Vec2 turn(Vec2 p, float degrees) {
  float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  return {c * p.x + s * p.y, -s * p.x + c * p.y};
}

float arrowLeft(Vec2 p) {
  return unite(sdTriangle(p, {-0.8f, 0.0f}, {-0.05f, 0.7f}, {-0.05f, -0.7f}),
               sdBox(p, {0.35f, 0.0f}, {0.42f, 0.2f}));
}
float speaker(Vec2 p) {
  return unite(sdBox(p, {-0.55f, 0.0f}, {0.18f, 0.22f}),
               sdTriangle(p, {-0.6f, 0.0f}, {-0.05f, 0.6f}, {-0.05f, -0.6f}));
}
// A ring piece of radius r and half width w, with round ends. The angles are compared with atan2's
// -180 to 180 as they are, so a range must not run across 180.
float arc(Vec2 p, Vec2 c, float r, float w, float fromDeg, float toDeg) {
  Vec2 d = p - c;
  float a = std::atan2(d.y, d.x) * kRad2Deg;
  if (a >= fromDeg && a <= toDeg) return std::abs(glm::length(d) - r) - w;
  Vec2 e0 = c + r * Vec2(std::cos(fromDeg * kDeg2Rad), std::sin(fromDeg * kDeg2Rad));
  Vec2 e1 = c + r * Vec2(std::cos(toDeg * kDeg2Rad), std::sin(toDeg * kDeg2Rad));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - w;
}

using Icon = std::function<float(Vec2)>;

// Built on the first call and searched in order. The keys view string literals, so they stay valid
// for the whole run.
const std::vector<std::pair<std::string_view, Icon>>& icons() {
  static const std::vector<std::pair<std::string_view, Icon>> list = {
      {"arrow_left", [](Vec2 p) { return arrowLeft(p); }},
      {"arrow_right", [](Vec2 p) { return arrowLeft(turn(p, 180.0f)); }},
      {"arrow_up", [](Vec2 p) { return arrowLeft(turn(p, -90.0f)); }},
      {"arrow_down", [](Vec2 p) { return arrowLeft(turn(p, 90.0f)); }},
      {"play",
       [](Vec2 p) {
         return sdTriangle(p, {-0.45f, 0.65f}, {-0.45f, -0.65f}, {0.7f, 0.0f});
       }},
      {"pause",
       [](Vec2 p) {
         return unite(sdBox(p, {-0.3f, 0}, {0.17f, 0.65f}), sdBox(p, {0.3f, 0}, {0.17f, 0.65f}));
       }},
      {"home",
       [](Vec2 p) {
         float roof = sdTriangle(p, {-0.85f, 0.05f}, {0.85f, 0.05f}, {0.0f, 0.8f});
         float body = sdBox(p, {0.0f, -0.35f}, {0.55f, 0.42f});
         // The door reaches to -0.78, just past the wall's foot at -0.77, so no thin strip is left
         // under it.
         return cut(unite(roof, body), sdBox(p, {0.0f, -0.5f}, {0.15f, 0.28f}));
       }},
      {"retry",
       [](Vec2 p) {
         float ring = arc(p, {0, 0}, 0.55f, 0.11f, -180.0f, 110.0f);
         float head = sdTriangle(p, {-0.85f, 0.05f}, {-0.25f, 0.05f}, {-0.55f, -0.35f});
         return unite(ring, head);
       }},
      {"close",
       [](Vec2 p) {
         return unite(sdSegment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f),
                      sdSegment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
       }},
      {"check",
       [](Vec2 p) {
         return unite(sdSegment(p, {-0.6f, 0.0f}, {-0.2f, -0.45f}, 0.13f),
                      sdSegment(p, {-0.2f, -0.45f}, {0.65f, 0.5f}, 0.13f));
       }},
      {"coin",
       [](Vec2 p) {
         float disc = sdCircle(p, {0, 0}, 0.85f);
         float groove = std::abs(sdCircle(p, {0, 0}, 0.62f)) - 0.05f;
         float bar = sdBox(p, {0, 0}, {0.1f, 0.35f});
         return cut(cut(disc, groove), bar);
       }},
      {"fuel",
       [](Vec2 p) {
         // A drop: at the height of the triangle's base the circle is about 0.444 wide to each
         // side, so the corners at 0.44 meet its outline without a step.
         return unite(sdCircle(p, {0.0f, -0.25f}, 0.5f),
                      sdTriangle(p, {-0.44f, -0.02f}, {0.44f, -0.02f}, {0.0f, 0.85f}));
       }},
      {"star", [](Vec2 p) { return sdStar(p, 0.9f, 0.45f); }},
      {"lock",
       [](Vec2 p) {
         float body = sdBox(p, {0.0f, -0.3f}, {0.55f, 0.42f});
         float shackle = arc(p, {0.0f, 0.12f}, 0.35f, 0.1f, 0.0f, 180.0f);
         float legs =
             unite(sdBox(p, {-0.35f, 0.1f}, {0.1f, 0.12f}), sdBox(p, {0.35f, 0.1f}, {0.1f, 0.12f}));
         return cut(unite(unite(body, shackle), legs), sdCircle(p, {0.0f, -0.28f}, 0.1f));
       }},
      {"gear",
       [](Vec2 p) {
         float d = sdCircle(p, {0, 0}, 0.55f);
         // Teeth start at 0.45 from the centre, inside the 0.55 disc, so they join it without
         // gaps.
         for (int i = 0; i < 8; ++i)
           d = unite(d,
                     sdBox(turn(p, 45.0f * static_cast<float>(i)), {0.0f, 0.65f}, {0.14f, 0.2f}));
         return cut(d, sdCircle(p, {0, 0}, 0.22f));
       }},
      {"sound_on",
       [](Vec2 p) {
         return unite(unite(speaker(p), arc(p, {-0.1f, 0}, 0.35f, 0.07f, -50.0f, 50.0f)),
                      arc(p, {-0.1f, 0}, 0.65f, 0.07f, -50.0f, 50.0f));
       }},
      {"sound_off",
       [](Vec2 p) {
         float x = unite(sdSegment(p, {0.2f, -0.3f}, {0.75f, 0.3f}, 0.08f),
                         sdSegment(p, {0.2f, 0.3f}, {0.75f, -0.3f}, 0.08f));
         return unite(speaker(p), x);
       }},
      {"plus",
       [](Vec2 p) {
         return unite(sdBox(p, {0, 0}, {0.65f, 0.14f}), sdBox(p, {0, 0}, {0.14f, 0.65f}));
       }},
      {"minus",
       [](Vec2 p) {
         return sdBox(p, {0, 0}, {0.65f, 0.14f});
       }},
  };
  return list;
}

constexpr int kIconSize = 128;

void rasterize(const Icon& icon, Pixels& out) {
  out.width = out.height = kIconSize;
  // All bytes start at 255, which makes the colour white everywhere; the loop then writes only
  // alpha.
  out.rgba.assign(static_cast<std::size_t>(kIconSize * kIconSize * 4), 255);
  const float px = 2.0f / kIconSize;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      Vec2 p((static_cast<float>(x) + 0.5f) * px - 1.0f,
             1.0f - (static_cast<float>(y) + 0.5f) * px);
      // The distance in pixels becomes coverage over a band one pixel wide: on the outline alpha
      // is 0.5, half a pixel inside it is 1, half a pixel outside it is 0.
      float a = std::clamp(0.5f - icon(p) / px, 0.0f, 1.0f);
      out.rgba[static_cast<std::size_t>((y * kIconSize + x) * 4 + 3)] =
          static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
}

// The largest picture side a sprite may have. SDL reads whatever size a
// header claims, so a few damaged bytes could ask for gigabytes: the header
// is looked at first.
constexpr std::int64_t kMaxSpriteSide = 4096;

// Width and height from a BMP header (both header forms SDL reads); -1 when
// the file is too short to hold one (26 bytes is the smallest BMP).
void bmpSize(std::FILE* f, std::int64_t& width, std::int64_t& height) {
  std::uint8_t h[26] = {};
  width = height = -1;
  if (std::fread(h, 1, sizeof h, f) < sizeof h) return;
  // Reads a little-endian number byte by byte, whatever the byte order of the machine.
  auto le = [&](int at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | h[at + i];
    return v;
  };
  if (le(14, 4) == 12) {  // the old OS/2 header: 16-bit sides
    width = le(18, 2);
    height = le(20, 2);
  } else {
    width = static_cast<std::int32_t>(le(18, 4));
    height = static_cast<std::int32_t>(le(22, 4));  // negative: rows from the top
  }
  // The sides are 64-bit, so even the lowest 32-bit value can be negated. After this a negative
  // width can only mean a file that was too short.
  width = width < 0 ? -width : width;
  height = height < 0 ? -height : height;
}

Result<Pixels> loadBmp(const std::string& path) {
  // If the file cannot be opened the check is skipped, and SDL's own attempt below supplies the
  // error text.
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::int64_t width, height;
    bmpSize(f, width, height);
    std::fclose(f);
    if (width < 0) return fail("too short to be a BMP picture", path);
    if (width > kMaxSpriteSide || height > kMaxSpriteSide)
      return fail(std::to_string(width) + " x " + std::to_string(height) +
                      " pixels is larger than a sprite may be (" + std::to_string(kMaxSpriteSide) +
                      " a side)",
                  path);
  }
  SDL_Surface* raw = SDL_LoadBMP(path.c_str());
  if (!raw) return fail(SDL_GetError(), path);
  // RGBA32 means the bytes R, G, B, A in memory order on any machine, which is what Pixels holds.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return fail(SDL_GetError(), path);
  Pixels out;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4);
  SDL_LockSurface(s);
  // Row by row, because SDL may pad its rows: the pitch can be more than width * 4.
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, s->w * 4,
                out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

SpriteShape spriteShape(std::string_view name) {
  for (std::string_view n : {"rounded", "button", "panel"})
    if (name == n) return SpriteShape::Rounded;
  for (std::string_view n : {"circle", "knob", "dot"})
    if (name == n) return SpriteShape::Circle;
  for (std::string_view n : {"pill", "track", "bar"})
    if (name == n) return SpriteShape::Pill;
  return SpriteShape::None;
}

Result<Pixels> loadSprite(const std::string& assetsDir, const std::string& name) {
  const std::string file = assetsDir + "/images/" + name + ".bmp";
  std::error_code ec;
  // A file hides an icon of the same name, and if it fails to load that error is returned with no
  // fall back to the icon. With ec, a failing lookup counts as no file instead of throwing.
  if (std::filesystem::is_regular_file(file, ec)) return loadBmp(file);
  for (const auto& [n, icon] : icons())
    if (n == name) {
      Pixels out;
      rasterize(icon, out);
      return out;
    }
  return fail("no picture and no built-in icon of that name", file);
}

// Taken once from the icon list, so a new entry there shows up here in the same order.
const std::vector<std::string_view>& builtinIcons() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const auto& [n, icon] : icons()) v.push_back(n);
    return v;
  }();
  return names;
}

}  // namespace ud::desktop
