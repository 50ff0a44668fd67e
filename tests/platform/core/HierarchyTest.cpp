// Parents, children and the transform.
#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::GameObject;
using ud::Vec3;

class HierarchyTest : public CoreTest {};

// The child's local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and then moved by the
// parent's (10, 0, 0), which gives (12, 0, 0).
TEST_F(HierarchyTest, ChildFollowsItsParentsPositionRotationAndScale) {
  GameObject& parent = engine().createObject("P");
  GameObject& kid = engine().createObject("K", &parent);
  parent.setPosition(Vec3(10, 0, 0));
  parent.setLocalEulerAngles(Vec3(0, 90, 0));  // +Z turns to +X
  parent.setLocalScale(Vec3(2, 2, 2));
  kid.setLocalPosition(Vec3(0, 0, 1));
  EXPECT_TRUE(near(kid.position(), Vec3(12, 0, 0)));
  EXPECT_TRUE(near(kid.forward(), Vec3(1, 0, 0)));
  EXPECT_TRUE(near(kid.lossyScale(), Vec3(2, 2, 2)));
  // Moving the parent again moves the child (cached world pose refreshed).
  parent.setPosition(Vec3(0, 5, 0));
  EXPECT_TRUE(near(kid.position(), Vec3(2, 5, 0)));
}

// World values are turned into local ones under the parent. The parent's yaw of 90 leaves 20 - 90
// = -70 degrees for the child, read back as 290. Angles taken back out of a rotation are less
// exact, hence the wider tolerance.
TEST_F(HierarchyTest, SettingWorldPoseOfAChildKeepsItUnderItsParent) {
  GameObject& parent = engine().createObject("P");
  GameObject& kid = engine().createObject("K", &parent);
  parent.setPosition(Vec3(1, 2, 3));
  parent.setEulerAngles(Vec3(0, 90, 0));
  kid.setPosition(Vec3(4, 5, 6));
  kid.setRotation(ud::fromEuler(Vec3(10, 20, 30)));
  EXPECT_TRUE(near(kid.position(), Vec3(4, 5, 6)));
  EXPECT_TRUE(sameRotation(kid.rotation(), ud::fromEuler(Vec3(10, 20, 30))));
  EXPECT_TRUE(near(kid.localEulerAngles(), Vec3(10, 290, 30), 1e-3f));
}

TEST_F(HierarchyTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  GameObject& a = engine().createObject("A");
  GameObject& b = engine().createObject("B");
  GameObject& kid = engine().createObject("K");
  a.setPosition(Vec3(5, 0, 0));
  a.setLocalScale(Vec3(2, 1, 1));
  kid.setPosition(Vec3(7, 1, 0));
  // The world pose is kept, so the local one is worked out anew: 7 = 5 + 2 * 1 gives a local x of
  // 1, and the local scale becomes 0.5 to cancel A's scale of 2.
  kid.setParent(&a);
  EXPECT_TRUE(near(kid.position(), Vec3(7, 1, 0)));
  EXPECT_TRUE(near(kid.localPosition(), Vec3(1, 1, 0)));
  EXPECT_TRUE(near(kid.lossyScale(), Vec3(1, 1, 1)));
  // With false the local values stay as they are. B sits at its default pose, so the local (1, 1,
  // 0) becomes the world position and the scale stays at 0.5.
  kid.setParent(&b, false);
  EXPECT_TRUE(near(kid.position(), Vec3(1, 1, 0)));
  EXPECT_TRUE(near(kid.localScale(), Vec3(0.5f, 1, 1)));
  kid.setParent(nullptr);
  EXPECT_EQ(kid.parent(), nullptr);
  // An object without a parent joins the end of the list of roots.
  EXPECT_EQ(engine().roots().back(), &kid);
  EXPECT_EQ(a.childCount(), 0u);
}

// Either move would close a loop in the tree. Both calls leave the parents as they were instead of
// throwing.
TEST_F(HierarchyTest, ReparentingUnderItselfOrADescendantIsRefused) {
  GameObject& a = engine().createObject("A");
  GameObject& b = engine().createObject("B", &a);
  a.setParent(&b);
  a.setParent(&a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_TRUE(b.isDescendantOf(&a));
  EXPECT_FALSE(a.isDescendantOf(&b));
}

// The object's own active flag is not touched. Moving it under an inactive parent disables it, and
// moving it out enables it again. Its first enable came when it was made, so the count is 2.
TEST_F(HierarchyTest, ReparentingUnderAnInactiveObjectSwitchesItOff) {
  GameObject& off = inactiveObject("Off");
  Probe& p = probe("K");
  p.gameObject().setParent(&off);
  EXPECT_FALSE(p.gameObject().activeInHierarchy());
  EXPECT_EQ(journal().count("K.disable"), 1);
  p.gameObject().setParent(nullptr);
  EXPECT_TRUE(p.gameObject().activeInHierarchy());
  EXPECT_EQ(journal().count("K.enable"), 2);
}

// A yaw of 90 turns the object's own +Z to the world's +X, so moving 2 along Z ends at (2, 0, 0).
TEST_F(HierarchyTest, TranslateMovesAlongTheObjectsOwnAxes) {
  GameObject& o = engine().createObject("O");
  o.setEulerAngles(Vec3(0, 90, 0));
  o.translate(Vec3(0, 0, 2));
  EXPECT_TRUE(near(o.position(), Vec3(2, 0, 0)));
  o.setEulerAngles(Vec3(90, 0, 0));  // nose down
  EXPECT_TRUE(near(o.forward(), Vec3(0, -1, 0)));
}

TEST_F(HierarchyTest, FindsObjectsByPathAndTag) {
  GameObject& root = engine().createObject("Canvas");
  GameObject& panel = engine().createObject("Panel", &root);
  GameObject& button = engine().createObject("Play", &panel);
  button.setTag("PlayButton");
  EXPECT_EQ(engine().find("Canvas/Panel/Play"), &button);
  EXPECT_EQ(engine().find("Canvas"), &root);
  EXPECT_EQ(engine().find("Canvas/Nope"), nullptr);
  EXPECT_EQ(engine().find("Nope"), nullptr);
  // A path given to an object starts below it, so the object's own name is left out, while the
  // engine's find starts with the name of a root.
  EXPECT_EQ(root.findPath("Panel/Play"), &button);
  EXPECT_EQ(button.path(), "Canvas/Panel/Play");
  EXPECT_EQ(engine().findWithTag("PlayButton"), &button);
  // The button's own flag stays on. It drops out of the tag search because an object above it is
  // off.
  panel.setActive(false);
  EXPECT_EQ(engine().findWithTag("PlayButton"), nullptr);  // only active objects
  EXPECT_EQ(button.text("Button"), "Play (Button)");
}

// The component exists from the start but can be found, by type or by class name, only once its
// object is active.
TEST_F(HierarchyTest, FindComponentSkipsInactiveObjects) {
  GameObject& off = inactiveObject("Off");
  Probe& hidden = off.addComponent<Probe>();
  EXPECT_EQ(engine().findComponent<Probe>(), nullptr);
  off.setActive(true);
  EXPECT_EQ(engine().findComponent<Probe>(), &hidden);
  EXPECT_EQ(engine().liveComponent("Probe"), &hidden);
}

// EarlyProbe is also a Probe, so a search for Probe matches both components and the order in which
// they were added decides.
TEST_F(HierarchyTest, ComponentsByTypeAndName) {
  GameObject& o = engine().createObject("O");
  Probe& p = o.addComponent<Probe>();
  EarlyProbe& e = o.addComponent<EarlyProbe>();
  GameObject& kid = engine().createObject("K", &o);
  Probe& kp = kid.addComponent<Probe>();
  EXPECT_EQ(o.getComponent<Probe>(), &p);  // the first of that type or derived
  EXPECT_EQ(o.getComponent<EarlyProbe>(), &e);
  EXPECT_EQ(o.getComponent("EarlyProbe"), &e);
  // The child has no EarlyProbe of its own, so the search goes on up to its parent.
  EXPECT_EQ(kid.getComponentInParent<EarlyProbe>(), &e);
  std::vector<Probe*> all;
  o.getComponentsInChildren(all);
  // The object's own components come first, in the order they were added, and then those of its
  // children.
  EXPECT_EQ(all, (std::vector<Probe*>{&p, &e, &kp}));
  EXPECT_THROW(o.addComponent("NoSuchClass"), std::runtime_error);
}

}  // namespace
}  // namespace coretest
