/*
 * Turns the laid-out widget tree into one list of coloured triangles and hands it to the 2D batch.
 * draw() first takes screen, fit, canvas and scale from the widget system, because the pixel
 * conversions below read them; build() then walks the tree, and widget() sends each object's
 * image, default slider and text to helpers that append to vertices_. Append order serves as paint
 * order, and backing_ depends on it too, since a text looks at images already added. Texture
 * places come from the shared atlas and hold for one atlas generation.
 */
#include "app/desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/desktop/Sprites.h"
#include "platform/core/Engine.h"
#include "platform/widgets/Widgets.h"

namespace ud::desktop {

namespace {

// UTF-8 to code points; a malformed byte reads as U+FFFD.
std::u32string decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the string, costs one byte
    // and one U+FFFD. The length test also keeps the loop below from reading past the end.
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size())) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The shifted mask keeps the lead byte's payload bits. For C3 A9, extra is 1, C3 & 0x1f gives
    // 3, and (3 << 6) | 0x29 is U+00E9.
    char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(ok ? cp : U'\uFFFD');
    // After a bad continuation byte just the lead is skipped, so an ordinary character that
    // interrupted the sequence is still decoded.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

Vec4 buttonTint(const Button& b) {
  if (!b.enabled()) return b.disabledColor;
  return b.tint();
}

// Multiplied into a widget's colour, so its alpha is halved. An opaque image in a greyed slider
// lands on exactly 0.5, which image() still counts as backing for text.
constexpr Vec4 kGreyed{0.78f, 0.78f, 0.78f, 0.5f};

// The dark rim of a light text drawn straight over the world.
constexpr Vec4 kRim{0.04f, 0.05f, 0.07f, 0.8f};

}  // namespace

// Canvas y grows upward and pixel y downward, so callers pass (min.x, max.y) to get the top-left
// pixel corner and (max.x, min.y) for the bottom-right.
Vec2 UiRenderer::toPixels(Vec2 p) const {
  return canvasToScreen(p, screen_, fit_);
}

int UiRenderer::draw(const Engine& engine, const WidgetSystem& widgets, const GameObject* focus) {
  screen_ = widgets.screenSize();
  fit_ = widgets.fit();
  canvas_ = widgets.canvasArea();
  scale_ = canvasScale(screen_, fit_);
  const int width = static_cast<int>(screen_.x), height = static_cast<int>(screen_.y);
  // A full atlas starts over mid-build; the second build then fits.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A changed generation means that vertices already pushed hold texture places from before the
    // restart, so the whole list is built again.
    const auto generation = atlas_.generation();
    build(engine);
    if (atlas_.generation() == generation) break;
  }
  if (focus && focus->activeInHierarchy())
    if (auto r = canvasRectOf(*focus, canvas_)) {
      // The ring lies just outside the widget: for one spanning 100 to 200 pixels across, the left
      // strip covers 96 to 100 and the right one 200 to 204. It is added after build(), which
      // would clear it.
      const Vec2 p0 = toPixels(Vec2(r->min().x, r->max().y)) - Vec2(4.0f);
      const Vec2 p1 = toPixels(Vec2(r->max().x, r->min().y)) + Vec2(4.0f);
      const Vec4 ring(1.0f, 0.85f, 0.2f, 1.0f);
      const float t = 4.0f;
      solid(p0, {p1.x, p0.y + t}, ring, 0.0f, 0.0f);
      solid({p0.x, p1.y - t}, p1, ring, 0.0f, 0.0f);
      solid(p0, {p0.x + t, p1.y}, ring, 0.0f, 0.0f);
      solid({p1.x - t, p0.y}, p1, ring, 0.0f, 0.0f);
    }
  atlas_.flush();
  return batch_.draw(vertices_, width, height, atlas_.texture(), atlas_.white().uv0);
}

void UiRenderer::build(const Engine& engine) {
  // Both lists restart together: draw() may call this twice in a frame, and leftovers of the first
  // pass would be drawn again or taken for backing.
  vertices_.clear();
  backing_.clear();
  forEachLaidOut(engine, canvas_, [&](GameObject& o, const CanvasRect& rect) { widget(o, rect); });
}

void UiRenderer::widget(GameObject& o, const CanvasRect& rect) {
  if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  Vec4 tint(1.0f);
  if (const Slider* s = o.getComponentInParent<Slider>()) {
    if (!s->interactable || !s->enabled()) tint *= kGreyed;
    // Just the handle object and what hangs below it darken; the other parts of a held slider keep
    // their tint.
    if (s->held())
      if (const GameObject* h = s->handle.get(); h && (&o == h || o.isDescendantOf(h)))
        tint *= Vec4(0.8f, 0.8f, 0.8f, 1.0f);
  }
  const Image* img = o.getComponent<Image>();
  if (img && !img->enabled()) img = nullptr;
  Vec4 own = tint;
  if (const Button* b = o.getComponent<Button>()) {
    own *= buttonTint(*b);
  } else if (const GameObject* p = o.parent()) {
    // A button with no image of its own shows its state on its children.
    const Button* pb = p->getComponent<Button>();
    // This reaches direct children, not deeper ones, and an object with a Button of its own takes
    // that one's tint instead.
    if (pb && !p->getComponent<Image>()) own *= buttonTint(*pb);
  }
  if (img) image(*img, rect, own);
  if (const Slider* s = o.getComponent<Slider>(); s && !img) {
    std::vector<Image*> parts;
    o.getComponentsInChildren(parts);
    if (parts.empty()) defaultSlider(*s, rect, tint);
  }
  // Text goes last so that it lies over the object's own image, which is in backing_ by now if it
  // is solid enough.
  if (const Text* t = o.getComponent<Text>(); t && t->enabled()) text(*t, rect, own);
}

void UiRenderer::push(const Vertex& a, const Vertex& b, const Vertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
}

// Corners carry their offset from the centre, the half size, the radius and the shape code beside
// the colour. All four share one texture place in the atlas's white cell.
void UiRenderer::solid(Vec2 p0, Vec2 p1, Vec4 color, float shape, float radius) {
  const AtlasRect& w = atlas_.white();
  const Vec2 centre = (p0 + p1) * 0.5f, half = (p1 - p0) * 0.5f;
  auto v = [&](float x, float y) {
    return Vertex{x,
                  y,
                  w.uv0.x,
                  w.uv0.y,
                  colorByte(color.x),
                  colorByte(color.y),
                  colorByte(color.z),
                  colorByte(color.w),
                  x - centre.x,
                  y - centre.y,
                  half.x,
                  half.y,
                  radius,
                  shape};
  };
  Vertex a = v(p0.x, p0.y), b = v(p1.x, p0.y), c = v(p1.x, p1.y), d = v(p0.x, p1.y);
  push(a, b, c);
  push(a, c, d);
}

void UiRenderer::image(const Image& img, const CanvasRect& rect, Vec4 tint) {
  const Vec4 color = img.color * tint;
  if (color.w <= 0.0f) return;
  const float fill = img.fillMethod == FillMethod::None ? 1.0f : img.fillAmount();
  if (fill <= 0.0f) return;

  const Vec2 p0 = toPixels(Vec2(rect.min().x, rect.max().y));  // top-left
  const Vec2 p1 = toPixels(Vec2(rect.max().x, rect.min().y));  // bottom-right
  const Vec2 centre = (p0 + p1) * 0.5f, half = (p1 - p0) * 0.5f;
  // A partly filled image is left out, because a text could stand over its empty part.
  if (color.w >= 0.5f && fill >= 1.0f) backing_.push_back({p0, p1});

  AtlasRect pic = atlas_.white();
  float shape = 0.0f, radius = 0.0f;
  if (!img.sprite.name.empty()) {
    // A sprite name stands either for a shape described by the vertices or for a picture in the
    // atlas. A name that is neither keeps the white cell and gives a plain rectangle in the
    // image's colour.
    const SpriteShape s = spriteShape(img.sprite.name);
    if (s != SpriteShape::None) {
      shape = static_cast<float>(s);
      // Capped at the shorter half side so that opposite corners cannot overlap. A 100 x 30 pixel
      // pill gets radius 15; another shape of that size at scale 2 wants 48 and is cut to 15 as
      // well.
      radius = s == SpriteShape::Pill ? std::min(half.x, half.y)
                                      : std::min(24.0f * scale_, std::min(half.x, half.y));
    } else if (const AtlasRect* r = atlas_.sprite(img.sprite.name)) {
      pic = *r;
    }
  }
  const std::uint8_t cr = colorByte(color.x), cg = colorByte(color.y), cb = colorByte(color.z),
                     ca = colorByte(color.w);
  // A vertex at pixel p, its texture place by where p lies in the rect.
  auto at = [&](Vec2 p) {
    // Because the place is measured against the full rect, a partial fill crops the picture rather
    // than squeezing it. The lower bound avoids dividing by zero on a rect with no extent in
    // pixels.
    const Vec2 t = (p - p0) / glm::max(p1 - p0, Vec2(1e-4f));
    const Vec2 uv = glm::mix(pic.uv0, pic.uv1, t);
    return Vertex{p.x,    p.y,    uv.x,   uv.y, cr, cg, cb, ca, p.x - centre.x, p.y - centre.y,
                  half.x, half.y, radius, shape};
  };
  auto quad = [&](Vec2 a, Vec2 b) {  // top-left, bottom-right
    Vertex v0 = at(a), v1 = at({b.x, a.y}), v2 = at(b), v3 = at({a.x, b.y});
    push(v0, v1, v2);
    push(v0, v2, v3);
  };

  if (fill >= 1.0f) {
    quad(p0, p1);
    return;
  }
  const Vec2 size = p1 - p0;
  switch (img.fillMethod) {
    case FillMethod::Horizontal:
      // Origin 1 fills from the right, any other value from the left. For x from 100 to 300 and a
      // fill of 0.25 that is 250 to 300, or 100 to 150.
      if (img.fillOrigin == 1)
        quad({p1.x - size.x * fill, p0.y}, p1);
      else
        quad(p0, {p0.x + size.x * fill, p1.y});
      return;
    case FillMethod::Vertical:
      // Origin 1 hangs the fill from the top edge; any other value grows it up from the bottom,
      // where pixel y is largest.
      if (img.fillOrigin == 1)
        quad(p0, {p1.x, p0.y + size.y * fill});
      else
        quad({p0.x, p1.y - size.y * fill}, p1);
      return;
    case FillMethod::Radial360: {
      // Angles on screen with +y up: bottom, right, top, left.
      static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};
      // The clamp keeps an origin outside 0 to 3 from indexing past kStart.
      const float a0 = kStart[std::clamp(img.fillOrigin, 0, 3)] * kDeg2Rad;
      const float sweep = (img.fillClockwise ? -1.0f : 1.0f) * fill * 2.0f * kPi;
      auto edge = [&](float a) {  // where a ray from the centre leaves the rect
        const Vec2 d(std::cos(a), std::sin(a));
        // The distances along the ray to the side edges and to the top or bottom edge; the nearer
        // one is where it leaves. A ray parallel to an edge gets a huge distance so the other
        // wins.
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f;
        const float t = std::min(tx, ty);
        return Vec2(centre.x + d.x * t, centre.y - d.y * t);
      };
      std::vector<float> angles{a0};
      const float corner = std::atan2(half.y, half.x);
      const float corners[] = {corner, kPi - corner, kPi + corner, 2.0f * kPi - corner};
      // Corners passed on the way, in order, so the fan follows the edges exactly.
      std::vector<float> between;
      for (int turn = -1; turn <= 1; ++turn)
        for (float c : corners) {
          const float a = c + static_cast<float>(turn) * 2.0f * kPi;
          // The fraction of the sweep at which the corner is met; dividing by the signed sweep
          // serves both directions. On a square, a clockwise half fill from the top starts at 90
          // degrees and sweeps -180, so the corners at 45 and -45 give 0.25 and 0.75 and are kept,
          // while 135 gives -0.25 and is dropped.
          const float k = (a - a0) / sweep;
          if (k > 0.0f && k < 1.0f) between.push_back(a);
        }
      std::sort(between.begin(), between.end(),
                [&](float x, float y) { return (x - a0) / sweep < (y - a0) / sweep; });
      angles.insert(angles.end(), between.begin(), between.end());
      angles.push_back(a0 + sweep);
      const Vertex c = at(centre);
      for (std::size_t i = 0; i + 1 < angles.size(); ++i)
        push(c, at(edge(angles[i])), at(edge(angles[i + 1])));
      return;
    }
    case FillMethod::None:
      break;
  }
  quad(p0, p1);
}

void UiRenderer::defaultSlider(const Slider& s, const CanvasRect& rect, Vec4 tint) {
  const Vec2 p0 = toPixels(Vec2(rect.min().x, rect.max().y));
  const Vec2 p1 = toPixels(Vec2(rect.max().x, rect.min().y));
  const bool vertical =
      s.direction == SliderDirection::BottomToTop || s.direction == SliderDirection::TopToBottom;
  const float t = s.normalizedValue();
  const Vec2 c = (p0 + p1) * 0.5f;
  // The track takes 0.4 of the side across the slider. A 300 x 40 pixel horizontal one gets a
  // track 16 high and, with k at 1.1 times that, a knob 35.2 across.
  const float thick = (vertical ? (p1.x - p0.x) : (p1.y - p0.y)) * 0.4f;
  Vec2 t0 = p0, t1 = p1;  // the track
  if (vertical) {
    t0.x = c.x - thick * 0.5f;
    t1.x = c.x + thick * 0.5f;
  } else {
    t0.y = c.y - thick * 0.5f;
    t1.y = c.y + thick * 0.5f;
  }
  const float pill = static_cast<float>(SpriteShape::Pill);
  // The track takes the tint's alpha but not its colour; the fill and knob below take both.
  solid(t0, t1, Vec4(0.0f, 0.0f, 0.0f, 0.4f) * Vec4(1, 1, 1, tint.w), pill, thick * 0.5f);
  Vec2 f0 = t0, f1 = t1, knob = c;
  switch (s.direction) {
    case SliderDirection::LeftToRight:
      f1.x = t0.x + (t1.x - t0.x) * t;
      knob = {f1.x, c.y};
      break;
    case SliderDirection::RightToLeft:
      f0.x = t1.x - (t1.x - t0.x) * t;
      knob = {f0.x, c.y};
      break;
    case SliderDirection::BottomToTop:
      // Pixel y grows downward, so a slider rising from the bottom moves the fill's top edge up
      // from t1.y.
      f0.y = t1.y - (t1.y - t0.y) * t;
      knob = {c.x, f0.y};
      break;
    case SliderDirection::TopToBottom:
      f1.y = t0.y + (t1.y - t0.y) * t;
      knob = {c.x, f1.y};
      break;
  }
  // Taken from the fill's own shorter side, so near zero the radius shrinks with the sliver
  // instead of exceeding it.
  const float r = std::min((f1 - f0).x, (f1 - f0).y) * 0.5f;
  if (t > 0.0f) solid(f0, f1, Vec4(0.35f, 0.75f, 1.0f, 0.9f) * tint, pill, r);
  const float k = thick * 1.1f;
  Vec4 knobColor(1.0f);
  if (s.held()) knobColor = Vec4(0.8f, 0.8f, 0.8f, 1.0f);
  solid(knob - Vec2(k), knob + Vec2(k), knobColor * tint, static_cast<float>(SpriteShape::Circle),
        0.0f);
}

void UiRenderer::text(const Text& t, const CanvasRect& rect, Vec4 tint) {
  if (t.text.empty()) return;
  const Vec4 color = t.color * tint;
  if (color.w <= 0.0f) return;
  const int px =
      Atlas::clampSize(static_cast<int>(std::lround(static_cast<float>(t.fontSize) * scale_)));
  const Atlas::Font& font = atlas_.font(px);
  const std::u32string s = decode(t.text);
  const Vec2 p0 = toPixels(Vec2(rect.min().x, rect.max().y));
  const Vec2 p1 = toPixels(Vec2(rect.max().x, rect.min().y));
  const float wrap = p1.x - p0.x;

  // Lines: explicit breaks, then greedy word wrap within the rect's width.
  struct Line {
    std::size_t begin, end;
    int width;
  };
  std::vector<Line> lines;
  // Counts kerning just as the placement loop below does; if the two differed, centred and
  // right-aligned lines would sit off their mark.
  auto widthOf = [&](std::size_t b, std::size_t e) {
    int w = 0;
    for (std::size_t i = b; i < e; ++i) {
      w += atlas_.glyph(px, s[i]).advance;
      if (i > b) w += atlas_.kerning(px, s[i - 1], s[i]);
    }
    return w;
  };
  std::size_t start = 0;
  // The <= lets a text that ends in a line break yield one more, empty line, which counts towards
  // the height.
  while (start <= s.size()) {
    std::size_t nl = s.find(U'\n', start);
    if (nl == std::u32string::npos) nl = s.size();
    std::size_t b = start;
    while (true) {
      std::size_t e = nl, lastSpace = std::u32string::npos;
      int w = 0;
      for (std::size_t i = b; i < nl; ++i) {
        int adv = atlas_.glyph(px, s[i]).advance;
        if (s[i] == U' ') lastSpace = i;
        // With glyphs 10 wide and a wrap of 35, "ab cd" overflows at the c and breaks at the
        // space, giving "ab" and "cd". A word wider than the rect has no earlier space to break
        // at, so it runs over the edge until the next one.
        if (static_cast<float>(w + adv) > wrap && i > b && lastSpace != std::u32string::npos) {
          e = lastSpace;
          break;
        }
        w += adv;
      }
      lines.push_back({b, e, widthOf(b, e)});
      if (e >= nl) break;
      b = e + 1;  // past the space the line broke at
    }
    start = nl + 1;
  }

  placed_.clear();
  const float total = static_cast<float>(font.lineSkip) * static_cast<float>(lines.size());
  // The block is centred, so lines too tall for the rect spill evenly above and below. Whole
  // pixels keep the glyph pictures aligned with the screen's.
  float y = std::round((p0.y + p1.y) * 0.5f - total * 0.5f);
  for (const Line& line : lines) {
    float x = p0.x;
    if (t.alignment == TextAlignment::Center)
      x = (p0.x + p1.x - static_cast<float>(line.width)) * 0.5f;
    else if (t.alignment == TextAlignment::Right)
      x = p1.x - static_cast<float>(line.width);
    x = std::round(x);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      if (i > line.begin) x += static_cast<float>(atlas_.kerning(px, s[i - 1], s[i]));
      const Glyph& g = atlas_.glyph(px, s[i]);
      // Glyphs without a picture, such as a space, just move the pen. The stored pointers must
      // stay valid until glyphs() has run for this text.
      if (g.rect.width > 0)
        placed_.push_back(
            {{x, y},
             {x + static_cast<float>(g.rect.width), y + static_cast<float>(g.rect.height)},
             &g});
      x += static_cast<float>(g.advance);
    }
    y += static_cast<float>(font.lineSkip);
  }

  auto glyphs = [&](Vec2 offset, Vec4 c) {
    const std::uint8_t cr = colorByte(c.x), cg = colorByte(c.y), cb = colorByte(c.z),
                       ca = colorByte(c.w);
    for (const PlacedGlyph& q : placed_) {
      const AtlasRect& r = q.glyph->rect;
      const Vec2 a0 = q.p0 + offset, a1 = q.p1 + offset;
      auto v = [&](float vx, float vy, float u, float vv) {
        return Vertex{vx, vy, u, vv, cr, cg, cb, ca, 0, 0, 0, 0, 0, 0};
      };
      Vertex a = v(a0.x, a0.y, r.uv0.x, r.uv0.y), b = v(a1.x, a0.y, r.uv1.x, r.uv0.y);
      Vertex c2 = v(a1.x, a1.y, r.uv1.x, r.uv1.y), d = v(a0.x, a1.y, r.uv0.x, r.uv1.y);
      push(a, b, c2);
      push(a, c2, d);
    }
  };
  // A light text with nothing opaque under it stands over the world, where
  // light ground (a crosswalk, a roof) would swallow it: a dark rim all
  // round keeps it legible, a pixel or two wide by its size.
  const Vec2 middle = (p0 + p1) * 0.5f;
  // The test is whether the middle of the text's rect lies in an image added earlier in this
  // build, not whether the whole text is covered.
  const bool backed = std::any_of(backing_.begin(), backing_.end(), [&](const auto& r) {
    return middle.x >= r.first.x && middle.x <= r.second.x && middle.y >= r.first.y &&
           middle.y <= r.second.y;
  });
  // Weighted brightness: white gives 1 and yellow about 0.93, so both get a rim, while pure blue
  // gives 0.07 and does not.
  const float light = 0.2126f * color.x + 0.7152f * color.y + 0.0722f * color.z;
  if (!backed && light > 0.5f) {
    // A sixteenth of the glyph size, at least one pixel: 1 at size 16, 2 at 32. The eight shifted
    // copies go in before the text so that it covers their middle.
    const float w = std::max(1.0f, std::round(static_cast<float>(px) / 16.0f));
    const Vec4 rim = kRim * Vec4(1.0f, 1.0f, 1.0f, color.w);
    for (const Vec2 d : {Vec2(-w, 0), Vec2(w, 0), Vec2(0, -w), Vec2(0, w), Vec2(-w, -w),
                         Vec2(w, -w), Vec2(-w, w), Vec2(w, w)})
      glyphs(d, rim);
  }
  glyphs(Vec2(0.0f), color);
}

}  // namespace ud::desktop
