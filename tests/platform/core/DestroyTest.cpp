// Destroying objects, and handles that read as empty afterwards.
#include "CoreTestUtil.h"

#include <thread>

namespace coretest {
namespace {

using ud::GameObject;
using ud::ObjectRef;
using ud::Ref;

class DestroyTest : public CoreTest {};

// A component that registers itself as its class's single instance.
class Manager : public ud::Component {
  // The instance is filled in the created step. On an active object that step runs inside
  // addComponent, so Instance already points at the component when the call returns.
  UD_COMPONENT(Manager)
  static inline ud::Single<Manager> Instance{"Manager.Instance"};
  void onCreated() override { Instance.set(this); }
  static void describe(ud::ClassBuilder<Manager>& c) { c.single(Instance); }
};

// A destroys its own object from its frame step while W looks at the handle from its late step in
// the same frame. The handle must still read as full there and be empty once frame() returns.
TEST_F(DestroyTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  Probe& a = probe("A");
  GameObject& o = a.gameObject();
  ObjectRef ref = o.ref();
  Ref<Probe> cref(a);
  frame();
  bool refDuringFrame = false;
  a.hooks["frame"] = [&] { engine().destroy(o); };
  Probe& watcher = probe("W");
  // The late step comes after every frame step, so by now A is marked but not yet gone.
  watcher.hooks["late"] = [&] { refDuringFrame = static_cast<bool>(ref); };
  journal().clear();
  frame();
  EXPECT_TRUE(refDuringFrame);  // still there, marked, until the end of the frame
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_EQ(cref.get(), nullptr);
  // Marked in its frame step: no late step, then disabled and destroyed.
  EXPECT_EQ(journal().only({"late", "disable", "destroyed"}), "W.late A.disable A.destroyed");
}

// B, made after A, marks A from B's physics step. A's physics step has already run by then, so it
// stays in the journal, while A's frame and late steps of that frame are missing.
TEST_F(DestroyTest, MarkedObjectGetsNoFurtherSteps) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  // The first frame at 60 frames a second has no physics step. After two frames the clock stands
  // at 2/60 s, and the third frame runs exactly one step, the one at 0.04 s.
  frames(2);
  b.hooks["physics"] = [&] { engine().destroy(a.gameObject()); };
  journal().clear();
  frame();
  EXPECT_EQ(journal().only({"physics", "frame", "late"}), "A.physics B.physics B.frame B.late");
}

// Created and enable run as soon as the component is added, so they are in the journal before the
// mark. The start and frame steps are absent, yet disable and destroyed still come as a pair.
TEST_F(DestroyTest, MarkedBeforeItsFirstFrameNeverStarts) {
  Probe& a = probe("A");
  engine().destroy(a.gameObject());
  EXPECT_TRUE(a.gameObject().markedForDestroy());
  EXPECT_FALSE(a.isActiveAndEnabled());
  frame();
  EXPECT_EQ(journal().all(), "A.created A.enable A.disable A.destroyed");
}

// The tree is P > K > G, with S as a separate root. Destroying K marks G within the call itself,
// and the end of the frame removes both, K's destroyed step before G's. P loses its child, and the
// object count falls by two.
TEST_F(DestroyTest, DestroyingAnObjectDestroysItsChildren) {
  Probe& parent = probe("P");
  Probe& kid = probe("K", &parent.gameObject());
  Probe& grandkid = probe("G", &kid.gameObject());
  GameObject& sibling = engine().createObject("S");
  ObjectRef k = kid.gameObject().ref(), g = grandkid.gameObject().ref();
  std::size_t before = engine().objectCount();
  engine().destroy(kid.gameObject());
  EXPECT_TRUE(grandkid.gameObject().markedForDestroy());
  frame();
  EXPECT_FALSE(k);
  EXPECT_FALSE(g);
  EXPECT_EQ(parent.gameObject().childCount(), 0u);
  EXPECT_EQ(engine().objectCount(), before - 2);
  EXPECT_EQ(journal().only({"destroyed"}), "K.destroyed G.destroyed");
  EXPECT_FALSE(sibling.markedForDestroy());
}

// At 60 frames a second the delay of 0.5 s is reached in the 30th frame that moves game time. The
// 100 frames at scale 0 add nothing to it, so the object outlives them and goes in the next scaled
// frame.
TEST_F(DestroyTest, DestroyWithDelayCountsScaledTime) {
  Probe& a = probe("A");
  ObjectRef ref = a.gameObject().ref();
  engine().destroy(a.gameObject(), 0.5);
  frames(29);  // 29/60 s
  EXPECT_TRUE(ref);
  engine().setTimeScale(0.0);
  frames(100);
  EXPECT_TRUE(ref);
  engine().setTimeScale(1.0);
  frame();  // 30/60 s: marked in the scheduled-work phase, gone at the end of the frame
  EXPECT_FALSE(ref);
}

// The plain destroy removes the object at the end of the first frame, while the delayed one falls
// due only at 0.1 s. Twenty frames, 1/3 s, run well past that, and the late request must neither
// destroy twice nor write an error.
TEST_F(DestroyTest, DelayedDestroyOfAnObjectAlreadyGoneIsHarmless) {
  Probe& a = probe("A");
  engine().destroy(a.gameObject(), 0.1);
  engine().destroy(a.gameObject());
  frames(20);
  EXPECT_EQ(journal().count("A.destroyed"), 1);
  EXPECT_TRUE(errors().empty()) << errorText();
}

TEST_F(DestroyTest, SingleInstanceEmptiesWhenItsComponentIsDestroyed) {
  GameObject& o = engine().createObject("GM");
  Manager& m = o.addComponent<Manager>();
  EXPECT_EQ(Manager::Instance.get(), &m);
  EXPECT_EQ(engine().liveComponent("Manager"), &m);
  engine().destroy(o);
  frame();
  EXPECT_FALSE(Manager::Instance);
  EXPECT_EQ(Manager::Instance.get(), nullptr);
  EXPECT_EQ(engine().liveComponent("Manager"), nullptr);
  // A try block is used instead of EXPECT_THROW because the name carried by the exception is
  // checked too. It is the text handed to the Single's constructor.
  try {
    (void)Manager::Instance->className();
    FAIL() << "an empty single instance must throw";
  } catch (const ud::MissingReference& e) {
    EXPECT_EQ(e.name, "Manager.Instance");
  }
  // The next component of the class fills it again.
  Manager& next = engine().createObject("GM2").addComponent<Manager>();
  EXPECT_EQ(Manager::Instance.get(), &next);
}

// The frame between the two loops lets the ten old objects go before ten new ones are made, so new
// objects can take over old slots. An old handle must stay empty even when its slot holds a live
// object again.
TEST_F(DestroyTest, ReusedSlotsNeverResurrectOldHandles) {
  std::vector<ObjectRef> old;
  std::vector<Ref<Probe>> oldComponents;
  for (int i = 0; i < 10; ++i) {
    Probe& p = probe("Old" + std::to_string(i));
    old.push_back(p.gameObject().ref());
    oldComponents.push_back(Ref<Probe>(p));
    engine().destroy(p.gameObject());
  }
  frame();
  for (int i = 0; i < 10; ++i) probe("New" + std::to_string(i));
  for (const ObjectRef& r : old) EXPECT_FALSE(r);
  for (const Ref<Probe>& r : oldComponents) EXPECT_FALSE(r);
}

// A handle that was never filled throws on access instead of giving a null pointer, both through
// the arrow and through the star. One made from nullptr equals a default-made one.
TEST_F(DestroyTest, EmptyHandlesThrowMissingReference) {
  ObjectRef none;
  Ref<Probe> noProbe;
  EXPECT_THROW((void)none->name(), ud::MissingReference);
  EXPECT_THROW((void)*noProbe, ud::MissingReference);
  EXPECT_EQ(ObjectRef(nullptr), none);
}

// Four kinds of pending work are due between 0.05 s and 0.2 s, and the object is destroyed before
// any of it. Thirty frames cover 0.5 s, so anything left behind would have shown itself by then.
TEST_F(DestroyTest, DestroyingDropsDelayedCallsSequencesAndTweensOfTheObject) {
  Probe& a = probe("A");
  frame();
  a.invoke("Ping", 0.1);
  a.invokeRepeating("Pong", 0.05, 0.05);
  bool resumed = false;
  // The flag comes in as a parameter, not as a capture. The lambda object is a temporary that ends
  // with this statement, while the coroutine keeps its own parameters, and the reference it holds
  // is to a local that lives through the test.
  a.startSequence([](bool& flag) -> ud::Sequence {
    co_await ud::wait(0.05);
    flag = true;
  }(resumed));
  bool completed = false;
  engine().tweens().move(a.gameObject(), ud::Vec3(5, 0, 0), 0.2, [&] { completed = true; });
  engine().destroy(a.gameObject());
  frames(30);
  EXPECT_EQ(journal().count("A.Ping") + journal().count("A.Pong"), 0);
  EXPECT_FALSE(resumed);
  EXPECT_FALSE(completed);
  // Empty queues show that the work was removed, not merely skipped when its time came.
  EXPECT_EQ(engine().scheduler().size(), 0u);
  EXPECT_EQ(engine().tweens().size(), 0u);
  EXPECT_TRUE(errors().empty()) << errorText();
}

// B is marked only while the end of the frame is already destroying A. The engine has to pick up
// such late marks before the frame ends, or B would last into the next frame.
TEST_F(DestroyTest, DestroyedCallbacksMayDestroyMore) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  ObjectRef bref = b.gameObject().ref();
  a.hooks["destroyed"] = [&] { engine().destroy(b.gameObject()); };
  engine().destroy(a.gameObject());
  frame();
  EXPECT_FALSE(bref);  // destroyed in the same end of frame
}

// Objects and handles belong to the engine's thread: another thread posts
// to the main-thread queue instead. The debug and sanitizer trees check it.
TEST_F(DestroyTest, HandlesAreUsedOnTheEngineThreadOnly) {
  if (!ud::kChecksOn) GTEST_SKIP() << "checks are compiled out of this build";
  // The statement under test starts a thread. In this style the child process runs the test
  // program afresh instead of going on from a fork of the current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ObjectRef ref = probe("A").gameObject().ref();
  // The same handle works on this thread, so the death below comes from the thread it is used on
  // and not from an empty handle.
  EXPECT_TRUE(ref);
  EXPECT_DEATH(std::thread([&] { static_cast<void>(ref.get()); }).join(),
               "check failed: a handle used off the engine's thread");
}

}  // namespace
}  // namespace coretest
