/*
 * Packs glyphs, sprites and a white block into one texture, so that text, pictures and plain boxes
 * can be drawn together. A lookup that misses its cache makes the picture, finds it a place and
 * writes it to a copy in memory; flush() later uploads the changed area. When space runs out the
 * atlas doubles in height or starts over, and either raises the generation, which tells callers to
 * fetch their rects again. The constructor, growth and flush() call GL, so a lookup also needs the
 * context current.
 */
#include "app/desktop/Atlas.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "app/desktop/Sprites.h"
#include "platform/log/Log.h"

namespace ud::desktop {

namespace {

// Halves a picture until it fits `limit` on both sides (box filter).
void shrinkToFit(Pixels& p, int limit) {
  // Both sides halve together, which keeps the proportions: with a limit of 512, 1500 x 300
  // becomes 750 x 150 and then 375 x 75.
  while (p.width > limit || p.height > limit) {
    const int w = std::max(1, p.width / 2), h = std::max(1, p.height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
              // The clamp matters for a side of 1, where the second sample would fall outside the
              // picture. An odd side loses its last column or row: a width of 5 becomes 2, made
              // from columns 0 to 3.
              const int sx = std::min(x * 2 + dx, p.width - 1);
              const int sy = std::min(y * 2 + dy, p.height - 1);
              sum += p.rgba[static_cast<std::size_t>((sy * p.width + sx) * 4 + c)];
            }
          out[static_cast<std::size_t>((y * w + x) * 4 + c)] = static_cast<std::uint8_t>(sum / 4);
        }
    p.width = w;
    p.height = h;
    p.rgba = std::move(out);
  }
}

}  // namespace

Atlas::Atlas(std::string assetsDir, std::vector<std::uint8_t> fontFile)
    : assetsDir_(std::move(assetsDir)), fontFile_(std::move(fontFile)) {
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  // Left unset: only what was put in (and the gap around it) is ever sampled.
  pixels_.reset(new std::uint8_t[static_cast<std::size_t>(kSize * height_ * 4)]);
  texture_ = gl::makeTexture();
  glBindTexture(GL_TEXTURE_2D, texture_.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Needed as well as wanted: GL's default minifying filter expects mipmaps, and without them the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  reset();
}

Atlas::~Atlas() {
  // Closed here, while fontFile_ still exists, because the open fonts read from it.
  for (auto& [size, f] : fonts_) TTF_CloseFont(f.ttf);
}

// Forgets every placement but keeps the height, the memory and the open fonts. Pointers and
// references to cached glyphs and sprites are invalid after this.
void Atlas::reset() {
  glyphs_.clear();
  sprites_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
  ++generation_;
  // A white block; its centre texel serves every plain rectangle.
  place(4, 4, white_);
  std::vector<std::uint8_t> white(4 * 4 * 4, 255);
  put(white_, 4, 4, white.data(), 16);
  // Done after put(), which works out where to write from uv0. The middle of the 4 x 4 block has
  // white texels all round it, so filtering picks up nothing else.
  const Vec2 mid = (white_.uv0 + white_.uv1) * 0.5f;
  white_.uv0 = white_.uv1 = mid;
}

bool Atlas::place(int w, int h, AtlasRect& out) {
  // Shelves, with a pixel of gap so linear filtering never reads a neighbour.
  const int gw = w + 1, gh = h + 1;
  if (gw > kSize || gh > height_) return false;
  // The row is full, so a new shelf starts below its tallest picture. For example, pictures 20 and
  // 24 high take 21 and 25 rows with their gaps, and the next shelf begins 25 rows down.
  if (shelfX_ + gw > kSize) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + gh > height_) return false;
  out.width = w;
  out.height = h;
  const Vec2 size(float(kSize), static_cast<float>(height_));
  out.uv0 = Vec2(static_cast<float>(shelfX_), static_cast<float>(shelfY_)) / size;
  out.uv1 = Vec2(static_cast<float>(shelfX_ + w), static_cast<float>(shelfY_ + h)) / size;
  shelfX_ += gw;
  shelfH_ = std::max(shelfH_, gh);
  return true;
}

bool Atlas::placeOrMakeRoom(int w, int h, AtlasRect& out) {
  // Growth is tried first because it keeps what is cached; starting over costs drawing or loading
  // it all again. False means that the picture does not fit even in the emptied atlas at full
  // height.
  while (!place(w, h, out))
    if (!grow()) {
      reset();
      return place(w, h, out);
    }
  return true;
}

bool Atlas::grow() {
  if (height_ >= kSize) return false;
  // Twice as tall: the rows in use stay where they are, so every rect keeps
  // its pixels and only its v coordinates halve. The texture is made anew
  // and what is in use uploaded with the next flush.
  const int used = std::min(height_, shelfY_ + shelfH_);
  // For example, row 128 of 512 has v = 0.25, and the same row of 1024 has v = 0.125.
  height_ *= 2;
  std::unique_ptr<std::uint8_t[]> taller(
      new std::uint8_t[static_cast<std::size_t>(kSize * height_ * 4)]);
  std::memcpy(taller.get(), pixels_.get(), static_cast<std::size_t>(kSize * used * 4));
  pixels_ = std::move(taller);
  const auto rescale = [](AtlasRect& r) {
    r.uv0.y *= 0.5f;
    r.uv1.y *= 0.5f;
  };
  for (auto& [key, g] : glyphs_) rescale(g.rect);
  for (auto& [name, e] : sprites_) rescale(e.rect);
  rescale(white_);
  glBindTexture(GL_TEXTURE_2D, texture_.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The new texture storage is empty, so the rows in use are marked dirty across the full width,
  // together with anything already waiting below them.
  if (used > 0) {
    dirtyTop_ = 0;
    dirtyBottom_ = std::max(dirtyBottom_, used);
    dirtyLeft_ = 0;
    dirtyRight_ = kSize;
  }
  // A build that took rects before this redoes itself with the new ones.
  ++generation_;
  return true;
}

void Atlas::put(const AtlasRect& r, int w, int h, const std::uint8_t* rgba, int pitch) {
  // Turns the coordinates back into texels; adding 0.5 rounds to the nearest, so a small float
  // error cannot land one texel short. The rect must have been placed at the current height.
  const int x0 = static_cast<int>(r.uv0.x * kSize + 0.5f);
  const int y0 = static_cast<int>(r.uv0.y * static_cast<float>(height_) + 0.5f);
  // The picture, and a clear pixel right and below it: linear filtering at
  // its edges reads that gap, never a stale neighbour.
  const int gw = std::min(w + 1, kSize - x0), gh = std::min(h + 1, height_ - y0);
  for (int y = 0; y < gh; ++y) {
    std::uint8_t* row = &pixels_[static_cast<std::size_t>(((y0 + y) * kSize + x0) * 4)];
    std::memset(row, 0, static_cast<std::size_t>(gw * 4));
    if (y < h) std::memcpy(row, rgba + y * pitch, static_cast<std::size_t>(w * 4));
  }
  // One box around all writes since the last flush, so two distant pictures also upload what lies
  // between them.
  dirtyTop_ = std::min(dirtyTop_, y0);
  dirtyBottom_ = std::max(dirtyBottom_, y0 + gh);
  dirtyLeft_ = std::min(dirtyLeft_, x0);
  dirtyRight_ = std::max(dirtyRight_, x0 + gw);
}

void Atlas::flush() {
  if (dirtyTop_ < dirtyBottom_) {
    glBindTexture(GL_TEXTURE_2D, texture_.id());
    // The area is cut from rows kSize wide, so GL must step by that width and not by the area's
    // own. It is set back to 0 afterwards, as this state would affect later uploads elsewhere.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirtyLeft_, dirtyTop_, dirtyRight_ - dirtyLeft_,
                    dirtyBottom_ - dirtyTop_, GL_RGBA, GL_UNSIGNED_BYTE,
                    &pixels_[static_cast<std::size_t>((dirtyTop_ * kSize + dirtyLeft_) * 4)]);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // An inside-out box: it counts as empty, and the first put() replaces all four sides through
    // min and max.
    dirtyTop_ = dirtyLeft_ = kSize;
    dirtyBottom_ = dirtyRight_ = 0;
  }
}

// Fonts and glyphs are both keyed by the clamped size, so requests for 160 and 200 share one
// entry.
int Atlas::clampSize(int pixelSize) {
  return std::clamp(pixelSize, 6, 160);
}

const Atlas::Font& Atlas::font(int pixelSize) {
  pixelSize = clampSize(pixelSize);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  Font f;
  // The stream reads fontFile_ in place, so those bytes must stay put while a font is open. The 1
  // passed below makes SDL_ttf close the stream itself.
  SDL_RWops* rw = SDL_RWFromConstMem(fontFile_.data(), static_cast<int>(fontFile_.size()));
  f.ttf = TTF_OpenFontRW(rw, 1, pixelSize);
  if (!f.ttf) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  TTF_SetFontHinting(f.ttf, TTF_HINTING_LIGHT);
  f.lineSkip = TTF_FontLineSkip(f.ttf);
  f.ascent = TTF_FontAscent(f.ttf);
  return fonts_.emplace(pixelSize, f).first->second;
}

const Glyph& Atlas::glyph(int pixelSize, char32_t cp) {
  pixelSize = clampSize(pixelSize);
  // Size in the upper 32 bits, code point in the lower: 'A' at 40 is 40 * 2^32 + 65.
  const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  const Font& f = font(pixelSize);
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f.ttf, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
  if (cp > U' ') {
    // Drawn white, so that the vertex colour alone decides the text's colour.
    SDL_Color white{255, 255, 255, 255};
    if (SDL_Surface* s = TTF_RenderGlyph32_Blended(f.ttf, cp, white)) {
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s);
      if (rgba) {
        placeOrMakeRoom(rgba->w, rgba->h, g.rect);
        SDL_LockSurface(rgba);
        put(g.rect, rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels), rgba->pitch);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
      }
    }
  }
  // Stored only now, because making room may rescale the cached rects or clear the map; this rect
  // was placed afterwards and is already right. A glyph that could not be drawn is stored too and
  // not tried again on each use.
  return glyphs_.emplace(key, g).first->second;
}

int Atlas::kerning(int pixelSize, char32_t previous, char32_t next) {
  return TTF_GetFontKerningSizeGlyphs32(font(pixelSize).ttf, previous, next);
}

const AtlasRect* Atlas::sprite(const std::string& name) {
  auto it = sprites_.find(name);
  // A missing sprite is remembered as well, so its file is not looked for, nor the error logged,
  // again until a reset.
  if (it != sprites_.end()) return it->second.found ? &it->second.rect : nullptr;
  SpriteEntry e;
  if (Result<Pixels> loaded = loadSprite(assetsDir_, name)) {
    Pixels& px = *loaded;
    // The rect's width and height are therefore those of the reduced picture, not of the file.
    shrinkToFit(px, 512);
    placeOrMakeRoom(px.width, px.height, e.rect);
    put(e.rect, px.width, px.height, px.rgba.data(), px.width * 4);
    e.found = true;
  } else {
    logError("widgets: no sprite \"" + name + "\": " + loaded.error().message() +
             " (drawn as a plain rectangle)");
  }
  auto& stored = sprites_[name] = e;
  return stored.found ? &stored.rect : nullptr;
}

}  // namespace ud::desktop
