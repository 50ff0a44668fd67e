// The shapes a MeshRenderer names, built in code.
//
// Every shape fits the unit cube centred on its object (size 1 along each
// axis), so an object's scale is the shape's size in world units:
//   box       1 x 1 x 1
//   cylinder  radius 0.5, height 1 along Y (flat caps)
//   cone      base radius 0.5 at y = -0.5, tip at y = +0.5
//   sphere    radius 0.5
//   torus     ring of radius 0.4 around Z (in the XY plane, so it faces a
//             flyer moving along Z), tube radius 0.1; "ring" is the same
//   plane     1 x 1 in XZ, facing +Y (ground, pads)
//   quad      1 x 1 in XY, facing -Z (signs, boards)
//   wedge     a ramp: the box's bottom and back (-Z) faces, sloping up to
//             the back (noses, roofs)
// Triangles wind counter-clockwise around their outward normal
// (right-hand rule); in the game's left-handed space that is clockwise on
// screen, so the renderer sets glFrontFace(GL_CW).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/Gl.h"
#include "platform/math/Math.h"

namespace ud::desktop {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

enum class MeshKind : std::uint8_t {
  Box,
  Cylinder,
  Cone,
  Sphere,
  Torus,
  Plane,
  Quad,
  Wedge,
  Count
};

// The shape for a mesh name; false for a name no shape bears.
bool meshKindFor(std::string_view name, MeshKind& kind);
// Level of detail 0 is for things near the camera; 1, with a quarter of the
// triangles of the curved shapes, for things that cover few pixels.
inline constexpr int kLods = 2;
MeshData buildMesh(MeshKind kind, int lod = 0);
// Thin shapes are seen from both sides (no back-face culling).
bool doubleSided(MeshKind kind);

// Whether a shape placed by `placement` (so its unit cube) comes within
// `radius` of the segment from `a` to `b`. Conservative: the segment,
// taken into the shape's own space, against the cube grown by the radius
// on each axis.
bool shapeNearSegment(const Mat4& placement, Vec3 a, Vec3 b, float radius);

// The height of the highest point of a shape placed by `placement`: the top
// of its own bounds, which for the plane, the quad and the ring are flatter
// than the unit cube.
float shapeTop(MeshKind kind, const Mat4& placement);

// Whether the follow camera's cut-away, from the camera at `eye` to the
// helicopter at `subject` (its skids), cuts into a shape: the shape comes
// within `radius` of the line and rises above the lower of its two ends. A
// shape wholly below both cannot stand between them, so the ground and the
// pad under the helicopter are never cut, however low the camera.
bool cutAwayReaches(MeshKind kind, const Mat4& placement, Vec3 eye, Vec3 subject, float radius);

// All shapes in one vertex and index buffer, so switching shape between
// draws changes only the index range (indices are offset to the shape's
// vertices: OpenGL ES 3.0 has no base-vertex draws).
class MeshLibrary {
 public:
  MeshLibrary();
  struct Range {
    GLsizei count = 0;
    std::size_t firstIndexBytes = 0;
    float radius = 0.0f;  // bounding sphere around the object's origin
  };
  const Range& range(MeshKind k, int lod = 0) const {
    return ranges_[lod * static_cast<int>(MeshKind::Count) + static_cast<int>(k)];
  }
  GLuint vertexBuffer() const { return vbo_.id(); }
  GLuint indexBuffer() const { return ibo_.id(); }

 private:
  gl::Buffer vbo_, ibo_;
  Range ranges_[static_cast<int>(MeshKind::Count) * kLods];
};

}  // namespace ud::desktop
