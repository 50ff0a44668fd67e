// Drawn-only props in bulk (trees, lamps, parked cars, roof units): one
// component holds a kind of prop, its shapes and every place it stands. A
// town's thousands of props are then a few objects instead of one object
// and a renderer per shape, so a scene with them loads and unloads in a
// fraction of the time. With its one default placement it is the several
// shapes of one object (a building's walls and roof). Props have no colliders and no behaviour; the
// renderer draws each part of each placement as a MeshRenderer of the same
// look standing at that pose would be drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace ud {

// One shape of a prop, placed in the prop's own space (as a child object of
// it with a MeshRenderer would be).
struct PropPart {
  std::string mesh = "box";
  Vec3 position{0.0f};
  Vec3 rotation{0.0f};  // Euler angles, degrees
  Vec3 scale{1.0f};
  Vec4 color{1.0f};
  SpriteName texture;
  bool emissive = false;
  bool castShadow = true;
  static constexpr bool kReadsAlike = true;
  static void describe(RecordBuilder<PropPart>& r);
};

class PropGroup : public Component {
  UD_COMPONENT(PropGroup)
  std::vector<PropPart> parts;
  // Each placement in the group's space: [x, y, z, heading], with a uniform
  // scale [x, y, z, heading, s], or per axis [x, y, z, heading, sx, sy, sz].
  // By default one, at the group's own pose: the parts are then the shapes
  // of one thing (a block of flats and its roof on the block's collider).
  std::vector<std::vector<float>> placements{{0.0f, 0.0f, 0.0f, 0.0f}};

  // One part of one placement in the world, as the renderer draws it.
  struct Shape {
    Mat4 world;
    float size;  // the longest of its matrix's three axes
    const PropPart* part;
  };
  // Every part of every placement, placement by placement. Worked out on
  // first use and again whenever the group's object moves or a field is
  // given a new value.
  const std::vector<Shape>& shapes() const;

  static void describe(ClassBuilder<PropGroup>& c);

 private:
  // What the shapes were worked out from. A field set anew (a load, a
  // driver's setfield) holds a new buffer, so its address tells.
  struct Basis {
    Mat4 group{0.0f};
    const void* parts = nullptr;
    const void* placements = nullptr;
    std::size_t partCount = 0, placementCount = 0;
    bool operator==(const Basis&) const = default;
  };
  mutable Basis basis_;
  mutable std::vector<Shape> shapes_;
};

}  // namespace ud
