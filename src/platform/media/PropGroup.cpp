/*
 * Turns a group's parts and placements into world-space shapes, and checks the fields they come
 * from. shapes() composes the group's pose, then a placement, then a part, and keeps the result in
 * mutable members until the Basis it compares changes. The shapes point into the parts vector
 * rather than copying from it, so they last only as long as that buffer does.
 */
#include "platform/media/PropGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

namespace ud {

namespace {

// A pose as the object tree keeps it: a child's world pose is its parent's
// rotation and scale applied to its local one, axis by axis, exactly as
// GameObject composes them, and made into a matrix by the same trsMatrix,
// so a prop stands where its object did to the bit.
struct PropPose {
  Vec3 position{0.0f};
  Quat rotation = identityQuat();
  Vec3 scale{1.0f};

  // The local position is scaled, then rotated, then offset: under a parent at (10, 0, 0) with
  // scale 2 and no rotation, a child at (1, 0, 0) lands at (12, 0, 0).
  PropPose child(Vec3 localPosition, Quat localRotation, Vec3 localScale) const {
    return {position + rotate(rotation, scale * localPosition), rotation * localRotation,
            scale * localScale};
  }
  Mat4 matrix() const { return trsMatrix(position, rotation, scale); }
};

Status checkPart(const PropPart& part) {
  if (part.mesh.empty()) return fail("mesh is empty");
  // The range test is negated so that NaN, which fails both comparisons, is refused too.
  for (int i = 0; i < 4; ++i)
    if (!(part.color[i] >= 0.0f && part.color[i] <= 1.0f))
      return fail("color components must be 0..1");
  return {};
}

Status checkPlacement(const std::vector<float>& p) {
  if (p.size() != 4 && p.size() != 5 && p.size() != 7)
    return fail("holds " + std::to_string(p.size()) +
                " numbers; a placement is [x, y, z, heading], [x, y, z, heading, scale] or "
                "[x, y, z, heading, sx, sy, sz]");
  if (!std::all_of(p.begin(), p.end(), [](float v) { return std::isfinite(v); }))
    return fail("holds a number that is not finite");
  return {};
}

}  // namespace

void PropPart::describe(RecordBuilder<PropPart>& r) {
  r.field("mesh", &PropPart::mesh);
  r.field("position", &PropPart::position);
  r.field("rotation", &PropPart::rotation);
  r.field("scale", &PropPart::scale);
  r.field("color", &PropPart::color);
  r.field("texture", &PropPart::texture);
  r.field("emissive", &PropPart::emissive);
  r.field("castShadow", &PropPart::castShadow);
}

void PropGroup::describe(ClassBuilder<PropGroup>& c) {
  c.field("parts", &PropGroup::parts);
  c.field("placements", &PropGroup::placements);
  // Stops at the first bad entry and puts its index in the message.
  c.check([](const PropGroup& g) -> Status {
    for (std::size_t i = 0; i < g.parts.size(); ++i)
      if (Status ok = checkPart(g.parts[i]); !ok)
        return fail("parts: entry " + std::to_string(i) + ": " + ok.error().what);
    for (std::size_t i = 0; i < g.placements.size(); ++i)
      if (Status ok = checkPlacement(g.placements[i]); !ok)
        return fail("placements: entry " + std::to_string(i) + " " + ok.error().what);
    return {};
  });
}

const std::vector<PropGroup::Shape>& PropGroup::shapes() const {
  const GameObject& o = gameObject();
  const Basis now{o.localToWorld(), parts.data(), placements.data(), parts.size(),
                  placements.size()};
  if (now == basis_) return shapes_;
  basis_ = now;
  shapes_.clear();
  // An upper bound, since bad placements are skipped: 3 parts at 200 placements reserve 600.
  shapes_.reserve(parts.size() * placements.size());
  const PropPose group{o.position(), o.rotation(), o.lossyScale()};
  for (const std::vector<float>& p : placements) {
    if (!checkPlacement(p)) continue;  // a driver's setfield is not checked
    // [10, 0, 5, 90, 2] gives scale (2, 2, 2); with four numbers it stays 1.
    const Vec3 scale = p.size() == 7   ? Vec3(p[4], p[5], p[6])
                       : p.size() == 5 ? Vec3(p[4])
                                       : Vec3(1.0f);
    const PropPose placed = group.child(Vec3(p[0], p[1], p[2]),
                                        glm::normalize(fromEuler(Vec3(0.0f, p[3], 0.0f))), scale);
    for (const PropPart& part : parts) {
      const PropPose at =
          placed.child(part.position, glm::normalize(fromEuler(part.rotation)), part.scale);
      const Mat4 m = at.matrix();
      // The lengths of the matrix's first three columns are the scales along its axes, so an
      // unrotated shape scaled (2, 1, 3) has size 3.
      const float size =
          std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
      // part must be a reference into the vector here, as its address outlives the loop.
      shapes_.push_back({m, size, &part});
    }
  }
  return shapes_;
}

}  // namespace ud
