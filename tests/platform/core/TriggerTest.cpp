// Trigger contacts, bodies and gravity.
#include <cmath>

#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::BoxCollider;
using ud::GameObject;
using ud::Rigidbody;
using ud::SphereCollider;
using ud::Vec3;

// Scenes are assembled from these helpers, run for a few frames, then judged by the names each
// Probe gathered in hits and by the order of lines in the journal.
class TriggerTest : public CoreTest {
 protected:
  // Builds an object as a loader does: fields are set before it is switched on.
  GameObject& build(const std::string& name, Vec3 position,
                    const std::function<void(GameObject&)>& fill, GameObject* parent = nullptr) {
    engine().beginBuild();
    GameObject& o = engine().createObject(name, parent);
    o.setLocalPosition(position);
    fill(o);
    engine().endBuild();
    // Switched on last, after parent, position and fields are set, so the collider enters the
    // world in its final place and with its final isTrigger.
    engine().activate(o);
    return o;
  }
  // A kinematic body with a solid box and a probe.
  GameObject& heli(Vec3 at = Vec3(0.0f)) {
    return build("Heli", at, [](GameObject& o) {
      o.addComponent<Rigidbody>();
      o.addComponent<BoxCollider>();
      o.addComponent<Probe>();
    });
  }
  // A trigger sphere with a probe and no body.
  GameObject& coin(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
    return build(
        name, at,
        [](GameObject& o) {
          o.addComponent<SphereCollider>().isTrigger = true;
          o.addComponent<Probe>();
        },
        parent);
  }
  // Dereferences the lookup without a check, so the object must carry a Probe.
  Probe& probeOf(GameObject& o) { return *o.getComponent<Probe>(); }
  // Runs frames until the first physics step has run (frame 2 at 60 per second).
  void firstStep() { frames(2); }
};

// A contact is reported when an overlap begins, not while it lasts.
TEST_F(TriggerTest, OverlapGivesOneEnterToEachSide) {
  GameObject& h = heli();
  GameObject& c = coin("Coin", Vec3(0.5f, 0, 0));
  frame();  // no physics step yet
  EXPECT_TRUE(probeOf(c).hits.empty());
  frame();
  EXPECT_EQ(probeOf(c).hits, (std::vector<std::string>{"Heli"}));
  EXPECT_EQ(probeOf(h).hits, (std::vector<std::string>{"Coin"}));
  frames(30);  // still overlapping: nothing new
  EXPECT_EQ(probeOf(c).hits.size(), 1u);
  h.setPosition(Vec3(10, 0, 0));
  // Two frames at 60 per second last 0.033 s and a physics step 0.02 s, so at least one step sees
  // the new position. With fewer frames the parting could go unnoticed and the return would not
  // count as new.
  frames(2);
  h.setPosition(Vec3(0, 0, 0));
  frames(2);
  EXPECT_EQ(probeOf(c).hits.size(), 2u);  // left and came back
}

struct PairCase {
  const char* name;
  bool aBody, aTrigger, bBody, bTrigger;
  bool contact;
};

// WithParamInterface adds only the parameter; TriggerTest already brings the gtest fixture base,
// which TestWithParam would bring a second time.
class PairRule : public TriggerTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRule, NeedsATriggerAndABody) {
  const PairCase& tc = GetParam();
  // The return type is spelled out because a deduced one would drop the reference and return a
  // GameObject by value.
  auto make = [&](const char* name, bool body, bool trigger) -> GameObject& {
    return build(name, Vec3(0.0f), [&](GameObject& o) {
      if (body) o.addComponent<Rigidbody>();
      o.addComponent<BoxCollider>().isTrigger = trigger;
      o.addComponent<Probe>();
    });
  };
  GameObject& a = make("A", tc.aBody, tc.aTrigger);
  make("B", tc.bBody, tc.bTrigger);
  firstStep();
  // Both boxes sit at the origin, so the four flags alone decide the outcome. Only A's side is
  // checked here.
  EXPECT_EQ(probeOf(a).hits.size(), tc.contact ? 1u : 0u);
}

// The rule behind the table: contact = (aBody or bBody) and (aTrigger or bTrigger).
// TwoBodiesOneTrigger has both parts and touches; NoTrigger has two bodies but fails the second
// part; NoBody has two triggers but fails the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairRule,
    ::testing::Values(PairCase{"BodyWithTrigger", true, false, false, true, true},
                      PairCase{"TwoBodiesOneTrigger", true, true, true, false, true},
                      PairCase{"BodyTriggerWithPlain", true, true, false, false, true},
                      PairCase{"NoTrigger", true, false, true, false, false},
                      PairCase{"NoBody", false, true, false, true, false},
                      PairCase{"NoBodyOneTrigger", false, true, false, false, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Body, trigger and overlap are all present here, so only the shared body keeps the contacts away.
TEST_F(TriggerTest, CollidersOfOneBodyNeverTouch) {
  GameObject& h = heli();
  GameObject& zone = coin("Zone", Vec3(0.0f), &h);  // a trigger on a child: the heli's body
  // Cage hangs two levels below the heli, so its body has to be looked up through the whole chain
  // of parents, not just in the direct one.
  build(
      "Cage", Vec3(0.0f), [](GameObject& o) { o.addComponent<BoxCollider>(); }, &zone);
  frames(5);
  EXPECT_TRUE(probeOf(h).hits.empty());
  EXPECT_TRUE(probeOf(zone).hits.empty());
}

// The zone's world place is (0, 50, 0) + (0, -50, 0) = the origin, where the rock is, while the
// heli's own box stays 50 up. The heli hears of the rock only as owner of the body. The rock is
// told the name of the collider's object, Zone, not that of the body's object.
TEST_F(TriggerTest, ContactGoesToEachColliderObjectAndToTheBodysObject) {
  GameObject& h = heli(Vec3(0, 50, 0));  // its own box far away
  GameObject& zone = coin("Zone", Vec3(0, -50, 0), &h);
  GameObject& rock = build("Rock", Vec3(0.0f), [](GameObject& o) {
    o.addComponent<BoxCollider>();
    o.addComponent<Probe>();
  });
  firstStep();
  EXPECT_EQ(probeOf(zone).hits, (std::vector<std::string>{"Rock"}));
  EXPECT_EQ(probeOf(h).hits, (std::vector<std::string>{"Rock"}));  // the other's collider
  EXPECT_EQ(probeOf(rock).hits, (std::vector<std::string>{"Zone"}));
}

// EarlyProbe is added after Probe yet is called first, so the order does not follow the order of
// adding. The journal names only the object, which is why the hooks record the class as well.
TEST_F(TriggerTest, EveryActiveComponentOfTheObjectGetsTheContactInClassOrder) {
  GameObject& h = heli();
  Probe& early = h.addComponent<EarlyProbe>();
  Probe& off = h.addComponent<LateProbe>();
  off.setEnabled(false);
  std::vector<std::string> order;
  probeOf(h).hooks["trigger"] = [&] { order.push_back("Probe"); };
  early.hooks["trigger"] = [&] { order.push_back("EarlyProbe"); };
  coin("Coin", Vec3(0.0f));
  firstStep();
  EXPECT_EQ(journal().only({"trigger"}), "Heli.trigger Heli.trigger Coin.trigger");
  EXPECT_EQ(order, (std::vector<std::string>{"EarlyProbe", "Probe"}));
}

// Each pause of two frames holds a physics step that runs without the collider, which ends the old
// contact. The count goes 1, 2 after setEnabled, 3 after setActive.
TEST_F(TriggerTest, SwitchingAColliderOffAndOnCountsAsNew) {
  heli();
  GameObject& c = coin("Coin", Vec3(0.0f));
  firstStep();
  c.getComponent<SphereCollider>()->setEnabled(false);
  frames(2);
  c.getComponent<SphereCollider>()->setEnabled(true);
  frames(2);
  EXPECT_EQ(probeOf(c).hits.size(), 2u);
  c.setActive(false);
  frames(2);
  c.setActive(true);
  frames(2);
  EXPECT_EQ(probeOf(c).hits.size(), 3u);
}

// Four ways to miss a contact in one step. Quiet differs from the others: its collider still takes
// part, so the heli hears of it while Quiet's own disabled probe does not.
TEST_F(TriggerTest, InactiveDisabledAndMarkedObjectsGetNoContacts) {
  GameObject& h = heli();
  GameObject& off = coin("Off", Vec3(0.0f));
  off.setActive(false);
  GameObject& marked = coin("Marked", Vec3(0.0f));
  GameObject& quiet = coin("Quiet", Vec3(0.0f));
  probeOf(quiet).setEnabled(false);  // its collider still touches
  Probe& marker = probe("Marker");
  // The physics hook runs within the step, before its contacts are handed out, so the destroy call
  // must take effect for contacts of that same step.
  marker.hooks["physics"] = [&] { engine().destroy(marked); };
  firstStep();
  EXPECT_EQ(journal().only({"trigger"}), "Heli.trigger");
  EXPECT_EQ(probeOf(h).hits, (std::vector<std::string>{"Quiet"}));
}

// Skid has no body of its own, so it is a second collider of the heli and the coin overlaps two of
// them. The first pair's delivery switches the coin off, and the second pair, already overlapping
// in the same step, must then be dropped; otherwise picks would be 2.
TEST_F(TriggerTest, AnItemSwitchedOffByItsFirstContactIsPickedOnce) {
  GameObject& h = heli();
  build(
      "Skid", Vec3(0.0f), [](GameObject& o) { o.addComponent<BoxCollider>(); }, &h);
  GameObject& c = coin("Coin", Vec3(0.0f));
  int picks = 0;
  probeOf(c).hooks["trigger"] = [&] {
    ++picks;
    c.setActive(false);
  };
  firstStep();
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(probeOf(h).hits, (std::vector<std::string>{"Coin"}));
}

// One contact has three receivers here: the zone, the heli as the zone's body, then the item. The
// zone's hook disables the item's collider in between, so the colliders must be checked again
// before each further delivery.
TEST_F(TriggerTest, ItemSwitchedOffByTheZoneDoesNotReachTheBodyOrItself) {
  GameObject& h = heli(Vec3(0, 50, 0));
  GameObject& zone = coin("Zone", Vec3(0, -50, 0), &h);
  GameObject& item = build("Item", Vec3(0.0f), [](GameObject& o) {
    o.addComponent<BoxCollider>();
    o.addComponent<Probe>();
  });
  probeOf(zone).hooks["trigger"] = [&] { item.getComponent<BoxCollider>()->setEnabled(false); };
  firstStep();
  EXPECT_EQ(probeOf(zone).hits, (std::vector<std::string>{"Item"}));
  EXPECT_TRUE(probeOf(h).hits.empty());
  EXPECT_TRUE(probeOf(item).hits.empty());
}

// Unlike switching off, a new parent does not cancel a delivery under way. The receivers are those
// found when the overlap was detected, although the victim now belongs to the same body as the
// zone. The extra frames show that no further contact follows.
TEST_F(TriggerTest, VictimReparentedByItsContactIsDeliveredAsFound) {
  GameObject& h = heli(Vec3(0, 50, 0));
  GameObject& zone = coin("Zone", Vec3(0, -50, 0), &h);
  GameObject& victim = build("Victim", Vec3(0.0f), [](GameObject& o) {
    o.addComponent<BoxCollider>();
    o.addComponent<Probe>();
  });
  probeOf(zone).hooks["trigger"] = [&] { victim.setParent(&h); };  // rides with the heli now
  firstStep();
  frames(5);
  EXPECT_EQ(victim.parent(), &h);
  EXPECT_EQ(probeOf(zone).hits, (std::vector<std::string>{"Victim"}));
  EXPECT_EQ(probeOf(h).hits, (std::vector<std::string>{"Victim"}));  // once, as the zone's body
  EXPECT_EQ(probeOf(victim).hits, (std::vector<std::string>{"Zone"}));
}

// Delivery goes pair by pair: both sides of Heli and C1 are told before Heli and C2 begin.
TEST_F(TriggerTest, ContactsAreDeliveredInSceneOrder) {
  GameObject& h = heli();
  coin("C1", Vec3(0.0f));
  coin("C2", Vec3(0.0f));
  firstStep();
  EXPECT_EQ(journal().only({"trigger"}), "Heli.trigger C1.trigger Heli.trigger C2.trigger");
  EXPECT_EQ(probeOf(h).hits, (std::vector<std::string>{"C1", "C2"}));
}

TEST_F(TriggerTest, CollidersMoveWithTheirParentBody) {
  GameObject& h = heli(Vec3(0, 100, 0));
  GameObject& zone = coin("Zone", Vec3(0, -100, 5), &h);  // at (0, 0, 5)
  GameObject& rock = build("Rock", Vec3(20, 0, 5), [](GameObject& o) {
    o.addComponent<BoxCollider>();
    o.addComponent<Probe>();
  });
  frames(4);
  EXPECT_TRUE(probeOf(zone).hits.empty());
  // The zone's local place is unchanged, so it lands at (20, 100, 0) + (0, -100, 5) = (20, 0, 5),
  // exactly on the rock.
  h.setPosition(Vec3(20, 100, 0));  // the zone comes along onto the rock
  frames(2);
  EXPECT_EQ(probeOf(zone).hits, (std::vector<std::string>{"Rock"}));
  EXPECT_EQ(probeOf(rock).hits, (std::vector<std::string>{"Zone"}));
}

// Switching a collider off and on normally counts as a new contact. Here it must not, because the
// cage's collider now belongs to the heli's body; the count stays at the one hit from before.
TEST_F(TriggerTest, ReparentedColliderJoinsTheNewBody) {
  GameObject& h = heli();
  GameObject& cage = coin("Cage", Vec3(0, 0, 0));  // overlapping the heli: one contact
  firstStep();
  EXPECT_EQ(probeOf(cage).hits.size(), 1u);
  cage.setParent(&h);  // now carried by the heli: no contact with it any more
  cage.getComponent<SphereCollider>()->setEnabled(false);
  cage.getComponent<SphereCollider>()->setEnabled(true);
  frames(3);
  EXPECT_EQ(probeOf(cage).hits.size(), 1u);
}

// The sleeper comes after Probe in class order, so when Probe's hook enables it the same contact
// has yet to reach it. It must be started first, in the middle of the delivery.
TEST_F(TriggerTest, ComponentSwitchedOnByAContactStartsBeforeItsOwnContact) {
  GameObject& h = heli();
  Probe& sleeper = h.addComponent<LateProbe>();
  sleeper.setEnabled(false);
  probeOf(h).hooks["trigger"] = [&] { sleeper.setEnabled(true); };
  coin("Coin", Vec3(0.0f));
  frame();
  // Drops the start lines of the first frame, which has no physics step, so only the sleeper's
  // late start can show up.
  journal().clear();
  frame();
  std::string lines = journal().only({"start", "trigger"});
  EXPECT_EQ(lines, "Heli.trigger Heli.start Heli.trigger Coin.trigger");
}

// The coin is switched on inside the step and still touches in that step, so its start has to run
// between the physics hooks and the contacts.
TEST_F(TriggerTest, ComponentSwitchedOnInAPhysicsStepStartsBeforeContacts) {
  heli();
  GameObject& c = coin("Coin", Vec3(0.0f));
  c.setActive(false);
  Probe& switcher = probe("Switcher");
  switcher.hooks["physics"] = [&] { c.setActive(true); };
  frame();
  journal().clear();
  frame();
  EXPECT_EQ(journal().only({"start", "trigger"}), "Coin.start Heli.trigger Coin.trigger");
}

TEST_F(TriggerTest, DestroyedColliderLeavesTheWorld) {
  heli();
  GameObject& c = coin("Coin", Vec3(0.0f));
  firstStep();
  std::size_t before = engine().physics().size();
  engine().destroy(c);
  // One frame is enough for the destroyed object's collider to be taken out of the world.
  frame();
  EXPECT_EQ(engine().physics().size(), before - 1);
  GameObject& c2 = coin("Coin2", Vec3(0.0f));  // may reuse the id: still a new contact
  frames(2);
  EXPECT_EQ(probeOf(c2).hits, (std::vector<std::string>{"Heli"}));
}

// 50 steps of 0.02 s at 9.81 give a speed of 9.81 after one second.
TEST_F(TriggerTest, GravityBodiesFallAtStandardGravity) {
  GameObject& falling = build("Falling", Vec3(0, 100, 0), [](GameObject& o) {
    auto& b = o.addComponent<Rigidbody>();
    b.isKinematic = false;
    b.useGravity = true;
  });
  GameObject& resting =
      build("Resting", Vec3(0, 100, 0), [](GameObject& o) { o.addComponent<Rigidbody>(); });
  frames(60);  // 50 physics steps: one second
  auto& body = *falling.getComponent<Rigidbody>();
  EXPECT_NEAR(body.velocity.y, -9.81f, 1e-3f);
  // The exact fall is 4.905 m. Moving in steps of 0.02 s misses that by about 0.098 m, hence the
  // wide tolerance of 0.15.
  EXPECT_NEAR(falling.position().y, 100.0f - 0.5f * 9.81f, 0.15f);
  EXPECT_EQ(resting.position(), Vec3(0, 100, 0));
  // Switched on later: falls from then on.
  resting.getComponent<Rigidbody>()->useGravity = true;
  // The speed is again that of one second, so the second spent without gravity has not been added
  // up.
  frames(60);
  EXPECT_NEAR(resting.getComponent<Rigidbody>()->velocity.y, -9.81f, 1e-3f);
}

TEST_F(TriggerTest, FallingBodyCarriesItsCollidersIntoATrigger) {
  GameObject& box = build("Box", Vec3(0, 3, 0), [](GameObject& o) {
    auto& b = o.addComponent<Rigidbody>();
    b.useGravity = true;
    o.addComponent<BoxCollider>();
    o.addComponent<Probe>();
  });
  GameObject& floor = coin("Floor", Vec3(0.0f));
  // Half a second of fall is about 1.23 m, which leaves the box near y = 1.77, still clear of the
  // sphere.
  frames(30);
  EXPECT_TRUE(probeOf(floor).hits.empty());
  frames(60);  // about 2 m fallen: the box reaches the floor's sphere
  // After 2 m the box falls at about 6.3 m/s, or 0.13 m per step, too little to jump over the
  // sphere between two steps.
  EXPECT_EQ(probeOf(floor).hits, (std::vector<std::string>{"Box"}));
  EXPECT_EQ(probeOf(box).hits, (std::vector<std::string>{"Floor"}));
}

}  // namespace
}  // namespace coretest
