/*
 * Turns the SDK's current ads into one list of textured triangles, rebuilt from nothing on each
 * draw, and routes window events to those ads. Building also records the banner boxes, the close
 * button and whether a full-screen ad is up; handle() tests input against that record, so a tap is
 * judged by what was last drawn. Text and plain boxes sample the same atlas, which must be flushed
 * after the build and before the batch draws.
 */
#include "app/desktop/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "platform/ads/Sdk.h"
#include "platform/widgets/Canvas.h"

namespace ud::desktop {

namespace {

const char* formatTitle(ads::Format f) {
  switch (f) {
    case ads::Format::Interstitial:
      return "Interstitial";
    case ads::Format::Rewarded:
      return "Rewarded video";
    case ads::Format::RewardedInterstitial:
      return "Rewarded interstitial";
    default:
      return "Ad";
  }
}

const Vec4 kBannerColor(0.96f, 0.96f, 0.92f, 1.0f);
const Vec4 kEdge(0.35f, 0.55f, 0.95f, 1.0f);
const Vec4 kInk(0.1f, 0.12f, 0.16f, 1.0f);
const Vec4 kWhite(1.0f);

}  // namespace

int AdOverlay::draw(int width, int height) {
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  // A full atlas starts over mid-build; the second build then fits.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A changed generation means that the atlas grew or started over, so texture coordinates
    // already copied into vertices_ point at the wrong place.
    const auto generation = atlas_.generation();
    build(screen);
    if (atlas_.generation() == generation) break;
  }
  // Glyphs first used by this build are so far only in the atlas's memory copy; the batch would
  // sample a texture without them. The white texel is likewise read after the build, since growth
  // moves its coordinates.
  atlas_.flush();
  return batch_.draw(vertices_, width, height, atlas_.texture(), atlas_.white().uv0);
}

void AdOverlay::build(Vec2 screen) {
  vertices_.clear();
  banners_.clear();
  // Cleared before the early returns: left over from an earlier draw, it would keep taking the
  // game's input with no ad on screen.
  fullScreen_ = false;
  const ads::Sdk* sdk = ads::Sdk::current();
  if (!sdk) return;
  const float k = canvasScale(screen);  // pixels per canvas unit

  for (const ads::BannerState& b : sdk->banners()) {
    if (!b.loaded) continue;  // nothing to show until it has loaded
    const ads::ScreenBox r = ads::bannerScreenRect(b, screen);
    const Box box{{r.x0, r.y0}, {r.x1, r.y1}};
    const float h = r.y1 - r.y0;
    solid(box, kBannerColor);
    frame(box, std::max(2.0f, 3.0f * k), kEdge);
    const Vec2 c = (box.p0 + box.p1) * 0.5f;
    // Two fifths of the banner's height, but at most 40 canvas units and at least 8 pixels. At k =
    // 1, a banner 250 high gives min(100, 40) = 40 and one 50 high gives 20.
    const int px = std::max(8, static_cast<int>(std::min(h * 0.4f, 40.0f * k)));
    const auto size = static_cast<float>(px);  // a font size: exact in a float
    label(b.size.fullWidth ? "Test Ad: banner" : "Test Ad", c - Vec2(0.0f, size * 0.35f), px, kInk);
    label(b.unit, c + Vec2(0.0f, size * 0.6f), std::max(6, px / 2), kInk * Vec4(1, 1, 1, 0.7f));
    banners_.push_back({b.ad, box});
  }

  const std::optional<ads::FullScreenState> f = sdk->fullScreen();
  if (!f) return;
  fullScreen_ = true;
  // Opaque and added after the banners, so it covers them. Their boxes stay in banners_, but
  // handle() looks at fullScreen_ first.
  solid({{0.0f, 0.0f}, screen}, Vec4(0.05f, 0.06f, 0.09f, 1.0f));
  const Vec2 c = screen * 0.5f;
  const auto px = [&](float canvasUnits) { return std::max(8, static_cast<int>(canvasUnits * k)); };
  label(std::string("Test Ad: ") + formatTitle(f->format), c - Vec2(0.0f, 160.0f * k), px(80),
        kWhite);
  label(f->unit, c - Vec2(0.0f, 80.0f * k), px(34), kWhite * Vec4(1, 1, 1, 0.6f));

  // The countdown: whole seconds left, and a bar that runs out.
  const int left = static_cast<int>(std::ceil(f->remaining - 1e-6));
  // The seconds are rounded up: 4.2 left reads 5, and 0 is reached only at the end. The 1e-6 taken
  // off first keeps a rounding error such as 4.0000001 from reading 5.
  std::string countdown;
  if (f->rewarded)
    countdown = left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
  else
    countdown = left > 0 ? "Ad ends in " + std::to_string(left) + " s" : "";
  if (!countdown.empty()) label(countdown, c + Vec2(0.0f, 40.0f * k), px(56), kWhite);
  const float barW = 900.0f * k, barH = 16.0f * k;
  const Box bar{{c.x - barW * 0.5f, c.y + 120.0f * k},
                {c.x + barW * 0.5f, c.y + 120.0f * k + barH}};
  solid(bar, Vec4(1, 1, 1, 0.2f));
  // The share already watched, which fills the bar from the left: with 12 of 30 s remaining it is
  // 0.6, or 540 of the 900 units. A zero duration counts as finished and is not divided by.
  const float done = f->duration > 0 ? static_cast<float>(1.0 - f->remaining / f->duration) : 1.0f;
  solid({bar.p0, {bar.p0.x + barW * std::clamp(done, 0.0f, 1.0f), bar.p1.y}}, kEdge);
  if (f->rewarded && left > 0)
    label("Closing now pays no reward", c + Vec2(0.0f, 200.0f * k), px(36),
          kWhite * Vec4(1, 1, 1, 0.6f));

  // The close button, top right.
  const float s = 110.0f * k, m = 30.0f * k;
  // Kept for handle(). On a screen 1080 wide with k = 1 it spans x 940 to 1050 and y 30 to 140.
  close_ = {{screen.x - m - s, m}, {screen.x - m, m + s}};
  solid(close_, Vec4(1, 1, 1, 0.15f));
  frame(close_, std::max(2.0f, 4.0f * k), kWhite);
  label("X", (close_.p0 + close_.p1) * 0.5f, px(70), kWhite);
}

bool AdOverlay::handle(const SDL_Event& e, Vec2 screen) {
  ads::Sdk* sdk = ads::Sdk::current();
  if (!sdk) return false;
  switch (e.type) {
    case SDL_FINGERDOWN: {
      // SDL gives finger positions as fractions of the window, while the boxes are in pixels.
      const Vec2 p(e.tfinger.x * screen.x, e.tfinger.y * screen.y);
      if (fullScreen_) {
        if (close_.contains(p)) sdk->closeFullScreen();
        // Set wherever the finger lands, on the close button or not. Once the ad has closed, a
        // later draw clears fullScreen_, and this flag still keeps the rest of the gesture from
        // the game.
        swallowing_ = true;
        return true;
      }
      for (const BannerBox& b : banners_)
        if (b.box.contains(p)) {
          sdk->clickBanner(b.ad);
          swallowing_ = true;
          return true;
        }
      return false;
    }
    case SDL_FINGERMOTION:
      // The second test also takes a finger that went down before the ad appeared.
      return swallowing_ || fullScreen_;
    case SDL_FINGERUP: {
      const bool took = swallowing_ || fullScreen_;
      swallowing_ = false;
      return took;
    }
    case SDL_KEYDOWN:
      if (!fullScreen_) return false;
      // The phone's back button closes the ad; no key reaches the game meanwhile.
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
        sdk->closeFullScreen();
      return true;
    default:
      return false;
  }
}

// Two triangles whose corners share one white texel, so the texture leaves the vertex colour as it
// is and plain boxes can go in the same batch as text.
void AdOverlay::solid(Box b, Vec4 color) {
  const AtlasRect& w = atlas_.white();
  const std::uint8_t r = colorByte(color.x), g = colorByte(color.y), bl = colorByte(color.z),
                     a = colorByte(color.w);
  auto v = [&](float x, float y) { return Vertex{x, y, w.uv0.x, w.uv0.y, r, g, bl, a}; };
  const Vertex p0 = v(b.p0.x, b.p0.y), p1 = v(b.p1.x, b.p0.y), p2 = v(b.p1.x, b.p1.y),
               p3 = v(b.p0.x, b.p1.y);
  vertices_.insert(vertices_.end(), {p0, p1, p2, p0, p2, p3});
}

// Four strips laid inside the box, so the border never widens it. They overlap at the corners,
// which would show with a translucent colour; the callers here pass opaque ones.
void AdOverlay::frame(Box b, float t, Vec4 color) {
  solid({b.p0, {b.p1.x, b.p0.y + t}}, color);
  solid({{b.p0.x, b.p1.y - t}, b.p1}, color);
  solid({b.p0, {b.p0.x + t, b.p1.y}}, color);
  solid({{b.p1.x - t, b.p0.y}, b.p1}, color);
}

void AdOverlay::label(const std::string& text, Vec2 centre, int px, Vec4 color) {
  if (text.empty()) return;
  px = Atlas::clampSize(px);
  const Atlas::Font& font = atlas_.font(px);
  // The first pass measures and the second places. Both must add the same advances and kerning, or
  // the text is off centre.
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = static_cast<unsigned char>(text[i]);
    width += atlas_.glyph(px, ch).advance;
    if (i > 0) width += atlas_.kerning(px, static_cast<unsigned char>(text[i - 1]), ch);
  }
  // Whole pixels keep glyph texels aligned with the screen, so linear filtering does not blur
  // them; the steps added later are whole too. A width of 41 centred on 100 starts at 79.5,
  // rounded to 80.
  float x = std::round(centre.x - static_cast<float>(width) * 0.5f);
  const float y = std::round(centre.y - static_cast<float>(font.lineSkip) * 0.5f);
  const std::uint8_t r = colorByte(color.x), g = colorByte(color.y), b = colorByte(color.z),
                     a = colorByte(color.w);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = static_cast<unsigned char>(text[i]);
    if (i > 0)
      x += static_cast<float>(atlas_.kerning(px, static_cast<unsigned char>(text[i - 1]), ch));
    const Glyph& gl = atlas_.glyph(px, ch);
    // A space has no picture and just moves x on.
    if (gl.rect.width > 0) {
      const float x1 = x + static_cast<float>(gl.rect.width);
      const float y1 = y + static_cast<float>(gl.rect.height);
      const Vertex p0{x, y, gl.rect.uv0.x, gl.rect.uv0.y, r, g, b, a};
      const Vertex p1{x1, y, gl.rect.uv1.x, gl.rect.uv0.y, r, g, b, a};
      const Vertex p2{x1, y1, gl.rect.uv1.x, gl.rect.uv1.y, r, g, b, a};
      const Vertex p3{x, y1, gl.rect.uv0.x, gl.rect.uv1.y, r, g, b, a};
      vertices_.insert(vertices_.end(), {p0, p1, p2, p0, p2, p3});
    }
    x += static_cast<float>(gl.advance);
  }
}

}  // namespace ud::desktop
