// Props in bulk stand exactly where the same props made of objects stood,
// and a group whose data cannot be drawn is refused with what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/media/Media.h"

namespace ud {
namespace {

// Takes the mesh and the local transform only, so the remaining fields, color among them, keep the
// values a new PropPart starts with.
PropPart part(std::string mesh, Vec3 position, Vec3 rotation, Vec3 scale) {
  PropPart p;
  p.mesh = std::move(mesh);
  p.position = position;
  p.rotation = rotation;
  p.scale = scale;
  return p;
}

TEST(PropGroup, EachPartStandsWhereItsObjectWouldStand) {
  registerMediaClasses();
  Engine engine{Engine::Options{}};
  // The group's object itself turned, moved and scaled, so every level of
  // the composition counts.
  GameObject& groupObject = engine.createObject("Trees");
  groupObject.setLocalPosition({10.0f, 2.0f, -4.0f});
  groupObject.setLocalEulerAngles({0.0f, 30.0f, 0.0f});
  groupObject.setLocalScale({2.0f, 1.0f, 1.0f});
  PropGroup& group = groupObject.addComponent<PropGroup>();
  group.parts = {part("cylinder", {0.0f, 1.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 3.2f, 0.5f}),
                 part("cylinder", {0.0f, 6.2f, 0.3f}, {70.0f, 0.0f, 0.0f}, {1.2f, 0.12f, 1.2f})};
  group.placements = {
      {-1256.84f, 0.0f, -1182.447f, 201.7f},                // no scale
      {3.0f, 0.07f, 5.0f, 225.0f, 1.35f},                   // a uniform scale
      {-1300.0f, 0.0f, -700.0f, 91.5f, 60.0f, 1.0f, 6.0f},  // a scale per axis
  };

  // The same props as objects: a child per placement, a grandchild per part.
  std::vector<const GameObject*> expected;
  // Placements form the outer loop and parts the inner one, which is the order shapes() must use
  // for expected[i] to pair with shapes[i]: index 3 is placement 1 with part 1.
  for (const std::vector<float>& p : group.placements) {
    GameObject& placed = engine.createObject("Prop", &groupObject);
    placed.setLocalPosition({p[0], p[1], p[2]});
    // The fourth number of a placement is a turn about y alone.
    placed.setLocalEulerAngles({0.0f, p[3], 0.0f});
    // A placement of four numbers meets neither condition, so its object keeps the scale it was
    // created with.
    if (p.size() == 5) placed.setLocalScale(Vec3(p[4]));
    if (p.size() == 7) placed.setLocalScale({p[4], p[5], p[6]});
    for (const PropPart& pp : group.parts) {
      GameObject& shape = engine.createObject("Part", &placed);
      shape.setLocalPosition(pp.position);
      shape.setLocalEulerAngles(pp.rotation);
      shape.setLocalScale(pp.scale);
      expected.push_back(&shape);
    }
  }

  const std::vector<PropGroup::Shape>& shapes = group.shapes();
  ASSERT_EQ(shapes.size(), expected.size());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    // The matrices are compared exactly, without a tolerance, so the group has to round as the
    // chain of objects does. Positions such as -1256.84 with a heading of 201.7 would bring out a
    // different order of multiplication.
    EXPECT_EQ(shapes[i].world, expected[i]->localToWorld()) << "shape " << i;
    // There are two parts, so i % 2 gives the part within a placement. Addresses are compared: a
    // shape has to point into group.parts, not at a copy.
    EXPECT_EQ(shapes[i].part, &group.parts[i % 2]) << "shape " << i;
  }

  // Moving the group moves every shape; a new list of placements is seen.
  groupObject.setLocalPosition({0.0f, 0.0f, 0.0f});
  EXPECT_EQ(group.shapes()[0].world, expected[0]->localToWorld());
  group.placements = {{1.0f, 2.0f, 3.0f, 0.0f}};
  // One placement times two parts gives two shapes, down from six. Assigning the field is enough;
  // no other call tells the group about it.
  EXPECT_EQ(group.shapes().size(), 2u);
}

// With placements left alone, each part yields one shape directly under the group's object. The
// children built for comparison therefore have no placement level between them and the block.
TEST(PropGroup, ByDefaultItsPartsAreTheShapesOfItsOwnObject) {
  registerMediaClasses();
  Engine engine{Engine::Options{}};
  GameObject& block = engine.createObject("Block");
  block.setLocalPosition({-300.0f, 0.0f, 120.5f});
  block.setLocalEulerAngles({0.0f, 90.0f, 0.0f});
  block.setLocalScale({22.0f, 34.0f, 14.0f});
  PropGroup& group = block.addComponent<PropGroup>();
  group.parts = {part("box", {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}),
                 part("box", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.02f, 0.02f, 1.02f})};
  const std::vector<PropGroup::Shape>& shapes = group.shapes();
  ASSERT_EQ(shapes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    GameObject& child = engine.createObject("Part", &block);
    // Rotation is not copied to the child because both parts have none.
    child.setLocalPosition(group.parts[i].position);
    child.setLocalScale(group.parts[i].scale);
    EXPECT_EQ(shapes[i].world, child.localToWorld()) << "part " << i;
  }
}

TEST(PropGroup, DataThatCannotBeDrawnIsRefused) {
  registerMediaClasses();
  Engine engine{Engine::Options{}};
  PropGroup& group = engine.createObject("Props").addComponent<PropGroup>();
  const ClassInfo& info = classInfoOf<PropGroup>();
  // The loop below calls checks[0], so the test stops here unless exactly one check is registered.
  ASSERT_EQ(info.checks.size(), 1u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Shared tail of the two wrong-length messages; a case puts the entry's index and its count of
  // numbers in front, as in "placements: entry 1 holds 3".
  const std::string shapes =
      " numbers; a placement is [x, y, z, heading], [x, y, z, heading, scale] or "
      "[x, y, z, heading, sx, sy, sz]";
  struct Case {
    std::string mesh;
    Vec4 color;
    std::vector<std::vector<float>> placements;
    std::string error;
  };
  // An empty error means the data is accepted: entries of 4, 5 or 7 numbers, or no entries. In the
  // third case a good entry precedes the short one, so the message must name index 1.
  const Case cases[] = {
      {"box", Vec4(1.0f), {{0, 0, 0, 0}, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 1, 2, 3}}, ""},
      {"box", Vec4(1.0f), {}, ""},
      {"box", Vec4(1.0f), {{0, 0, 0, 0}, {0, 0, 0}}, "placements: entry 1 holds 3" + shapes},
      {"box", Vec4(1.0f), {{0, 0, 0, 0, 1, 1}}, "placements: entry 0 holds 6" + shapes},
      {"box",
       Vec4(1.0f),
       {{0, nan, 0, 0}},
       "placements: entry 0 holds a number that is not finite"},
      {"", Vec4(1.0f), {}, "parts: entry 0: mesh is empty"},
      {"box", Vec4(1.0f, 1.0f, 1.5f, 1.0f), {}, "parts: entry 0: color components must be 0..1"},
  };
  for (const Case& c : cases) {
    PropPart p;
    p.mesh = c.mesh;
    p.color = c.color;
    // Parts and placements are both replaced for every case, so nothing from the case before is
    // left in the shared group.
    group.parts = {p};
    group.placements = c.placements;
    EXPECT_EQ(whatFailed(info.checks[0](group)), c.error);
  }
}

}  // namespace
}  // namespace ud
