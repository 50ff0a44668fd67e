// The world's surface materials, painted in code (as the sounds are) into
// the layers of one texture array, so that a material never splits a batch.
//
// A MeshRenderer names one by its `texture` (see the front end's README):
//   glass, brick, concrete   facades: window rows on floors 3 units high;
//                            the alpha channel marks the windows (1 is wall,
//                            below that a window's own number, which decides
//                            whether it is lit at night)
//   roof                     gravel and seams
//   streets                  a street grid tile of 60 units: a road through
//                            the middle each way, lanes, kerbs, crossings,
//                            pavement in the corners
//   grass, hillside, leaves  ground, hills with rock, tree crowns
//   water                    a normal map of small waves (the colour is the
//                            renderer's own)
// plus the sky's clouds (not for meshes).
//
// The renderer maps a material onto a shape by the shape's own scaled
// coordinates (each face picks the two axes it spans), so a box scaled to
// any size keeps windows of one size, rooted at its bottom edge.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ud::desktop {

enum class Material : std::uint8_t {
  None,
  Glass,
  Brick,
  Concrete,
  Roof,
  Streets,
  Grass,
  Hillside,
  Leaves,
  Water,
  Clouds,
  Count
};

struct MaterialLook {
  const char* name;  // as a MeshRenderer's texture names it
  float tile;        // units of the world one repeat of the picture covers
  bool facade;       // windows (lit at night) and darker at the wall's foot
};
const MaterialLook& materialLook(Material m);
// The material for a texture name; None for a name that is not one.
Material materialFor(std::string_view name);

// Layers: one per material after None, in order (layer = material - 1).
inline constexpr int kMaterialLayers = static_cast<int>(Material::Count) - 1;

// Every layer, `size` x `size` RGBA8 pixels (size a power of two, at least
// 16), layer after layer. Each picture repeats seamlessly. With `threads`
// above 1 the rows are shared out among that many threads (where the build
// has threads); the picture is the same.
std::vector<std::uint8_t> paintMaterials(int size, int threads = 1);

// The next smaller level of detail of `layers` pictures of `size` x `size`
// RGBA8 pixels (size even), each pixel the mean of the four it covers.
// (The renderer builds its mipmaps so, beside the painting: a software
// rasterizer takes far longer over them.)
std::vector<std::uint8_t> halvePictures(const std::vector<std::uint8_t>& pictures, int size,
                                        int layers);

}  // namespace ud::desktop
