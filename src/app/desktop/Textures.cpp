/*
 * Paints the surface materials into one block of stacked square pictures and makes smaller
 * versions of them. Each painter is a pure function of a place in the tile, built on hashed noise
 * that wraps at the tile's edge. paintMaterials cuts the stack into bands of rows, paintRows picks
 * the painter for each row's layer, and the colours are rounded to bytes only at the end. Since a
 * pixel depends on its place alone and the bands do not overlap, threads need no lock and their
 * number does not change the result. Alpha carries data: window numbers on facades, wave height on
 * water, cover on clouds.
 */
#include "app/desktop/Textures.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "platform/threads/Threads.h"

namespace ud::desktop {

namespace {

// Indexed by the value of Material, so the rows must stand in the order of the enum.
constexpr MaterialLook kLooks[] = {
    {"", 1.0f, false},         {"glass", 12.0f, true},     {"brick", 12.0f, true},
    {"concrete", 12.0f, true}, {"roof", 16.0f, false},     {"streets", 60.0f, false},
    {"grass", 36.0f, false},   {"hillside", 40.0f, false}, {"leaves", 4.0f, false},
    {"water", 30.0f, false},   {"clouds", 1.0f, false},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kLooks) == static_cast<std::size_t>(Material::Count));

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
Rgba mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
// Leaves alpha alone, as it is data and not brightness. The colour may pass 1 here; byte() clamps
// it.
Rgba shade(Rgba c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// Unsigned arithmetic wraps, so the same cell and seed give the same number on every thread and in
// every run.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
// 24 bits fit a float exactly, so the result reaches 0 but never 1.
float random01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) & 0xffffffu) / 16777216.0f;
}

// Value noise that repeats every `period` lattice cells across the tile;
// u, v in 0..1 over the tile.
float noise(float u, float v, int period, std::uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Smoothstep: the slope is zero at the lattice points, which hides the grid. 0.25 becomes
  // 0.15625, and 0.5 stays 0.5.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // The corner past the last cell wraps to cell 0, so the right edge meets the left. The second %
  // brings negative indices into range too.
  auto at = [&](int i, int j) {
    return random01(static_cast<std::uint32_t>(((i % period) + period) % period),
                    static_cast<std::uint32_t>(((j % period) + period) % period), seed);
  };
  const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}
// Each octave doubles the period and halves the weight; whole periods keep the tile seamless.
// Dividing by the total holds the result in 0..1: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875.
// It needs at least one octave.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += noise(u, v, period << o, seed + static_cast<std::uint32_t>(o)) * weight;
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

// A facade cell: one window of a floor. (cu, cv) in 0..1 inside the cell,
// v growing downwards in the picture.
struct Cell {
  int col, row;
  float cu, cv;
};
// With 4 columns, u = 0.3 gives x = 1.2: column 1, 0.2 of the way across. On a 12 unit tile such a
// cell is 3 units wide and high.
Cell cellOf(float u, float v, int columns, int floors) {
  const float x = u * static_cast<float>(columns), y = v * static_cast<float>(floors);
  return {static_cast<int>(x), static_cast<int>(y), x - std::floor(x), y - std::floor(y)};
}
bool inside(float t, float lo, float hi) {
  return t >= lo && t < hi;
}
// A window's own number (0..0.8) in the alpha channel; lighter glass high
// in the pane, as it mirrors the sky.
Rgba windowPane(Rgba glass, const Cell& c, float cvLo, float cvHi, std::uint32_t seed) {
  const float k = (c.cv - cvLo) / (cvHi - cvLo);
  Rgba out = mix(shade(glass, 1.35f), shade(glass, 0.8f), k);
  // Depends on the cell and seed only, so all pixels of a window share one number. Staying below
  // 0.8 keeps it apart from the wall's 1.
  out.a =
      0.8f * random01(static_cast<std::uint32_t>(c.col), static_cast<std::uint32_t>(c.row), seed);
  return out;
}

Rgba glassFacade(float u, float v) {
  const Cell c = cellOf(u, v, 4, 4);
  const Rgba frame{0.72f, 0.74f, 0.76f, 1};
  const Rgba spandrel{0.34f, 0.38f, 0.42f, 1};
  // Tested before the floor band, so the posts run unbroken from top to bottom.
  if (!inside(c.cu, 0.04f, 0.96f)) return frame;
  if (!inside(c.cv, 0.0f, 0.72f)) return shade(spandrel, 0.9f + 0.2f * noise(u, v, 32, 3));
  Rgba glass{0.42f, 0.55f, 0.66f, 1};
  glass = shade(glass, 0.9f + 0.2f * random01(static_cast<std::uint32_t>(c.col),
                                              static_cast<std::uint32_t>(c.row), 9));
  if (inside(c.cu, 0.49f, 0.51f)) return frame;  // the pane's middle bar
  return windowPane(glass, c, 0.0f, 0.72f, 1);
}

Rgba brickFacade(float u, float v, int px, int py) {
  const Cell c = cellOf(u, v, 4, 4);
  const float n = noise(u, v, 64, 11);
  Rgba brick = mix(Rgba{0.55f, 0.27f, 0.2f, 1}, Rgba{0.66f, 0.36f, 0.26f, 1}, n);
  // Courses of bricks: a mortar line every fourth pixel row, joints offset
  // on every other course.
  const int course = py / 4;
  // Bricks are 8 wide and 4 high on the 256 grid. At py = 5 the course is 1, so joints fall at px
  // = 4, 12 and so on. Both sizes divide 256 and the 64 courses are an even number, so the pattern
  // meets itself at the tile's edges.
  if (py % 4 == 0 || (px + (course % 2) * 4) % 8 == 0) brick = Rgba{0.62f, 0.58f, 0.52f, 1};
  const bool window = inside(c.cu, 0.25f, 0.75f) && inside(c.cv, 0.25f, 0.8f);
  if (window) {
    if (!inside(c.cu, 0.28f, 0.72f) || !inside(c.cv, 0.28f, 0.78f))
      return Rgba{0.85f, 0.84f, 0.8f, 1};  // the frame
    return windowPane(Rgba{0.25f, 0.3f, 0.36f, 1}, c, 0.28f, 0.78f, 2);
  }
  if (inside(c.cu, 0.22f, 0.78f) && inside(c.cv, 0.8f, 0.86f))
    return Rgba{0.8f, 0.78f, 0.72f, 1};  // the sill
  return brick;
}

Rgba concreteFacade(float u, float v) {
  const Cell c = cellOf(u, v, 4, 4);
  const float stain = fbm(u, v, 8, 3, 21);
  Rgba wall = mix(Rgba{0.62f, 0.61f, 0.58f, 1}, Rgba{0.78f, 0.77f, 0.74f, 1}, stain);
  // Ribbon windows along each floor, split by slim columns.
  if (inside(c.cv, 0.3f, 0.75f)) {
    // The columns return the wall's alpha of 1, so they do not count as window.
    if (!inside(c.cu, 0.03f, 0.97f)) return shade(wall, 0.9f);
    return windowPane(Rgba{0.24f, 0.32f, 0.38f, 1}, c, 0.3f, 0.75f, 3);
  }
  if (inside(c.cv, 0.75f, 0.79f)) return shade(wall, 0.75f);  // the ledge's shadow
  return wall;
}

Rgba roof(float u, float v) {
  const float g = noise(u, v, 128, 31) * 0.6f + fbm(u, v, 4, 3, 32) * 0.4f;
  Rgba c = mix(Rgba{0.3f, 0.3f, 0.31f, 1}, Rgba{0.46f, 0.45f, 0.44f, 1}, g);
  // Four panels each way, 4 units wide on the 16 unit tile. The seam lies at the start of each
  // panel, so the one at the tile's edge is drawn once.
  const float su = std::fmod(u * 4.0f, 1.0f), sv = std::fmod(v * 4.0f, 1.0f);
  if (su < 0.03f || sv < 0.03f) c = shade(c, 0.72f);  // seams of the membrane
  return c;
}

Rgba streets(float u, float v, float metresPerPixel) {
  // A road runs through the middle each way (u or v near 0.5); the corners
  // are pavement. 60 units a tile: 24 of road, kerbs 0.5, pavement beyond.
  const float tile = 60.0f;
  const float x = (u - 0.5f) * tile, y = (v - 0.5f) * tile;  // metres from the crossing
  const float ax = std::abs(x), ay = std::abs(y);
  const float grit = noise(u, v, 128, 41);
  const float patch = fbm(u, v, 8, 2, 42);
  const Rgba asphalt =
      mix(Rgba{0.2f, 0.21f, 0.22f, 1}, Rgba{0.3f, 0.3f, 0.31f, 1}, 0.6f * grit + 0.4f * patch);
  const Rgba paint{0.7f, 0.7f, 0.67f, 1}, yellow{0.72f, 0.6f, 0.22f, 1};
  const Rgba kerb{0.56f, 0.55f, 0.52f, 1};
  const bool roadX = ax < 12.0f, roadY = ay < 12.0f;
  if (!roadX && !roadY) {
    if (ax < 12.6f || ay < 12.6f) return kerb;
    // Paving slabs of two metres.
    Rgba slab = mix(Rgba{0.4f, 0.39f, 0.37f, 1}, Rgba{0.47f, 0.46f, 0.43f, 1}, grit);
    // Joints one pixel wide at any picture size, so they do not fall between the samples.
    if (std::fmod(ax, 2.0f) < metresPerPixel || std::fmod(ay, 2.0f) < metresPerPixel)
      slab = shade(slab, 0.85f);
    return slab;
  }
  if (roadX && roadY) return asphalt;  // the crossing itself
  // Along a road: a is across it, b along it (metres from the crossing).
  const float a = roadX ? x : y, b = roadX ? ay : ax;
  const float aa = std::abs(a);
  if (b < 16.0f) {
    // The zebra crossing just outside the junction.
    if (b > 13.0f && std::fmod(aa + 20.0f, 1.6f) < 0.8f && aa < 11.0f) return paint;
    if (b > 12.0f && b < 12.6f && aa < 11.5f) return paint;  // the stop line
    return asphalt;
  }
  // At least 0.15 to each side, more in small pictures: at 256 pixels 0.6 of a pixel is 0.14, so
  // 0.15 holds; at 128 it is 0.28.
  const float half = std::max(metresPerPixel * 0.6f, 0.15f);
  if (aa < half) return yellow;                                               // the centre line
  if (std::abs(aa - 6.0f) < half && std::fmod(b, 6.0f) < 3.0f) return paint;  // lanes
  if (std::abs(aa - 11.3f) < half) return paint;                              // the edge line
  return asphalt;
}

Rgba grass(float u, float v) {
  const float n = fbm(u, v, 4, 4, 51);
  const float fine = noise(u, v, 128, 52);
  Rgba c = mix(Rgba{0.32f, 0.5f, 0.22f, 1}, Rgba{0.5f, 0.64f, 0.3f, 1}, n);
  c = shade(c, 0.88f + 0.24f * fine);
  const float dirt = fbm(u, v, 4, 3, 53);
  // Dirt fades in instead of starting at a hard edge: 0.7 gives a blend of 0.48, and the cap of
  // 0.8 lets some grass show through.
  if (dirt > 0.62f) c = mix(c, Rgba{0.46f, 0.39f, 0.27f, 1}, std::min((dirt - 0.62f) * 6.0f, 0.8f));
  return c;
}

Rgba hillside(float u, float v) {
  const float n = fbm(u, v, 4, 4, 61);
  const float rock = fbm(u, v, 2, 4, 62);
  Rgba c = mix(Rgba{0.34f, 0.5f, 0.24f, 1}, Rgba{0.48f, 0.58f, 0.3f, 1}, n);
  if (rock > 0.5f) {
    const Rgba stone =
        mix(Rgba{0.45f, 0.42f, 0.38f, 1}, Rgba{0.6f, 0.57f, 0.52f, 1}, noise(u, v, 64, 63));
    // Bare stone from 0.7 upwards; at 0.6 it is half stone, half grass.
    c = mix(c, stone, std::min((rock - 0.5f) * 5.0f, 1.0f));
  }
  return shade(c, 0.9f + 0.2f * noise(u, v, 128, 64));
}

Rgba leaves(float u, float v) {
  const float n = fbm(u, v, 8, 3, 71);
  Rgba c = mix(Rgba{0.12f, 0.3f, 0.1f, 1}, Rgba{0.3f, 0.5f, 0.18f, 1}, n);
  if (noise(u, v, 64, 72) < 0.25f) c = shade(c, 0.6f);  // gaps between clumps
  return c;
}

// Heights of small waves; the picture holds their slope as a normal.
float waveHeight(float u, float v) {
  return fbm(u, v, 8, 3, 81);
}

// Only red (brightness) and alpha (cover) carry anything. Cover starts at n = 0.45 and is full at
// about 0.78. Brightness compares n with the noise a little further along: equal values give 0.9,
// a fall towards that side gives more.
Rgba clouds(float u, float v) {
  const float n = fbm(u, v, 4, 5, 91);
  const float cover = std::clamp((n - 0.45f) * 3.0f, 0.0f, 1.0f);
  const float lit = fbm(u + 0.02f, v + 0.02f, 4, 5, 91);  // lighter on the sunny side
  return {0.8f + 0.2f * std::clamp(n - lit + 0.5f, 0.0f, 1.0f), 0, 0, cover};
}

std::uint8_t byte(float x) {
  return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

// Values past the end get the last row instead of reading outside the table.
const MaterialLook& materialLook(Material m) {
  return kLooks[std::min<std::size_t>(static_cast<std::size_t>(m), std::size(kLooks) - 1)];
}

Material materialFor(std::string_view name) {
  if (name.empty()) return Material::None;
  // Stops before Clouds, so the name "clouds" gives None and a mesh cannot ask for the sky's
  // layer.
  for (int i = 1; i < static_cast<int>(Material::Clouds); ++i)
    if (name == kLooks[i].name) return static_cast<Material>(i);
  return Material::None;
}

namespace {

// Rows `first` to `end` (exclusive) of all the layers stacked, `size`
// rows a layer, into `out` (the whole array).
void paintRows(int size, int first, int end, std::uint8_t* out) {
  const float inv = 1.0f / static_cast<float>(size);
  for (int row = first; row < end; ++row) {
    // A band may start or end inside a layer, so the layer is worked out for each row. At size
    // 256, row 600 is row 88 of layer 2, which is Concrete.
    const int layer = row / size, y = row % size;
    const auto m = static_cast<Material>(layer + 1);
    const float metresPerPixel = materialLook(m).tile * inv;
    std::uint8_t* p = out + static_cast<std::size_t>(row) * static_cast<std::size_t>(size) * 4;
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) * inv;
      const float v = (static_cast<float>(y) + 0.5f) * inv;
      // Brick courses count in pixels of a 256 picture, whatever the size.
      const int bx = x * 256 / size, by = y * 256 / size;
      Rgba c;
      switch (m) {
        case Material::Glass:
          c = glassFacade(u, v);
          break;
        case Material::Brick:
          c = brickFacade(u, v, bx, by);
          break;
        case Material::Concrete:
          c = concreteFacade(u, v);
          break;
        case Material::Roof:
          c = roof(u, v);
          break;
        case Material::Streets:
          c = streets(u, v, metresPerPixel);
          break;
        case Material::Grass:
          c = grass(u, v);
          break;
        case Material::Hillside:
          c = hillside(u, v);
          break;
        case Material::Leaves:
          c = leaves(u, v);
          break;
        case Material::Water: {
          const float h = waveHeight(u, v);
          // Slopes from the next pixel right and down. At the last pixel u + inv passes 1, where
          // the noise wraps, so the normals also match across the edge.
          const float dx = waveHeight(u + inv, v) - h, dy = waveHeight(u, v + inv) - h;
          const float k = 24.0f;
          // A normal packed into 0..1, where 0.5 is level: a rise of 0.01 to the right gives red
          // 0.5 - 0.24 = 0.26. The height goes into alpha.
          c = {0.5f - dx * k, 0.5f - dy * k, 1.0f, h};
          break;
        }
        case Material::Clouds:
          c = clouds(u, v);
          break;
        default:
          break;
      }
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
      p += 4;
    }
  }
}

}  // namespace

// Averages within each layer only, so materials never mix. The result has the same layout, so it
// can be passed in again with half the size. The input must hold layers * size * size * 4 bytes,
// as the indices are not checked.
std::vector<std::uint8_t> halvePictures(const std::vector<std::uint8_t>& pictures, int size,
                                        int layers) {
  const int half = size / 2;
  const auto at = [&](int layer, int x, int y) {
    return (static_cast<std::size_t>(layer * size + y) * static_cast<std::size_t>(size) +
            static_cast<std::size_t>(x)) *
           4;
  };
  std::vector<std::uint8_t> out(static_cast<std::size_t>(layers * half * half) * 4);
  std::uint8_t* p = out.data();
  for (int layer = 0; layer < layers; ++layer)
    for (int y = 0; y < half; ++y)
      for (int x = 0; x < half; ++x)
        for (int c = 0; c < 4; ++c) {
          const int sum = pictures[at(layer, 2 * x, 2 * y) + static_cast<std::size_t>(c)] +
                          pictures[at(layer, 2 * x + 1, 2 * y) + static_cast<std::size_t>(c)] +
                          pictures[at(layer, 2 * x, 2 * y + 1) + static_cast<std::size_t>(c)] +
                          pictures[at(layer, 2 * x + 1, 2 * y + 1) + static_cast<std::size_t>(c)];
          *p++ = static_cast<std::uint8_t>((sum + 2) / 4);
        }
  return out;
}

std::vector<std::uint8_t> paintMaterials(int size, int threads) {
  // A smaller size is raised to 16, so the result can be larger than was asked for.
  size = std::max(size, 16);
  const int rows = size * kMaterialLayers;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(size) *
                                4);
  const int bands = kHaveThreads ? std::clamp(threads, 1, rows) : 1;
  // Declared after out, so if a launch throws, these futures go first, and their destructors wait
  // for the threads still writing to the buffer.
  std::vector<std::future<void>> others;
  // Each band ends where the next begins, even when the rows do not divide evenly: 160 rows in 3
  // bands split at 53 and 106. The calling thread paints band 0 itself.
  for (int b = 1; b < bands; ++b)
    others.push_back(std::async(std::launch::async, paintRows, size, rows * b / bands,
                                rows * (b + 1) / bands, out.data()));
  paintRows(size, 0, rows / bands, out.data());
  // Waits for each band before the buffer is handed back, and passes on an exception thrown in it.
  for (auto& f : others) f.get();
  return out;
}

}  // namespace ud::desktop
