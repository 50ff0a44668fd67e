/*
 * Drives PhysicsWorld through adds, moves, flag changes and removals and checks which collider
 * pairs step() reports. A step returns just the pairs that began to count since the step before,
 * sorted, with the smaller id first; overlapping() answers for pairs that go on counting. The
 * first tests each fix a rule with a few colliders, and a table covers which mixes of trigger and
 * body count. The last test applies random edits to both the world and Reference, a brute-force
 * model, and compares the two after every step.
 */
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "shapes.h"

namespace ud {
namespace {

using test::box;
using test::sphere;
using test::turn;
using Pairs = std::vector<ColliderPair>;

// The values are arbitrary; the tests need only that they differ from each other and from kNoBody.
constexpr BodyId kHeli = 1;
constexpr BodyId kCage = 2;

// kFar begins at x = 99.5 while kZone ends at x = 1, so they are well apart. kInZone spans x = 0
// to 1 and so lies within the zone.
const WorldShape kFar = box({100, 0, 0}, Vec3(0.5f));
const WorldShape kZone = box({0, 0, 0}, Vec3(1));
const WorldShape kInZone = sphere({0.5f, 0, 0}, 0.5f);

TEST(PhysicsWorld, ReportsAPairOnceWhileItStaysOverlapped) {
  PhysicsWorld w;
  const ColliderId zone = w.add(kZone, true, kNoBody);
  const ColliderId heli = w.add(kFar, false, kHeli);
  EXPECT_TRUE(w.step().empty());

  w.move(heli, kInZone);
  // The zone was added first and has the smaller id in this new world, so it leads the pair.
  EXPECT_EQ(w.step(), (Pairs{{zone, heli}}));
  EXPECT_TRUE(w.overlapping(heli, zone));
  EXPECT_TRUE(w.step().empty());

  w.move(heli, sphere({-0.5f, 0.2f, 0}, 0.5f));  // still inside
  EXPECT_TRUE(w.step().empty());

  w.move(heli, kFar);
  // The end of a contact is not reported; it shows only in overlapping(). This step also has to
  // see the pair apart for the next approach to count as new.
  EXPECT_TRUE(w.step().empty());
  EXPECT_FALSE(w.overlapping(heli, zone));

  w.move(heli, kInZone);
  EXPECT_EQ(w.step(), (Pairs{{zone, heli}}));
}

// The body has already been through a step and does not move again, so the pair can only be found
// from the side of the newly added zone.
TEST(PhysicsWorld, ANewColliderAlreadyInPlaceIsReported) {
  PhysicsWorld w;
  const ColliderId heli = w.add(kInZone, false, kHeli);
  w.step();
  const ColliderId zone = w.add(kZone, true, kNoBody);
  EXPECT_EQ(w.step(), (Pairs{{heli, zone}}));
}

TEST(PhysicsWorld, PairsComeSortedByIds) {
  PhysicsWorld w;
  std::vector<ColliderId> zones;
  for (int i = 0; i < 5; ++i)
    zones.push_back(w.add(box({static_cast<float>(i) * 0.1f, 0, 0}, Vec3(1)), true, kNoBody));
  const ColliderId heli = w.add(kFar, true, kHeli);
  const ColliderId cage = w.add(box({-100, 0, 0}, Vec3(1)), false, kCage);
  w.step();
  // The cage moves before the heli although its id is larger, so a report in order of movement
  // would not pass.
  w.move(cage, kInZone);
  w.move(heli, kInZone);
  Pairs expected;
  for (ColliderId z : zones) expected.push_back({z, heli});
  for (ColliderId z : zones) expected.push_back({z, cage});
  expected.push_back({heli, cage});
  // Each pair already holds its smaller id in a. Sorting by a and then b interleaves the groups
  // built above: zone 0 with heli, zone 0 with cage, zone 1 with heli, and so on.
  std::sort(expected.begin(), expected.end(),
            [](auto x, auto y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); });
  EXPECT_EQ(w.step(), expected);
}

// Which overlapping pairs ever count.
struct Rule {
  const char* name;
  bool triggerA;
  BodyId bodyA;
  bool triggerB;
  BodyId bodyB;
  bool reported;
};

// The rows follow three conditions: at least one collider is a trigger, at least one has a body,
// and the two do not share a body.
const Rule kRules[] = {
    {"trigger zone and a body", true, kNoBody, false, kHeli, true},
    {"static wall and a trigger on a body", false, kNoBody, true, kHeli, true},
    {"triggers on two bodies", true, kHeli, true, kCage, true},
    {"trigger and solid on two bodies", true, kHeli, false, kCage, true},
    {"two solids on two bodies", false, kHeli, false, kCage, false},
    {"same body, both triggers", true, kHeli, true, kHeli, false},
    {"same body, one trigger", true, kCage, false, kCage, false},
    {"two triggers on no body", true, kNoBody, true, kNoBody, false},
    {"trigger and wall on no body", true, kNoBody, false, kNoBody, false},
};

class Eligibility : public testing::TestWithParam<Rule> {};

TEST_P(Eligibility, DecidesWhetherAnOverlapCounts) {
  const Rule& r = GetParam();
  PhysicsWorld w;
  const ColliderId a = w.add(kZone, r.triggerA, r.bodyA);
  const ColliderId b = w.add(kFar, r.triggerB, r.bodyB);
  w.step();
  // Moving either one, or both, gives the same answer.
  w.move(b, kInZone);
  EXPECT_EQ(w.step().size(), r.reported ? 1u : 0u);
  w.move(b, kFar);
  // Lets the contact end. Without this step the pair would still count from the step before, and
  // the second approach would not be new.
  w.step();
  w.move(a, kInZone);
  w.move(b, kInZone);
  EXPECT_EQ(w.step().size(), r.reported ? 1u : 0u);
  EXPECT_EQ(w.overlapping(a, b), r.reported);
}

INSTANTIATE_TEST_SUITE_P(Table, Eligibility, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<Rule>& instance) {
                           std::string name;
                           // Spaces and commas both turn into underscores, so "same body, one
                           // trigger" becomes "same_body__one_trigger". Names must stay unique
                           // after this.
                           for (const char* p = instance.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(PhysicsWorld, AMovingZoneWithoutABodyFindsBodies) {
  PhysicsWorld w;
  const ColliderId heli = w.add(kInZone, false, kHeli);
  const ColliderId zone = w.add(kFar, true, kNoBody);
  w.step();
  // Only the zone moves while the body stands still, so the search has to start from a moved
  // collider even when it has no body.
  w.move(zone, kZone);
  EXPECT_EQ(w.step(), (Pairs{{heli, zone}}));
}

TEST(PhysicsWorld, DisableAndEnableCountsAsNew) {
  PhysicsWorld w;
  const ColliderId zone = w.add(kZone, true, kNoBody);
  const ColliderId heli = w.add(kInZone, false, kHeli);
  EXPECT_EQ(w.step().size(), 1u);

  w.setEnabled(zone, false);
  // Disabling drops the pair at once, before any step runs.
  EXPECT_FALSE(w.overlapping(zone, heli));
  EXPECT_TRUE(w.step().empty());
  w.move(heli, sphere({0.2f, 0, 0}, 0.5f));  // disabled colliders see nothing
  EXPECT_TRUE(w.step().empty());
  w.setEnabled(zone, true);
  EXPECT_EQ(w.step(), (Pairs{{zone, heli}}));

  // Off and on again between two steps still counts.
  w.setEnabled(heli, false);
  // Switching off already dropped the pair, so it is new again although no step ran in between and
  // neither shape moved.
  w.setEnabled(heli, true);
  EXPECT_EQ(w.step(), (Pairs{{zone, heli}}));

  // Setting the flag it already has changes nothing.
  w.setEnabled(heli, true);
  EXPECT_TRUE(w.step().empty());
}

TEST(PhysicsWorld, ADisabledColliderMovedInPlaceIsFoundOnEnable) {
  PhysicsWorld w;
  const ColliderId zone = w.add(kZone, true, kNoBody);
  const ColliderId heli = w.add(kFar, false, kHeli);
  w.setEnabled(heli, false);
  w.step();
  // A move while disabled must still store the shape, since enabling later searches with it and no
  // further move follows.
  w.move(heli, kInZone);
  EXPECT_TRUE(w.step().empty());
  w.setEnabled(heli, true);
  EXPECT_EQ(w.step(), (Pairs{{zone, heli}}));
}

TEST(PhysicsWorld, RemovingDuringOverlapDropsThePair) {
  PhysicsWorld w;
  const ColliderId zone = w.add(kZone, true, kNoBody);
  const ColliderId heli = w.add(kInZone, false, kHeli);
  const ColliderId item = w.add(sphere({0.2f, 0, 0}, 0.2f), true, kNoBody);
  // The two pairs are zone with heli and heli with item. Zone and item overlap as well, but
  // neither has a body.
  EXPECT_EQ(w.step().size(), 2u);

  w.remove(item);
  EXPECT_EQ(w.size(), 2u);
  EXPECT_FALSE(w.overlapping(heli, item));
  EXPECT_TRUE(w.overlapping(heli, zone));
  EXPECT_TRUE(w.step().empty());

  // A new collider in its place is a new contact, whatever id it gets.
  const ColliderId again = w.add(sphere({0.2f, 0, 0}, 0.2f), true, kNoBody);
  // The new id may be smaller or larger than heli's, so the expected pair is put in order here.
  EXPECT_EQ(w.step(), (Pairs{{std::min(heli, again), std::max(heli, again)}}));

  // Removing the body collider itself.
  w.remove(heli);
  // Asking about a removed id gives false, whereas the next test shows that changing one throws.
  EXPECT_FALSE(w.overlapping(zone, heli));
  EXPECT_TRUE(w.step().empty());
}

TEST(PhysicsWorld, RemovedIdsAreReusedAndUnknownIdsThrow) {
  PhysicsWorld w;
  const ColliderId a = w.add(kZone, true, kNoBody);
  w.remove(a);
  EXPECT_THROW(w.move(a, kZone), std::out_of_range);
  EXPECT_THROW(w.remove(a), std::out_of_range);
  EXPECT_THROW(w.setEnabled(42, true), std::out_of_range);
  EXPECT_THROW(w.setBody(kNoCollider, kHeli), std::out_of_range);
  // EXPECT_THROW looks at the type only, so the message, which names the method and the id, is
  // checked by hand.
  try {
    w.setTrigger(42, true);
    ADD_FAILURE() << "no throw";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "PhysicsWorld::setTrigger: no collider with id 42");
  }
  // A freed id is handed out again, so an id kept after remove() can come to name a different
  // collider.
  EXPECT_EQ(w.add(kZone, true, kNoBody), a);
  EXPECT_EQ(w.size(), 1u);
}

TEST(PhysicsWorld, ASmallBodyOnAVastGround) {
  PhysicsWorld w;
  const ColliderId ground = w.add(box({0, -0.5f, 0}, {5000, 0.5f, 5000}), true, kNoBody);
  std::vector<ColliderId> houses;
  for (int i = 0; i < 50; ++i)
    houses.push_back(w.add(box({static_cast<float>(i) * 40.0f, 5, 0}, {4, 5, 4}), false, kNoBody));
  const ColliderId heli = w.add(box({-20, 0.5f, 0}, Vec3(0.5f)), false, kHeli);
  // The body's underside is at y = 0, exactly on the ground's top, and touching counts. The houses
  // are solid like the body, so they cannot form a counting pair with it.
  EXPECT_EQ(w.step(), (Pairs{{ground, heli}}));

  // Sliding along the ground for kilometres, touching it all the time.
  for (int i = 0; i < 400; ++i) {
    const auto f = static_cast<float>(i);
    // Turning about y keeps the underside at y = 0. The last step, i = 399, ends at x = -4010 and
    // z = 1995, still within the ground's 5000.
    w.move(heli, box({-20 - f * 10.0f, 0.5f, f * 5.0f}, Vec3(0.5f), turn({0, 1, 0}, f * 3.0f)));
    ASSERT_TRUE(w.step().empty()) << "step " << i;
  }
  // This places the body 2.5 above the ground and inside the first house; two solids do not count,
  // so nothing is reported.
  w.move(heli, box({0, 3, 0}, Vec3(0.5f)));
  EXPECT_TRUE(w.step().empty());
  w.move(heli, box({4900, 0.5f, -4900}, Vec3(0.5f)));
  EXPECT_EQ(w.step(), (Pairs{{ground, heli}}));
}

// The shapes stay put throughout, so each result comes from the flags alone. A change that leaves
// the pair counting must not report it again.
TEST(PhysicsWorld, ChangingTheTriggerFlagReevaluates) {
  PhysicsWorld w;
  const ColliderId wall = w.add(kZone, false, kNoBody);
  const ColliderId heli = w.add(kInZone, false, kHeli);
  EXPECT_TRUE(w.step().empty());

  w.setTrigger(wall, true);  // the overlap counts from now on: it is new
  EXPECT_EQ(w.step(), (Pairs{{wall, heli}}));

  w.setTrigger(heli, true);  // still counts: nothing new
  EXPECT_TRUE(w.step().empty());
  EXPECT_TRUE(w.overlapping(wall, heli));

  w.setTrigger(wall, false);  // heli is a trigger: still counts
  EXPECT_TRUE(w.step().empty());
  w.setTrigger(heli, false);  // neither is: dropped
  EXPECT_TRUE(w.step().empty());
  EXPECT_FALSE(w.overlapping(wall, heli));
  w.setTrigger(heli, true);
  EXPECT_EQ(w.step(), (Pairs{{wall, heli}}));
}

// Nothing moves here either. Unlike disabling, a body change is followed by a step before
// overlapping() is asked; Reference likewise keeps an old pair until its next step.
TEST(PhysicsWorld, ChangingTheBodyReevaluates) {
  PhysicsWorld w;
  const ColliderId heli = w.add(kInZone, false, kHeli);
  const ColliderId item = w.add(kZone, true, kNoBody);
  EXPECT_EQ(w.step(), (Pairs{{heli, item}}));

  w.setBody(item, kHeli);  // picked up: now part of the helicopter
  EXPECT_TRUE(w.step().empty());
  EXPECT_FALSE(w.overlapping(heli, item));

  w.setBody(item, kCage);  // on another body: counts again, so new
  EXPECT_EQ(w.step(), (Pairs{{heli, item}}));

  w.setBody(item, kNoBody);  // still counts: heli has a body
  EXPECT_TRUE(w.step().empty());
  EXPECT_TRUE(w.overlapping(heli, item));

  w.setBody(heli, kNoBody);  // no body left: dropped
  EXPECT_TRUE(w.step().empty());
  EXPECT_FALSE(w.overlapping(heli, item));
}

TEST(PhysicsWorld, NonFiniteShapesTouchNothingUntilFixed) {
  PhysicsWorld w;
  const ColliderId zone = w.add(kZone, true, kNoBody);
  const ColliderId heli = w.add(kInZone, false, kHeli);
  EXPECT_EQ(w.step().size(), 1u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The collider stays registered with its bad shape; only the contact ends, so the finite move
  // below makes a new one.
  w.move(heli, sphere({nan, 0, 0}, 0.5f));
  EXPECT_TRUE(w.step().empty());
  EXPECT_FALSE(w.overlapping(zone, heli));
  w.move(heli, kInZone);
  EXPECT_EQ(w.step(), (Pairs{{zone, heli}}));
  // Trigger flag and body would let this box pair with both others, and plain arithmetic would
  // have it cover everything, so the empty result is due to its shape alone.
  const ColliderId bad =
      w.add(box({0, 0, 0}, Vec3(std::numeric_limits<float>::infinity())), true, kCage);
  EXPECT_TRUE(w.step().empty());
  EXPECT_FALSE(w.overlapping(bad, heli));
}

TEST(PhysicsWorld, AStepWithNoChangesReportsNothing) {
  PhysicsWorld w;
  for (int i = 0; i < 100; ++i)
    w.add(box({static_cast<float>(i) * 1.5f, 0, 0}, Vec3(1)), i % 2 == 0, kNoBody);
  const ColliderId heli = w.add(box({10, 0, 0}, Vec3(3)), true, kHeli);
  EXPECT_FALSE(w.step().empty());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(w.step().empty());
  // The literal 7 relies on a new world giving out ids from 0 in order. That collider is centred
  // at 10.5, within the 7 to 13 that the body covers along x, and is solid, so the pair counts
  // through the body's trigger flag.
  EXPECT_TRUE(w.overlapping(heli, 7));
}

// The world against an O(n^2) reference that keeps the same rules: each
// step, the counting pairs are found by testing every pair; new ones are
// those not counting after the previous step; disabling or removing drops
// a collider's pairs at once.
class Reference {
 public:
  // live separates a removed slot from a disabled collider: the first takes no edits until its id
  // is used again, the second can still be moved and changed.
  struct Entry {
    WorldShape shape;
    bool trigger = false;
    BodyId body = kNoBody;
    bool enabled = true;
    bool live = false;
  };

  void add(ColliderId id, const WorldShape& s, bool trigger, BodyId body) {
    // The world chooses the ids, so the table grows to fit. A reused id overwrites its whole
    // entry; remove() has already dropped the old pairs.
    if (id >= entries_.size()) entries_.resize(id + 1);
    entries_[id] = {s, trigger, body, true, true};
  }
  void remove(ColliderId id) {
    entries_[id].live = false;
    drop(id);
  }
  void setEnabled(ColliderId id, bool on) {
    // Pairs are dropped only on the change from on to off. Switching on needs nothing more, as the
    // next step finds the overlaps.
    if (!on && entries_[id].enabled) drop(id);
    entries_[id].enabled = on;
  }
  // The reference ends when add() grows entries_, so do not use it after an add.
  Entry& at(ColliderId id) { return entries_[id]; }

  Pairs step() {
    std::set<std::pair<ColliderId, ColliderId>> now;
    for (ColliderId a = 0; a < entries_.size(); ++a) {
      // Starting above a meets each pair once with the smaller id first. The set keeps them sorted
      // and fresh inherits that order, which the comparison with the world's list needs.
      for (ColliderId b = a + 1; b < entries_.size(); ++b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        if (!x.live || !y.live || !x.enabled || !y.enabled) continue;
        if (!x.trigger && !y.trigger) continue;
        if (x.body == y.body || (x.body == kNoBody && y.body == kNoBody)) continue;
        if (shapesOverlap(x.shape, y.shape)) now.insert({a, b});
      }
    }
    Pairs fresh;
    for (const auto& p : now) {
      if (!prev_.count(p)) fresh.push_back({p.first, p.second});
    }
    // Replacing the whole set forgets pairs that stopped counting, so they are new if they return.
    prev_ = now;
    return fresh;
  }
  bool overlapping(ColliderId a, ColliderId b) const {
    // Stored pairs have the smaller id first, so the arguments are put in that order. The answer
    // is from the last step less any drops since; a move alone does not change it.
    return prev_.count({std::min(a, b), std::max(a, b)}) > 0;
  }
  // Counts slots, removed ones included, so a random pick can land on a dead id.
  std::size_t size() const { return entries_.size(); }

 private:
  void drop(ColliderId id) {
    // Forgetting a pair makes overlapping() false at once and also lets the next step report it as
    // new.
    std::erase_if(prev_, [id](const auto& p) { return p.first == id || p.second == id; });
  }
  std::vector<Entry> entries_;
  std::set<std::pair<ColliderId, ColliderId>> prev_;
};

class RandomWorld : public testing::TestWithParam<unsigned> {};

TEST_P(RandomWorld, MatchesBruteForce) {
  // The test parameter is the seed, so a failing run can be repeated by its instance.
  std::mt19937 rng(GetParam());
  std::uniform_real_distribution<float> pos(-16.0f, 16.0f);
  std::uniform_real_distribution<float> size(0.2f, 3.0f);
  std::uniform_real_distribution<float> nudge(-0.6f, 0.6f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::uniform_int_distribution<int> bodyPick(-4, 3);  // negative: no body

  auto randomBody = [&]() -> BodyId {
    // Four of the eight values mean no body and the rest name bodies 0 to 3, few enough for
    // colliders to share one.
    const int b = bodyPick(rng);
    return b < 0 ? kNoBody : static_cast<BodyId>(b);
  };
  auto randomShape = [&](Vec3 c) {
    if (unit(rng) < 0.4f) return sphere(c, size(rng));
    return box(c, {size(rng), size(rng), size(rng)},
               glm::normalize(Quat(gauss(rng), gauss(rng), gauss(rng), gauss(rng))));
  };

  PhysicsWorld w;
  Reference ref;
  auto add = [&](const WorldShape& s, bool trigger, BodyId body) {
    // Filing the collider in the model under the id the world returned keeps both sides in
    // agreement when ids are reused.
    const ColliderId id = w.add(s, trigger, body);
    ref.add(id, s, trigger, body);
  };
  add(box({0, -13, 0}, {4000, 1, 4000}), true, kNoBody);  // a ground under everything
  // Enough static colliders that the first step rebuilds their tree.
  for (int i = 0; i < 160; ++i)
    add(randomShape({pos(rng), pos(rng), pos(rng)}), unit(rng) < 0.5f, randomBody());

  std::size_t reportedTotal = 0;
  for (int round = 0; round < 400; ++round) {
    // A draw of 0.6 gives 1 + 2 = 3 edits. Several edits between steps let changes to one collider
    // combine, such as off and on again.
    const int ops = 1 + static_cast<int>(unit(rng) * 4);
    for (int k = 0; k < ops; ++k) {
      std::uniform_int_distribution<ColliderId> pick(0, static_cast<ColliderId>(ref.size() - 1));
      const ColliderId id = pick(rng);
      Reference::Entry& e = ref.at(id);
      // Splits edits of live colliders into about 60% moves, 15% enable switches, 8% trigger
      // flips, 8% body changes and 9% removals. Disabled colliders are edited too.
      const float r = unit(rng);
      if (!e.live) {
        // The world picks the id for the new collider, which need not be the dead one drawn here.
        add(randomShape({pos(rng), pos(rng), pos(rng)}), unit(rng) < 0.5f, randomBody());
      } else if (r < 0.6f) {
        WorldShape s = e.shape;
        // Shifts of at most 0.6 per axis let contacts last over several rounds; one move in ten
        // jumps to a fresh shape instead.
        s.center += Vec3(nudge(rng), nudge(rng), nudge(rng));
        if (unit(rng) < 0.1f) s = randomShape({pos(rng), pos(rng), pos(rng)});
        if (unit(rng) < 0.2f) s.rotation = glm::normalize(s.rotation * test::turn({0, 1, 0}, 20));
        w.move(id, s);
        e.shape = s;
      } else if (r < 0.75f) {
        const bool on = !e.enabled;
        w.setEnabled(id, on);
        ref.setEnabled(id, on);
      } else if (r < 0.83f) {
        w.setTrigger(id, !e.trigger);
        // The entry is edited directly and no pair is dropped, since the model's step() judges
        // every pair afresh.
        e.trigger = !e.trigger;
      } else if (r < 0.91f) {
        const BodyId b = randomBody();
        w.setBody(id, b);
        e.body = b;
      } else {
        w.remove(id);
        ref.remove(id);
      }
    }
    const Pairs expected = ref.step();
    ASSERT_EQ(w.step(), expected) << "round " << round;
    reportedTotal += expected.size();
    for (ColliderId a = 0; a < ref.size(); ++a) {
      for (ColliderId b = a + 1; b < ref.size(); ++b) {
        // This covers removed and disabled ids as well, for which the world has to answer false.
        ASSERT_EQ(w.overlapping(a, b), ref.overlapping(a, b))
            << "round " << round << " pair " << a << "," << b;
      }
    }
  }
  EXPECT_GT(reportedTotal, 100u);  // the run exercised contacts, not empty space
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWorld, testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
}  // namespace ud
