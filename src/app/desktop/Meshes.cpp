/*
 * Builds triangle meshes for the named shapes, packs them into one pair of GL buffers, and answers
 * geometric questions about placed shapes for the camera's cut-away. Each shape function fills a
 * Builder with vertices and triangles, whose finish() settles the winding; buildMesh() then picks
 * the detail and adjusts the texture coordinates. MeshLibrary runs this for every kind and level
 * once and records where each lies in the shared buffers. The tests at the end use only a
 * placement matrix and the bounds of the unit shape, not the triangles.
 */
#include "app/desktop/Meshes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ud::desktop {

namespace {

constexpr float kTau = 2.0f * kPi;

// i / n as a float: the step counts of a mesh are small, so both are exact.
float fraction(int i, int n) {
  // fraction(n, n) is exactly 1, so a texture wrapped around a shape ends right at its edge.
  return static_cast<float>(i) / static_cast<float>(n);
}

// Collects one mesh. vertex() returns the new vertex's index for use in tri(), and consecutive
// calls give consecutive indices, which the shapes below rely on to reach back to earlier columns
// and rings.
struct Builder {
  MeshData m;
  std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  // A flat four-sided face: corner, two edges, normal.
  void face(Vec3 corner, Vec3 u, Vec3 v, Vec3 n) {
    // Four new vertices per face, so neighbouring faces share none and each keeps its own flat
    // normal.
    auto a = vertex(corner, n, {0, 0});
    auto b = vertex(corner + u, n, {1, 0});
    auto c = vertex(corner + u + v, n, {1, 1});
    auto d = vertex(corner + v, n, {0, 1});
    tri(a, b, c);
    tri(a, c, d);
  }
  // Makes every triangle wind counter-clockwise around the normals of its
  // corners, whatever order the shape code listed them in.
  MeshData finish() {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const auto& a = m.vertices[m.indices[i]];
      const auto& b = m.vertices[m.indices[i + 1]];
      const auto& c = m.vertices[m.indices[i + 2]];
      // The cross product points to the side from which a, b, c run counter-clockwise. If it
      // disagrees with the summed corner normals, swapping two corners turns the triangle over.
      // Zero-area triangles, as at a sphere's pole, give 0 and stay as they are.
      Vec3 fn = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::dot(fn, a.normal + b.normal + c.normal) < 0.0f)
        std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
    // Moves the mesh out, so a Builder is spent after finish().
    return std::move(m);
  }
};

// Flat faces: the texture upright as seen from outside the face (its top
// towards +Y, or towards +Z on faces that look up or down).
MeshData planarUvs(MeshData m) {
  for (auto& v : m.vertices) {
    // For a face looking up or down, +Y would be parallel to the normal and the cross product
    // below would vanish, so +Z serves as up. The wedge's slope, with normal.y about 0.71, still
    // uses +Y.
    const Vec3 up = std::abs(v.normal.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Vec3 right = glm::normalize(glm::cross(up, -v.normal));  // left-handed: up x forward
    const Vec3 upright = glm::cross(-v.normal, right);
    // Measures from the object's centre, with v growing downwards. On the quad, right is +X and
    // upright is +Y, so the corner (-0.5, 0.5) gets (0, 0). Coordinates follow real length: the
    // wedge's slope is about 1.41 long, so its v runs from about -0.21 to 1.21.
    v.uv = Vec2(glm::dot(v.position, right) + 0.5f, 0.5f - glm::dot(v.position, upright));
  }
  return m;
}

// Curved shapes wrap the texture around; its top row at the shape's top.
MeshData flipV(MeshData m) {
  for (auto& v : m.vertices) v.uv.y = 1.0f - v.uv.y;
  return m;
}

// Six separate faces, 24 vertices in all. The order of the two edges is free, since finish()
// corrects the winding from the normal.
MeshData box() {
  Builder b;
  const float h = 0.5f;
  b.face({h, -h, -h}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  b.face({-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
  b.face({-h, h, -h}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  b.face({-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  b.face({-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  b.face({-h, -h, -h}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
  return b.finish();
}

// A flat disc as a fan around its centre. The rim's first point is added again at the end to close
// the circle, and v - 1 is the previous rim point, so nothing else may add vertices inside the
// loop. `ny` (1 or -1) sets which way it faces.
void cap(Builder& b, int segments, float y, float ny) {
  auto centre = b.vertex({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  for (int i = 0; i <= segments; ++i) {
    float a = kTau * static_cast<float>(i) / static_cast<float>(segments);
    float c = std::cos(a), s = std::sin(a);
    auto v = b.vertex({0.5f * c, y, 0.5f * s}, {0, ny, 0}, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    if (i > 0) b.tri(centre, v - 1, v);
  }
}

MeshData cylinder(int n) {
  Builder b;
  // Runs to n inclusive: the last column lies on the first but has t = 1 instead of 0, or the
  // texture would run backwards across the final strip.
  for (int i = 0; i <= n; ++i) {
    float t = fraction(i, n);
    float c = std::cos(kTau * t), s = std::sin(kTau * t);
    auto lo = b.vertex({0.5f * c, -0.5f, 0.5f * s}, {c, 0, s}, {t, 0});
    auto hi = b.vertex({0.5f * c, 0.5f, 0.5f * s}, {c, 0, s}, {t, 1});
    if (i > 0) {
      // Each column adds two vertices, so lo - 2 and hi - 2 are the same corners one column back.
      b.tri(lo - 2, lo, hi);
      b.tri(lo - 2, hi, hi - 2);
    }
  }
  cap(b, n, 0.5f, 1.0f);
  cap(b, n, -0.5f, -1.0f);
  return b.finish();
}

MeshData cone(int n) {
  Builder b;
  for (int i = 0; i < n; ++i) {
    float t0 = fraction(i, n), t1 = fraction(i + 1, n);
    float tm = 0.5f * (t0 + t1);
    auto normal = [](float t) {
      // The side narrows by 0.5 over a height of 1, so its normal rises 0.5 for each 1 outwards.
      return glm::normalize(Vec3(std::cos(kTau * t), 0.5f, std::sin(kTau * t)));
    };
    auto a = b.vertex({0.5f * std::cos(kTau * t0), -0.5f, 0.5f * std::sin(kTau * t0)}, normal(t0),
                      {t0, 0});
    auto c = b.vertex({0.5f * std::cos(kTau * t1), -0.5f, 0.5f * std::sin(kTau * t1)}, normal(t1),
                      {t1, 0});
    // Each slice has its own tip vertex, because the normal there differs from slice to slice; it
    // uses the angle halfway between the slice's edges.
    auto tip = b.vertex({0, 0.5f, 0}, normal(tm), {tm, 1});
    b.tri(a, c, tip);
  }
  cap(b, n, -0.5f, -1.0f);
  return b.finish();
}

// A grid of rings from the bottom pole (v = 0, y = -0.5) to the top one, with the first column
// repeated at u = 1 for the texture seam. The unit normal also gives the position, at half its
// length.
MeshData sphere(int rings, int segments) {
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    float v = fraction(r, rings);
    float phi = kPi * v;
    for (int s = 0; s <= segments; ++s) {
      float u = fraction(s, segments);
      Vec3 n(std::sin(phi) * std::cos(kTau * u), -std::cos(phi),
             std::sin(phi) * std::sin(kTau * u));
      auto i = b.vertex(0.5f * n, n, {u, v});
      if (r > 0 && s > 0) {
        // A ring holds segments + 1 vertices, so i - row is the same column one ring lower: 21
        // back for 20 segments.
        const std::uint32_t row = segments + 1;
        b.tri(i - row - 1, i - row, i);
        b.tri(i - row - 1, i, i - 1);
      }
    }
  }
  return b.finish();
}

MeshData torus(int around, int tube) {
  Builder b;
  // The outer edge is at 0.4 + 0.1 = 0.5, which just fills the unit cube.
  const float major = 0.4f, minor = 0.1f;
  for (int i = 0; i <= around; ++i) {
    float u = kTau * static_cast<float>(i) / static_cast<float>(around);
    Vec3 radial(std::cos(u), std::sin(u), 0.0f);
    for (int j = 0; j <= tube; ++j) {
      float v = kTau * static_cast<float>(j) / static_cast<float>(tube);
      // Goes round the tube in the plane spanned by the outward direction and Z. The result has
      // length 1, so it serves both as normal and as offset from the ring's centre line.
      Vec3 n = std::cos(v) * radial + std::sin(v) * Vec3(0, 0, 1);
      auto k = b.vertex(major * radial + minor * n, n, {fraction(i, around), fraction(j, tube)});
      if (i > 0 && j > 0) {
        const std::uint32_t row = tube + 1;
        b.tri(k - row - 1, k - row, k);
        b.tri(k - row - 1, k, k - 1);
      }
    }
  }
  return b.finish();
}

MeshData plane() {
  Builder b;
  b.face({-0.5f, 0, -0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  return b.finish();
}

MeshData quad() {
  Builder b;
  b.face({-0.5f, -0.5f, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
  return b.finish();
}

MeshData wedge() {
  Builder b;
  const float h = 0.5f;
  b.face({-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // bottom
  b.face({-h, -h, -h}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});  // back
  Vec3 slope = glm::normalize(Vec3(0, 1, 1));
  // From the bottom front edge up and back to the top of the back face.
  b.face({-h, -h, h}, {1, 0, 0}, {0, 1, -1}, slope);
  // The two triangular sides differ only in x and the sign of the normal; finish() gives each its
  // proper winding.
  for (float x : {-h, h}) {
    Vec3 n(x > 0 ? 1.0f : -1.0f, 0, 0);
    auto p = b.vertex({x, -h, -h}, n, {0, 0});
    auto q = b.vertex({x, h, -h}, n, {0, 1});
    auto r = b.vertex({x, -h, h}, n, {1, 0});
    b.tri(p, q, r);
  }
  return b.finish();
}

}  // namespace

// Names must match exactly, case included. On failure `kind` is left untouched.
bool meshKindFor(std::string_view name, MeshKind& kind) {
  static constexpr std::pair<std::string_view, MeshKind> names[] = {
      {"box", MeshKind::Box},     {"cube", MeshKind::Box},      {"cylinder", MeshKind::Cylinder},
      {"cone", MeshKind::Cone},   {"sphere", MeshKind::Sphere}, {"torus", MeshKind::Torus},
      {"ring", MeshKind::Torus},  {"plane", MeshKind::Plane},   {"quad", MeshKind::Quad},
      {"wedge", MeshKind::Wedge},
  };
  for (const auto& [n, k] : names)
    if (n == name) {
      kind = k;
      return true;
    }
  return false;
}

// Any lod other than 0 gives the coarse version. The flat shapes ignore it and come out the same
// at both levels.
MeshData buildMesh(MeshKind kind, int lod) {
  const bool near = lod == 0;
  switch (kind) {
    case MeshKind::Box:
      return planarUvs(box());
    case MeshKind::Cylinder:
      return flipV(cylinder(near ? 20 : 8));
    case MeshKind::Cone:
      return flipV(cone(near ? 20 : 8));
    case MeshKind::Sphere:
      return flipV(near ? sphere(12, 20) : sphere(5, 8));
    case MeshKind::Torus:
      return near ? torus(28, 10) : torus(12, 5);
    case MeshKind::Plane:
      return planarUvs(plane());
    case MeshKind::Quad:
      return planarUvs(quad());
    case MeshKind::Wedge:
      return planarUvs(wedge());
    case MeshKind::Count:
      break;
  }
  // Reached only for Count or a value outside the enum, so even then the caller gets a mesh with
  // something in it.
  return box();
}

bool doubleSided(MeshKind kind) {
  return kind == MeshKind::Plane || kind == MeshKind::Quad;
}

// Clips the segment, as t from 0 to 1, against the three pairs of cube faces in turn; what is left
// after all three lies inside. The placement must be invertible, so no axis may have scale 0.
bool shapeNearSegment(const Mat4& placement, Vec3 a, Vec3 b, float radius) {
  const Mat4 inv = glm::inverse(placement);
  const Vec3 p = Vec3(inv * Vec4(a, 1.0f));
  const Vec3 dir = Vec3(inv * Vec4(b, 1.0f)) - p;
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // The radius in the shape's own units along this axis.
    const float scale = std::max(glm::length(Vec3(placement[i])), 1e-6f);
    // Dividing by the axis scale takes the radius into the shape's units: radius 1 on a shape
    // scaled by 4 grows the half size from 0.5 to 0.75.
    const float half = 0.5f + radius / scale;
    // A segment parallel to these faces never crosses them, and dividing by its direction would
    // blow up; it is either between them all the way or misses.
    if (std::abs(dir[i]) < 1e-9f) {
      if (std::abs(p[i]) > half) return false;
      continue;
    }
    float enter = (-half - p[i]) / dir[i], leave = (half - p[i]) / dir[i];
    if (enter > leave) std::swap(enter, leave);
    // With half = 1 and the segment running from x = -3 to 3, it enters at (-1 + 3) / 6 = 1/3 and
    // leaves at 2/3. Once the latest entry passes the earliest exit, nothing is left; a bare touch
    // still counts.
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    if (t0 > t1) return false;
  }
  return true;
}

float shapeTop(MeshKind kind, const Mat4& placement) {
  Vec3 half(0.5f);
  if (kind == MeshKind::Plane) half.y = 0.0f;
  if (kind == MeshKind::Quad) half.z = 0.0f;
  if (kind == MeshKind::Torus) half.z = 0.1f;  // the tube's radius
  // Each matrix column is one of the shape's axes in world space, and its |y| times the half size
  // is the most that axis can add to the height, whichever way it is turned. An upright box scaled
  // 2 high at y = 3 tops out at 3 + 2 * 0.5 = 4.
  return placement[3].y + std::abs(placement[0].y) * half.x + std::abs(placement[1].y) * half.y +
         std::abs(placement[2].y) * half.z;
}

bool cutAwayReaches(MeshKind kind, const Mat4& placement, Vec3 eye, Vec3 subject, float radius) {
  // Something a hand's breadth above the skids hides nothing a player
  // looks at, and a helicopter at rest sits a hair into what it stands on.
  constexpr float kAboveSkids = 0.25f;
  // With the eye at 10 and the subject at 2, shapes topping out at 2.25 or lower are ruled out
  // here, before the matrix inverse in shapeNearSegment.
  if (shapeTop(kind, placement) <= std::min(eye.y, subject.y) + kAboveSkids) return false;
  return shapeNearSegment(placement, eye, subject, radius);
}

// Creates GL objects, so a context must be current when this is constructed.
MeshLibrary::MeshLibrary() : vbo_(gl::makeBuffer()), ibo_(gl::makeBuffer()) {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  // k counts through all kinds at level 0, then all at level 1, the same layout range() indexes:
  // with 8 kinds, k = 12 is kind 4 (the torus) at level 1.
  for (int k = 0; k < static_cast<int>(MeshKind::Count) * kLods; ++k) {
    MeshData m = buildMesh(static_cast<MeshKind>(k % static_cast<int>(MeshKind::Count)),
                           k / static_cast<int>(MeshKind::Count));
    Range& r = ranges_[k];
    r.count = static_cast<GLsizei>(m.indices.size());
    // A byte offset, as indexed draws expect. It and `base` have to be read before this mesh is
    // appended, while the sizes still mark its start.
    r.firstIndexBytes = indices.size() * sizeof(std::uint32_t);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (auto i : m.indices) indices.push_back(base + i);
    // The farthest vertex from the origin, before any scaling by the object.
    for (const auto& v : m.vertices) r.radius = std::max(r.radius, glm::length(v.position));
    vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The element target belongs to the bound vertex array, so a scratch one
  // holds it for the upload. (WebGL never lets a buffer that was bound to
  // the array target serve as an index buffer.)
  const gl::VertexArray scratch = gl::makeVertexArray();
  glBindVertexArray(scratch.id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  // Unbound before `scratch` is deleted at the end of the constructor; ibo_ itself lives on with
  // the library and keeps its data.
  glBindVertexArray(0);
}

}  // namespace ud::desktop
