// When components are created, enabled, started and stepped.
#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::GameObject;

// Pins down the order in which components are created, enabled, started and stepped. The tests put
// probes on objects, switch objects or components on and off, run frames, and mostly compare the
// journal, where a probe leaves its object's name and the step. Creating and enabling happen
// inside the call that switches something on, but the start step waits for a phase of a frame, so
// a test has to run a frame before it can expect one. Hooks set on a probe run code inside a step,
// which is how the scene gets changed while the engine is walking it.
class LifecycleTest : public CoreTest {};

TEST_F(LifecycleTest, ComponentOnActiveObjectIsCreatedAndEnabledAtOnce) {
  probe("A");
  EXPECT_EQ(journal().all(), "A.created A.enable");
  frame();
  EXPECT_EQ(journal().only({"start", "frame", "late"}), "A.start A.frame A.late");
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedInsideTheCallThatFirstSwitchesItOn) {
  GameObject& o = inactiveObject("A");
  o.addComponent<Probe>();
  // Frames alone must not create anything: the object stays silent until it is switched on.
  frames(3);
  EXPECT_EQ(journal().all(), "");
  o.setActive(true);
  EXPECT_EQ(journal().all(), "A.created A.enable");
  // The second switch-on adds an enable but no second created step, since a component is created
  // once in its life.
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(journal().all(), "A.created A.enable A.disable A.enable");
  frame();
  EXPECT_EQ(journal().count("A.start"), 1);
  EXPECT_EQ(journal().count("A.created"), 1);
}

// Between beginBuild and endBuild nothing runs, even though the objects count as switched on.
// Activating the root then walks the tree parent first, finishing created and enable on one object
// before going to its child. Hidden was switched off during the build, so it leaves no line at
// all.
TEST_F(LifecycleTest, LoadedTreeRunsEveryCreatedStepBeforeAnyStart) {
  engine().beginBuild();
  GameObject& root = engine().createObject("Root");
  root.addComponent<Probe>();
  GameObject& kid = engine().createObject("Kid", &root);
  kid.addComponent<Probe>();
  GameObject& hidden = engine().createObject("Hidden", &root);
  hidden.addComponent<Probe>();
  hidden.setActive(false);
  engine().endBuild();
  EXPECT_EQ(journal().all(), "");  // inert until activated
  engine().activate(root);
  EXPECT_EQ(journal().all(), "Root.created Root.enable Kid.created Kid.enable");
  frame();
  EXPECT_EQ(journal().only({"start"}), "Root.start Kid.start");
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstFrameStepOnlyWhileActive) {
  GameObject& o = inactiveObject("A");
  o.addComponent<Probe>();
  o.setActive(true);
  o.setActive(false);  // switched off before any frame: no start yet
  frames(2);
  EXPECT_EQ(journal().count("A.start"), 0);
  // From here two frames run, then an off and on, then two more: four frame steps but a single
  // start. Enables come to 3 (lines for the first, second and third switch-on) and disables to 2.
  o.setActive(true);
  frames(2);
  o.setActive(false);
  o.setActive(true);
  frames(2);
  EXPECT_EQ(journal().count("A.start"), 1);
  EXPECT_EQ(journal().count("A.frame"), 4);
  EXPECT_EQ(journal().count("A.enable"), 3);
  EXPECT_EQ(journal().count("A.disable"), 2);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoStepsAndStartsWhenSwitchedOn) {
  Probe& p = probe("A");
  // The probe was enabled on creation but no frame has run, so its start is still owed and must be
  // held back until it is enabled again.
  p.setEnabled(false);
  EXPECT_EQ(journal().all(), "A.created A.enable A.disable");
  frames(3);
  EXPECT_EQ(journal().only({"start", "frame", "physics", "late"}), "");
  journal().clear();
  p.setEnabled(true);
  EXPECT_EQ(journal().all(), "A.enable");
  frame();
  EXPECT_EQ(journal().only({"start", "frame"}), "A.start A.frame");
}

// The created step depends on the object being active, the enable step on the component being
// enabled as well. A disabled component on an active object therefore gets the first without the
// second.
TEST_F(LifecycleTest, ComponentDisabledBeforeActivationIsCreatedButNotEnabled) {
  GameObject& o = inactiveObject("A");
  Probe& p = o.addComponent<Probe>();
  p.setEnabled(false);
  o.setActive(true);
  EXPECT_EQ(journal().all(), "A.created");
  frame();
  EXPECT_EQ(journal().count("A.start"), 0);
}

TEST_F(LifecycleTest, InactiveParentKeepsChildrenOff) {
  GameObject& parent = inactiveObject("P");
  GameObject& kid = engine().createObject("K", &parent);
  kid.addComponent<Probe>();
  EXPECT_FALSE(kid.activeInHierarchy());
  // The kid's own switch stays on throughout; only the state combined with its parents' is off.
  // That is why switching the parent on is enough to create the kid's probe.
  EXPECT_TRUE(kid.activeSelf());
  frame();
  EXPECT_EQ(journal().all(), "");
  parent.setActive(true);
  EXPECT_TRUE(kid.activeInHierarchy());
  EXPECT_EQ(journal().all(), "K.created K.enable");
  parent.setActive(false);
  EXPECT_EQ(journal().count("K.disable"), 1);
  EXPECT_FALSE(kid.activeInHierarchy());
}

// A component switched on in the middle of a frame runs its start step at the
// start of the next phase, before it gets any other step.
struct MidFrameCase {
  const char* phase;     // the step of the switcher that switches B on
  const char* expected;  // B's steps in that frame and the next
};

class MidFrameStart : public LifecycleTest, public ::testing::WithParamInterface<MidFrameCase> {};

TEST_P(MidFrameStart, StartsBeforeAnyOtherStep) {
  const MidFrameCase& tc = GetParam();
  Probe& switcher = probe("S");
  GameObject& b = inactiveObject("B");
  b.addComponent<Probe>();
  // Lets the switcher get through its own start first, so the measured frames hold nothing but
  // regular steps.
  frames(2);
  bool done = false;
  switcher.hooks[tc.phase] = [&] {
    // The hook runs again in the second measured frame; the flag limits the switch to the first.
    if (!done) b.setActive(true);
    done = true;
  };
  // Needed by the "Ping" case, where the switch happens in a delayed call. It is made outside a
  // frame with delay 0, so it runs in the next one. In the other cases no hook is set for Ping and
  // the call changes nothing for B.
  switcher.invoke("Ping", 0.0);
  journal().clear();
  frames(2);  // frames 3 and 4, each with one physics step at 60 frames a second
  std::string bLines;
  for (const std::string& l : journal().lines())
    if (l.rfind("B.", 0) == 0 && l != "B.created" && l != "B.enable")
      bLines += (bLines.empty() ? "" : " ") + l;
  EXPECT_EQ(bLines, tc.expected) << tc.phase;
}

// The expected lines follow from the phase order physics, frame, delayed calls, late. Switched on
// in physics, B starts ahead of the frame phase of that same frame; switched on in frame or in
// Ping, it has only late left; switched on in late, it starts in the next frame, ahead of physics.
INSTANTIATE_TEST_SUITE_P(
    Phases, MidFrameStart,
    ::testing::Values(MidFrameCase{"physics", "B.start B.frame B.late B.physics B.frame B.late"},
                      MidFrameCase{"frame", "B.start B.late B.physics B.frame B.late"},
                      MidFrameCase{"Ping", "B.start B.late B.physics B.frame B.late"},
                      MidFrameCase{"late", "B.start B.physics B.frame B.late"}),
    [](const auto& instance) { return std::string(instance.param.phase); });

// The start pass also picks up components that become active while it runs, so B still gets its
// frame step in this frame.
TEST_F(LifecycleTest, ComponentSwitchedOnByAStartStepStartsInTheSamePhase) {
  Probe& a = probe("A");
  GameObject& b = inactiveObject("B");
  b.addComponent<Probe>();
  a.hooks["start"] = [&] { b.setActive(true); };
  frame();
  EXPECT_EQ(journal().only({"start", "frame"}), "A.start B.start A.frame B.frame");
}

// The objects are created in the order A to E, yet EarlyProbe runs before Probe and Probe before
// LateProbe. Creation order only settles ties within a class: C before E, B before D.
TEST_F(LifecycleTest, PhasesRunByClassOrderThenSceneOrder) {
  engine().createObject("A").addComponent<LateProbe>();
  engine().createObject("B").addComponent<Probe>();
  engine().createObject("C").addComponent<EarlyProbe>();
  GameObject& d = engine().createObject("D");
  d.addComponent<Probe>();
  engine().createObject("E").addComponent<EarlyProbe>();
  frames(2);
  EXPECT_EQ(journal().only({"start"}), "C.start E.start B.start D.start A.start");
  journal().clear();
  frame();
  EXPECT_EQ(journal().only({"physics"}), "C.physics E.physics B.physics D.physics A.physics");
  EXPECT_EQ(journal().only({"frame"}), "C.frame E.frame B.frame D.frame A.frame");
  EXPECT_EQ(journal().only({"late"}), "C.late E.late B.late D.late A.late");
}

TEST_F(LifecycleTest, ComponentAddedDuringCreatedStepIsCreatedToo) {
  GameObject& o = inactiveObject("A");
  Probe& p = o.addComponent<Probe>();
  // The component list grows while the activation is going through it, so the walk has to cope
  // with additions and reach the new entry.
  p.hooks["created"] = [&] { o.addComponent<Inert>(); };
  o.setActive(true);
  EXPECT_EQ(o.components().size(), 2u);
  EXPECT_TRUE(o.components()[1]->isActiveAndEnabled());
}

// After each step the activation has to check again that the object is still on. Here even the
// first probe gets no enable, because its own created step switched the object off.
TEST_F(LifecycleTest, CreatedStepThatSwitchesItsObjectOffStopsTheActivation) {
  GameObject& o = inactiveObject("A");
  Probe& first = o.addComponent<Probe>();
  o.addComponent<EarlyProbe>();
  GameObject& kid = engine().createObject("Kid", &o);
  kid.addComponent<Probe>();
  first.hooks["created"] = [&] { o.setActive(false); };
  o.setActive(true);
  // The second component and the child are neither created nor enabled.
  EXPECT_EQ(journal().all(), "A.created");
  EXPECT_FALSE(o.activeInHierarchy());
  EXPECT_FALSE(kid.activeInHierarchy());
}

TEST_F(LifecycleTest, EnableStepThatSwitchesItsObjectOffCreatesNothingMore) {
  GameObject& o = inactiveObject("A");
  Probe& first = o.addComponent<Probe>();
  o.addComponent<EarlyProbe>();
  GameObject& kid = engine().createObject("Kid", &o);
  kid.addComponent<Probe>();
  // Without this flag the second activation below would switch the object off again.
  bool once = false;
  first.hooks["enable"] = [&] {
    if (!once) o.setActive(false);
    once = true;
  };
  o.setActive(true);
  EXPECT_EQ(journal().all(), "A.created A.enable A.disable");
  EXPECT_FALSE(kid.activeInHierarchy());
  journal().clear();
  o.setActive(true);
  // The first probe already exists and is only enabled; the second one and the kid's are created
  // now. The first probe coming ahead of the EarlyProbe shows that activation follows the order of
  // adding, not the class order used for phases.
  EXPECT_EQ(journal().all(), "A.enable A.created A.enable Kid.created Kid.enable");
}

// B is left out because its component is disabled, C because its object is inactive.
TEST_F(LifecycleTest, ApplicationQuitRunsForActiveComponentsOnly) {
  probe("A");
  Probe& b = probe("B");
  GameObject& c = inactiveObject("C");
  c.addComponent<Probe>();
  b.setEnabled(false);
  frame();
  engine().runApplicationQuit();
  EXPECT_EQ(journal().only({"quit"}), "A.quit");
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

TEST_F(LifecycleTest, LiveListsOfAClassFollowSwitchesInExecutionAndSceneOrder) {
  Probe& a = probe("A");
  engine().createObject("E").addComponent<EarlyProbe>();  // another class
  Probe& b = probe("B");
  GameObject& off = inactiveObject("Off");
  Probe& c = off.addComponent<Probe>();
  EXPECT_EQ(engine().liveOf<Probe>(), (std::vector<Probe*>{&a, &b}));
  off.setActive(true);
  a.setEnabled(false);
  EXPECT_EQ(engine().liveOf<Probe>(), (std::vector<Probe*>{&b, &c}));
  a.setEnabled(true);  // back in its place in scene order
  EXPECT_EQ(engine().liveOf<Probe>(), (std::vector<Probe*>{&a, &b, &c}));
  // Destruction is completed by running a frame, so the list is read after the next one.
  engine().destroy(b.gameObject());
  frame();
  EXPECT_EQ(engine().liveOf<Probe>(), (std::vector<Probe*>{&a, &c}));
  EXPECT_EQ(engine().liveOf<EarlyProbe>().size(), 1u);
}

}  // namespace
}  // namespace coretest
