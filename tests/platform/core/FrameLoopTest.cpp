// The order of one frame and the clock: scaled time, the fixed physics step.
#include <cmath>

#include "CoreTestUtil.h"
#include "platform/threads/Threads.h"

namespace coretest {
namespace {

using ud::GameObject;

class FrameLoopTest : public CoreTest {};

// Writes the engine's own phases into the journal.
class PhaseRecorder : public ud::EngineSystem {
 public:
  void input(ud::Engine&) override { journal().add("sys.input"); }
  void afterFrameStep(ud::Engine&) override { journal().add("sys.anim"); }
  void endOfFrame(ud::Engine&) override { journal().add("sys.end"); }
};

// The line is taken by value because the coroutine outlives the call that started it and needs its
// own copy.
ud::Sequence recordAfterWait(double seconds, std::string line) {
  co_await ud::wait(seconds);
  journal().add(line);
}

// Two frames are compared with the full journal. The first shows the bare phases. The second adds
// a physics step and the work left over from the first: the call, then the sequence, then the
// tween, all between the systems' afterFrameStep and the late step.
TEST_F(FrameLoopTest, OneFrameRunsItsPhasesInOrder) {
  PhaseRecorder sys;
  engine().addSystem(&sys);
  Probe& p = probe("P");
  // Runs once, in the first frame. All three pieces of work have a time of 0, but because they are
  // made in the late step they wait for the next frame.
  p.hooks["late"] = [&] {
    p.hooks.erase("late");
    p.invoke("Ping", 0.0);
    p.startSequence(recordAfterWait(0.0, "P.seq"));
    engine().tweens().move(p.gameObject(), ud::Vec3(1, 0, 0), 0.0,
                           [] { journal().add("P.tween"); });
  };
  frame();  // frame 1: no physics step yet at 60 frames a second
  EXPECT_EQ(journal().all(),
            "P.created P.enable P.start sys.input P.frame sys.anim P.late sys.end");
  // Q's created and enable steps run here, outside a frame, and are cleared away. Its start step
  // waits for the next frame and comes before the input phase.
  probe("Q");
  journal().clear();
  frame();  // frame 2: the first physics step
  EXPECT_EQ(journal().all(),
            "Q.start sys.input P.physics Q.physics P.frame Q.frame sys.anim "
            "P.Ping P.seq P.tween P.late Q.late sys.end");
  // The system is a local of this test, while the engine belongs to the fixture and lives on, so
  // the engine must let go of it first.
  engine().removeSystem(&sys);
}

struct ClockCase {
  double dt;
  double scale;
  int frames;
  int physicsSteps;
  // Expected game time: frames times scale times dt, with dt counted as at most 1/3 s.
  double gameTime;
};

class PhysicsClock : public FrameLoopTest, public ::testing::WithParamInterface<ClockCase> {};

// The hooks only set flags, which are checked once after the loop, so a wrong clock gives one
// failure and not one per step.
TEST_P(PhysicsClock, StepsEveryFixedStepOfScaledTime) {
  const ClockCase& tc = GetParam();
  Probe& p = probe("P");
  int steps = 0;
  double lastStepTime = 0.0;
  double frameTime = 0.0;
  bool ahead = false, wrongDelta = false, notInStep = false, wrongSpacing = false;
  // The frame step must read the frame's own game time, not that of the last physics step before
  // it.
  p.hooks["frame"] = [&] { frameTime = ud::time().gameTime; };
  p.hooks["physics"] = [&] {
    const ud::Time& t = ud::time();
    ++steps;
    // Inside a physics step delta is the fixed step itself, whatever the frame length or time
    // scale, so an exact comparison holds.
    if (t.delta != 0.02) wrongDelta = true;
    if (!t.inPhysicsStep) notInStep = true;
    // The n-th step reads a game time of n times 0.02, even when several steps run in one frame.
    if (std::abs(t.gameTime - steps * 0.02) > 1e-9) wrongSpacing = true;
    (void)lastStepTime;
    lastStepTime = t.gameTime;
  };
  engine().setTimeScale(tc.scale);
  for (int i = 0; i < tc.frames; ++i) {
    double before = engine().time().gameTime;
    frame(tc.dt);
    // No physics step reads a time later than its frame's game time.
    if (lastStepTime > engine().time().gameTime) ahead = true;
    EXPECT_NEAR(engine().time().gameTime - before, std::min(tc.dt, 1.0 / 3.0) * tc.scale, 1e-12);
  }
  EXPECT_EQ(steps, tc.physicsSteps);
  EXPECT_NEAR(engine().time().gameTime, tc.gameTime, 1e-9);
  EXPECT_NEAR(frameTime, tc.gameTime, 1e-9);
  EXPECT_FALSE(ahead);
  EXPECT_FALSE(wrongDelta);
  EXPECT_FALSE(notInStep);
  EXPECT_FALSE(wrongSpacing);
  EXPECT_FALSE(engine().time().inPhysicsStep);
  // The unscaled clock is neither capped nor scaled. Three frames of 1 s give 3 s here, though at
  // scale 1 game time moves by only 1 s.
  EXPECT_NEAR(engine().time().unscaledTime, tc.dt * tc.frames, 1e-9);
  EXPECT_EQ(engine().time().unscaledDelta, tc.dt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsClock,
    ::testing::Values(ClockCase{1.0 / 60, 1.0, 60, 50, 1.0}, ClockCase{0.02, 1.0, 50, 50, 1.0},
                      ClockCase{1.0 / 30, 1.0, 30, 50, 1.0},
                      ClockCase{1.0 / 144, 1.0, 144, 50, 1.0},
                      ClockCase{1.0 / 60, 0.5, 60, 25, 0.5}, ClockCase{1.0 / 60, 2.0, 30, 50, 1.0},
                      ClockCase{1.0 / 60, 0.0, 60, 0, 0.0},
                      // a long frame counts as 1/3 s, times the scale
                      ClockCase{1.0, 1.0, 3, 50, 1.0}, ClockCase{1.0, 2.0, 3, 100, 2.0},
                      ClockCase{0.25, 1.0, 4, 50, 1.0}));

// A step runs once game time has reached its multiple of 0.02. Frame 1 ends at 0.0167 s, too
// early. Frame 6 ends at 6/60 s and must count as having reached 0.1 in spite of rounding. Frame 7
// at 0.1167 s is short of 0.12.
TEST_F(FrameLoopTest, PhysicsStepsOnlyAfterAFullStepOfGameTime) {
  Probe& p = probe("P");
  std::vector<int> stepsPerFrame;
  int steps = 0;
  p.hooks["physics"] = [&] { ++steps; };
  for (int i = 0; i < 7; ++i) {
    steps = 0;
    frame();
    stepsPerFrame.push_back(steps);
  }
  // Game times 1/60 .. 7/60 against steps at 0.02, 0.04, ... 0.1.
  EXPECT_EQ(stepsPerFrame, (std::vector<int>{0, 1, 1, 1, 1, 1, 0}));
}

// A negative scale is stored as 0. The frame counter goes on while game time stands still, and the
// first frame after that adds just its own length, with nothing to catch up.
TEST_F(FrameLoopTest, TimeScaleIsNeverNegativeAndZeroStopsGameTime) {
  engine().setTimeScale(-1.0);
  EXPECT_EQ(engine().time().scale, 0.0);
  frames(10);
  EXPECT_EQ(engine().time().gameTime, 0.0);
  EXPECT_EQ(engine().time().delta, 0.0);
  EXPECT_EQ(engine().time().frame, 10);
  engine().setTimeScale(1.0);
  frame();
  EXPECT_NEAR(engine().time().gameTime, kFrame60, 1e-12);
}

// Counted from the step's time, the call is due at 0.02 + 0.11 = 0.13 s, and frame 8 ends at
// 0.1333 s. Counted from the frame's time it would be due at 0.1433 s, one frame later.
TEST_F(FrameLoopTest, DelayMadeInAPhysicsStepCountsFromTheStepsTime) {
  Probe& p = probe("P");
  std::int64_t ranAt = 0;
  p.hooks["physics"] = [&] {
    p.hooks.erase("physics");
    EXPECT_NEAR(ud::time().gameTime, 0.02, 1e-12);  // in frame 2, at 1/30 s
    p.invoke("Ping", 0.11);                         // due at 0.13: frame 8, not 9
  };
  p.hooks["Ping"] = [&] { ranAt = engine().time().frame; };
  frames(10);
  EXPECT_EQ(ranAt, 8);
}

TEST_F(FrameLoopTest, InputIsAppliedAtTheInputPhase) {
  Probe& p = probe("P");
  bool sawKey = false;
  p.hooks["frame"] = [&] { sawKey = engine().input().keyDown("space"); };
  // Keys and touches are left as pending and become visible only when the input phase takes them
  // over, which comes before the frame step that looks at them.
  engine().input().pendingKeys.insert(ud::KeyCode{"space"});
  engine().input().pendingTouchCount = 2;
  frame();
  EXPECT_TRUE(sawKey);
  EXPECT_EQ(engine().input().touchCount, 2);
  frame();
  EXPECT_FALSE(sawKey);  // a key goes down in one frame only
}

// Out-of-range levels go to the nearest end of the list: 7 becomes the last index and -3 becomes
// 0.
TEST_F(FrameLoopTest, QualityLevelIsClampedToTheList) {
  engine().setQualityLevel(7);
  EXPECT_EQ(engine().app().qualityLevel, ud::AppState::kQualityLevels - 1);
  engine().setQualityLevel(-3);
  EXPECT_EQ(engine().app().qualityLevel, 0);
}

// This test makes its own engine because the queue has to be given in the options. The journal is
// shared with the other tests, so it is cleared before and after.
TEST(FrameLoopQueue, PostedActionsRunInOrderBeforeTheStartPhase) {
  journal().clear();
  // Declared before the engine, which keeps a pointer to it, so that it is destroyed after the
  // engine.
  ud::MainThreadQueue queue;
  ud::Engine::Options options;
  options.mainQueue = &queue;
  ud::Engine engine(options);
  engine.beginBuild();
  GameObject& o = engine.createObject("Ad");
  o.addComponent<Probe>();
  // Switched off before activation, so the created step holds back until a posted action switches
  // the object on.
  o.setActive(false);
  engine.endBuild();
  engine.activate(o);
  queue.post([] { journal().add("q.first"); });
  // The created step runs inside this action, so it lands in the journal between the first and the
  // third. The start phase comes after the queue, so the object also starts and gets its frame
  // step in this same frame.
  queue.post([&] { o.setActive(true); });  // an SDK reward shows a panel
  queue.post([] { journal().add("q.third"); });
  engine.frame(kFrame60);
  EXPECT_EQ(journal().only({"first", "created", "third", "start", "frame"}),
            "q.first Ad.created q.third Ad.start Ad.frame");
  journal().clear();
}

}  // namespace
}  // namespace coretest
