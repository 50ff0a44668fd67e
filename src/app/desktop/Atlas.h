// One texture that holds every picture the widgets draw: a white texel for
// plain rectangles, text glyphs (DejaVu Sans Bold through SDL2_ttf, one set
// per pixel size) and sprites, so a whole screen of widgets is one draw.
// It starts a few shelves high (a texture the size of the whole atlas costs
// the first frame several milliseconds on a software rasterizer) and grows
// taller, keeping everything in it, as pictures are added; once at its full
// size, when it fills up it starts over empty and what the next frame needs
// is put back in on demand.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/Gl.h"
#include "platform/math/Math.h"

namespace ud::desktop {

struct AtlasRect {
  Vec2 uv0{0.0f}, uv1{0.0f};  // texture corners (uv0 top-left)
  int width = 0, height = 0;  // pixels
};

struct Glyph {
  AtlasRect rect;  // the glyph's cell: pen x at its left, line top at its top
  int advance = 0;
};

class Atlas {
 public:
  // `fontFile` is the font's bytes (readFontFile); sprites come from the
  // assets. Throws std::runtime_error when SDL_ttf cannot start.
  Atlas(std::string assetsDir, std::vector<std::uint8_t> fontFile);
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  GLuint texture() const { return texture_.id(); }
  const AtlasRect& white() const { return white_; }
  // A sprite's picture; nullptr when there is none (see Sprites.h).
  const AtlasRect* sprite(const std::string& name);

  // Text at a pixel size (clamped to 6..160).
  struct Font {
    TTF_Font* ttf = nullptr;
    int lineSkip = 0;
    int ascent = 0;
  };
  const Font& font(int pixelSize);
  const Glyph& glyph(int pixelSize, char32_t codepoint);
  int kerning(int pixelSize, char32_t previous, char32_t next);
  static int clampSize(int pixelSize);

  // Uploads what was added since the last call. Whether rects handed out
  // before are stale (the atlas was emptied or grew) is told by generation().
  void flush();
  std::uint64_t generation() const { return generation_; }

 private:
  bool place(int w, int h, AtlasRect& out);
  void put(const AtlasRect& r, int w, int h, const std::uint8_t* rgba, int pitch);
  bool placeOrMakeRoom(int w, int h, AtlasRect& out);
  bool grow();
  void reset();

  // Always kSize wide; height_ doubles from kStartHeight up to kSize.
  static constexpr int kSize = 2048;
  static constexpr int kStartHeight = 256;
  std::string assetsDir_;
  int height_ = kStartHeight;
  std::unique_ptr<std::uint8_t[]> pixels_;  // CPU copy of the texture, RGBA
  gl::Texture texture_;
  int dirtyTop_ = kSize, dirtyBottom_ = 0, dirtyLeft_ = kSize, dirtyRight_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::uint64_t generation_ = 0;
  AtlasRect white_;

  std::vector<std::uint8_t> fontFile_;
  std::map<int, Font> fonts_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;  // (size << 32) | codepoint
  struct SpriteEntry {
    bool found = false;
    AtlasRect rect;
  };
  std::unordered_map<std::string, SpriteEntry> sprites_;
};

}  // namespace ud::desktop
