// Delayed calls, and the rule every wait shares: a span of S seconds made at
// game time T is over at the first frame whose game time is at least
// T + S - 1 microsecond.
#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::GameObject;

// Checks when delayed and repeating calls run, in what order, and what cancels them. Tests
// schedule Ping and Pong on probes, run frames of a chosen length and compare the frame numbers at
// which the calls came. Due calls run in a phase after the frame steps, and delay 0 means the next
// frame. Pending work belongs to a component: it can be cancelled by name or altogether and is
// dropped when the component is destroyed, but goes on while the component is merely switched off.
class SchedulerTest : public CoreTest {
 protected:
  // Frame numbers at which `p` ran its operations, as "Name@frame".
  void recordFrames(Probe& p, std::vector<std::string>& out) {
    // Sets both hooks, replacing earlier ones. The vector is held by reference and must outlive
    // the frames that are run.
    for (const char* op : {"Ping", "Pong"})
      p.hooks[op] = [this, &out, op] {
        out.push_back(std::string(op) + "@" + std::to_string(engine().time().frame));
      };
  }
};

// One span and the frame it has to end on. `ends` counts from the start of the engine, not from
// when the span is made: 3.0 s made after 33 frames ends at 33 + 180 = 213.
struct SpanCase {
  double seconds;
  double dt;
  int madeAfter;      // frames run before the span is made
  std::int64_t ends;  // frame number at which it is over
};

class SpanEnd : public SchedulerTest, public ::testing::WithParamInterface<SpanCase> {};

// A delayed call, a sequence wait and a tween of the same span all end in the
// same frame.
TEST_P(SpanEnd, DelayWaitAndTweenEndOnTheSameFrame) {
  const SpanCase& tc = GetParam();
  Probe& p = probe("P");
  frames(tc.madeAfter, tc.dt);
  std::int64_t called = -1, resumed = -1, tweened = -1;
  p.hooks["Ping"] = [&] { called = engine().time().frame; };
  p.invoke("Ping", tc.seconds);
  // The lambda captures nothing on purpose. It is a temporary that is gone after this statement,
  // while the coroutine goes on; parameters live in the coroutine's own frame, captures would
  // dangle.
  p.startSequence([](double s, std::int64_t& at) -> ud::Sequence {
    co_await ud::wait(s);
    at = ud::engine().time().frame;
  }(tc.seconds, resumed));
  engine().tweens().move(p.gameObject(), ud::Vec3(1, 2, 3), tc.seconds,
                         [&] { tweened = engine().time().frame; });
  // The limit of 400 frames keeps a span that never ends from hanging the test; the longest case
  // needs 180.
  for (int i = 0; i < 400 && (called < 0 || resumed < 0 || tweened < 0); ++i) frame(tc.dt);
  EXPECT_EQ(called, tc.ends);
  EXPECT_EQ(resumed, tc.ends);
  EXPECT_EQ(tweened, tc.ends);
}

// Adding up 1/60 in floating point can land just below the wanted time, and the microsecond of
// slack absorbs that. 0.2 s is 12 frames exactly, 0.21 s is 12.6 and rounds up to 13. In the last
// case a frame of 1 s counts as only 1/3 s, so one second takes 3 frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpanEnd,
    ::testing::Values(SpanCase{0.2, 1.0 / 60, 0, 12},  // not the 13th
                      SpanCase{0.2, 1.0 / 60, 7, 19}, SpanCase{0.1, 1.0 / 60, 0, 6},
                      SpanCase{0.05, 1.0 / 60, 0, 3}, SpanCase{0.21, 1.0 / 60, 0, 13},
                      SpanCase{1.0, 1.0 / 60, 0, 60}, SpanCase{3.0, 1.0 / 60, 33, 213},
                      SpanCase{0.5, 1.0 / 30, 0, 15}, SpanCase{0.3, 0.1, 0, 3},
                      SpanCase{0.0, 1.0 / 60, 0, 1}, SpanCase{0.0, 1.0 / 60, 5, 6},
                      SpanCase{1.0, 1.0, 0, 3}));  // 1/3 s a frame

TEST_F(SchedulerTest, DelayZeroRunsInTheNextFrameNeverInsideTheCaller) {
  Probe& p = probe("P");
  std::vector<std::string> ran;
  recordFrames(p, ran);
  frame();
  p.hooks["frame"] = [&] {
    p.hooks.erase("frame");
    // The phase for delayed calls is still to come in this frame, yet the call must not run in it.
    p.invoke("Ping", 0.0);
    EXPECT_TRUE(ran.empty());
  };
  frame();  // frame 2: scheduled in the frame step
  EXPECT_TRUE(ran.empty());
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"Ping@3"}));
  // A call of delay 0 made by a delayed call waits for the next frame too.
  p.hooks["Ping"] = [&] {
    ran.push_back("Ping@" + std::to_string(engine().time().frame));
    p.invoke("Pong", 0.0);
  };
  p.invoke("Ping", 0.0);
  frames(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"Ping@3", "Ping@4", "Pong@5"}));
}

TEST_F(SchedulerTest, RepeatingCallRunsAfterItsDelayThenEveryInterval) {
  Probe& p = probe("P");
  std::vector<std::string> ran;
  recordFrames(p, ran);
  // 0.1 s is 6 frames and 0.05 s is 3, giving 6, 9, 12 and 15. The run due at 18 is cancelled.
  p.invokeRepeating("Ping", 0.1, 0.05);
  frames(15);
  EXPECT_EQ(ran, (std::vector<std::string>{"Ping@6", "Ping@9", "Ping@12", "Ping@15"}));
  EXPECT_TRUE(p.isInvoking("Ping"));
  p.cancelInvoke("Ping");
  EXPECT_FALSE(p.isInvoking("Ping"));
  frames(10);
  EXPECT_EQ(ran.size(), 4u);
}

// About 16 intervals fit into one frame, but missed runs are not made up for: ten frames give ten
// runs.
TEST_F(SchedulerTest, RepeatingFasterThanTheFrameRunsOncePerFrame) {
  Probe& p = probe("P");
  std::vector<std::string> ran;
  recordFrames(p, ran);
  p.invokeRepeating("Ping", 0.0, 0.001);
  frames(10);
  EXPECT_EQ(ran.size(), 10u);
}

TEST_F(SchedulerTest, RepeatingCallCancelledFromItsOwnRunStops) {
  Probe& p = probe("P");
  int runs = 0;
  p.hooks["Ping"] = [&] {
    // The call is cancelled while it is running, so it must not be put back in the queue
    // afterwards. The empty scheduler at the end confirms that.
    if (++runs == 3) p.cancelInvoke("Ping");
  };
  p.invokeRepeating("Ping", 0.0, 0.02);
  frames(20);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(engine().scheduler().size(), 0u);
}

TEST_F(SchedulerTest, CancelByNameCancelsEveryPendingCallOfThatNameOnThatComponent) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  std::vector<std::string> ranA, ranB;
  recordFrames(a, ranA);
  recordFrames(b, ranB);
  // Two pending Pings on A must both go, while A's Pong and B's Ping show that name and component
  // both have to match.
  a.invoke("Ping", 0.1);
  a.invoke("Ping", 0.2);
  a.invoke("Pong", 0.1);
  b.invoke("Ping", 0.1);
  EXPECT_TRUE(a.isInvoking("Ping"));
  a.cancelInvoke("Ping");
  EXPECT_FALSE(a.isInvoking("Ping"));
  EXPECT_TRUE(a.isInvoking("Pong"));
  frames(20);
  EXPECT_EQ(ranA, (std::vector<std::string>{"Pong@6"}));
  EXPECT_EQ(ranB, (std::vector<std::string>{"Ping@6"}));
}

TEST_F(SchedulerTest, CancelAllCancelsOnlyThatComponentsCalls) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  a.invoke("Ping", 0.1);
  a.invokeRepeating("Pong", 0.0, 0.1);
  b.invoke("Pong", 0.1);
  a.cancelInvoke();
  frames(20);
  EXPECT_TRUE(a.ops.empty());
  EXPECT_EQ(b.ops, (std::vector<std::string>{"Pong"}));
}

// Scheduling a name again adds a call; it does not replace or postpone the pending one.
TEST_F(SchedulerTest, SeveralPendingCallsOfOneNameAllRun) {
  Probe& p = probe("P");
  std::vector<std::string> ran;
  recordFrames(p, ran);
  p.invoke("Ping", 0.1);
  p.invoke("Ping", 0.1);
  p.invoke("Ping", 0.2);
  frames(12);
  EXPECT_EQ(ran, (std::vector<std::string>{"Ping@6", "Ping@6", "Ping@12"}));
}

// The long frame makes 0.1, 0.2 and 0.3 s fall due together. Due time decides first, so A.Ping at
// 0.2 passes A.Pong at 0.3 although scheduled later; the three calls at 0.1 keep the order in
// which they were made.
TEST_F(SchedulerTest, DueCallsRunEarliestFirstTiesInSchedulingOrder) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  b.invoke("Pong", 0.1);
  a.invoke("Ping", 0.1);
  b.invoke("Ping", 0.1);
  a.invoke("Pong", 0.3);  // later due, scheduled before the next one
  a.invoke("Ping", 0.2);
  journal().clear();
  frame(1.0);  // one long frame (1/3 s): all due at once
  EXPECT_EQ(journal().only({"Ping", "Pong"}), "B.Pong A.Ping B.Ping A.Ping A.Pong");
}

TEST_F(SchedulerTest, TimeScaleZeroHoldsDelaysButNotDelayZero) {
  Probe& p = probe("P");
  std::vector<std::string> ran;
  recordFrames(p, ran);
  engine().setTimeScale(0.0);
  p.invoke("Ping", 0.1);
  // Game time stands still, but a span of zero is already over at the present time and only needs
  // another frame.
  p.invoke("Pong", 0.0);
  frames(100);
  EXPECT_EQ(ran, (std::vector<std::string>{"Pong@1"}));
  engine().setTimeScale(1.0);
  // The 100 held frames added no game time, so Ping still needs its full 6 frames and comes at
  // 106.
  frames(6);
  EXPECT_EQ(ran, (std::vector<std::string>{"Pong@1", "Ping@106"}));
}

TEST_F(SchedulerTest, CallsGoOnWhileTheObjectIsInactiveOrTheComponentDisabled) {
  Probe& p = probe("P");
  p.invoke("Ping", 0.05);
  p.invoke("Pong", 0.05);
  // Both calls are pending when the object goes off and run in frame 3 all the same. The later
  // part repeats this with only the component disabled.
  p.gameObject().setActive(false);
  frames(5);
  EXPECT_EQ(p.ops, (std::vector<std::string>{"Ping", "Pong"}));
  p.gameObject().setActive(true);
  p.setEnabled(false);
  p.invoke("Ping", 0.0);
  frame();
  EXPECT_EQ(p.ops.size(), 3u);
}

TEST_F(SchedulerTest, UnknownOperationWritesAnErrorLine) {
  Probe& p = probe("P");
  // The name is checked when the call is made, not when it falls due: the error is there before
  // any frame has run and nothing is queued.
  p.invoke("NoSuchOp", 0.1);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Probe on P"), std::string::npos) << errors()[0];
  EXPECT_NE(errors()[0].find("NoSuchOp"), std::string::npos) << errors()[0];
  EXPECT_EQ(engine().scheduler().size(), 0u);
}

TEST_F(SchedulerTest, CallsOfDestroyedComponentsAreDropped) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  a.invoke("Ping", 0.1);
  b.invoke("Ping", 0.1);
  // A is destroyed in the first frame, well before its call falls due in the sixth.
  b.hooks["frame"] = [&] {
    b.hooks.erase("frame");
    engine().destroy(a.gameObject());
  };
  frames(10);
  EXPECT_EQ(journal().only({"Ping"}), "B.Ping");
  EXPECT_EQ(engine().scheduler().size(), 0u);
}

TEST_F(SchedulerTest, ManyCancelledCallsDoNotPileUp) {
  Probe& p = probe("P");
  // The game cancels and re-schedules a call every frame (a countdown reset).
  for (int i = 0; i < 5000; ++i) {
    p.cancelInvoke("Ping");
    p.invoke("Ping", 100.0);
  }
  EXPECT_EQ(engine().scheduler().size(), 1u);
  // size() counts live calls, while the heap may still hold some cancelled entries. The bound
  // leaves room for a few of those but fails if all 5000 stay.
  EXPECT_LT(engine().scheduler().heapSize(), 200u);
  frame();
  EXPECT_TRUE(p.ops.empty());
}

}  // namespace
}  // namespace coretest
