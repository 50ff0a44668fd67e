// Timed sequences: coroutines owned by a component.
#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::GameObject;
using ud::Sequence;

// Checks how coroutines owned by a component start, wait, resume and end. A sequence runs inside
// startSequence up to its first wait and is then resumed in the scheduled-work phase of later
// frames, after the delayed calls. Tests compare the marks, tag and frame number, that the
// sequences leave behind. Stopping, switching the object off or destroying it ends a waiting
// sequence, while a running one goes on to its next wait. The members are public because the
// coroutine lambdas reach them through a SequenceTest pointer.
class SequenceTest : public CoreTest {
 public:
  // Lines "<tag>@<frame>" written by the sequences below.
  std::vector<std::string> marks;
  void mark(const std::string& tag) {
    marks.push_back(tag + "@" + std::to_string(engine().time().frame));
  }

  // The spans are taken by value, so they live in the coroutine's frame and are still valid after
  // the caller's temporary list is gone.
  Sequence waits(std::vector<double> spans) {
    mark("begin");
    for (double s : spans) {
      co_await ud::wait(s);
      mark("waited");
    }
    mark("end");
  }
  // Leaves no "end" mark, unlike waits(), so the last line of a finished run is a "frame".
  Sequence frameWaits(int n) {
    mark("begin");
    for (int i = 0; i < n; ++i) {
      co_await ud::nextFrame();
      mark("frame");
    }
  }
};

TEST_F(SequenceTest, RunsAtOnceUpToItsFirstWait) {
  Probe& p = probe("P");
  p.startSequence(waits({0.1}));
  // No frame has run yet, so the number is 0: the first stretch ran inside startSequence.
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0"}));
  frames(6);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "waited@6", "end@6"}));
}

TEST_F(SequenceTest, SequenceWithoutWaitsEndsInsideTheCall) {
  Probe& p = probe("P");
  p.startSequence(waits({}));
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "end@0"}));
}

TEST_F(SequenceTest, WaitZeroAndNextFrameResumeInTheNextFrame) {
  Probe& p = probe("P");
  frame();
  p.startSequence(waits({0.0, 0.0}));
  p.startSequence(frameWaits(2));
  frames(2);
  // In both frames the next-frame wait resumes ahead of the zero-length time wait, although its
  // sequence was started second.
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@1", "begin@1", "frame@2", "waited@2", "frame@3",
                                             "waited@3", "end@3"}));
}

TEST_F(SequenceTest, AtTimeScaleZeroTimeWaitsHoldButFrameWaitsEnd) {
  Probe& p = probe("P");
  engine().setTimeScale(0.0);
  p.startSequence(waits({0.05}));
  p.startSequence(frameWaits(3));
  frames(50);
  EXPECT_EQ(marks,
            (std::vector<std::string>{"begin@0", "begin@0", "frame@1", "frame@2", "frame@3"}));
  engine().setTimeScale(1.0);
  frames(3);
  // 0.05 s is 3 frames, and they only start counting once time moves again after frame 50.
  EXPECT_EQ(marks.back(), "end@53");
}

TEST_F(SequenceTest, ResumesInTheScheduledWorkPhaseAfterDelayedCalls) {
  Probe& p = probe("P");
  p.invoke("Ping", 0.1);
  p.startSequence([]() -> Sequence {
    co_await ud::wait(0.1);
    journal().add("P.resumed");
  }());
  // Stops one frame short of the sixth, in which the call and the wait both fall due, so the
  // journal then holds that frame alone.
  frames(5);
  journal().clear();
  frame();
  EXPECT_EQ(journal().only({"frame", "Ping", "resumed", "late"}),
            "P.frame P.Ping P.resumed P.late");
}

TEST_F(SequenceTest, SwitchingTheObjectOffEndsItsSequences) {
  Probe& p = probe("P");
  p.startSequence(waits({0.05, 0.05}));
  frames(3);
  p.gameObject().setActive(false);
  // Switching back on at once must not revive the sequence. Its second wait would have ended at
  // frame 6, and no mark may appear there.
  p.gameObject().setActive(true);
  frames(20);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "waited@3"}));
}

// The kid's own switch is never touched; going inactive through a parent ends its sequences just
// the same.
TEST_F(SequenceTest, SwitchingAParentOffEndsTheChildsSequences) {
  Probe& parent = probe("Parent");
  Probe& kid = probe("Kid", &parent.gameObject());
  kid.startSequence(waits({0.05}));
  parent.gameObject().setActive(false);
  parent.gameObject().setActive(true);
  frames(10);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0"}));
}

// Sequences hang on the object being active, not on the component being enabled.
TEST_F(SequenceTest, DisablingOnlyTheComponentKeepsItsSequencesRunning) {
  Probe& p = probe("P");
  p.startSequence(waits({0.05}));
  p.setEnabled(false);
  frames(3);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "waited@3", "end@3"}));
}

// Not even the stretch before the first wait runs, so there is no "begin" mark, only an error line
// naming the component and the object.
TEST_F(SequenceTest, StartingOnAnInactiveObjectRunsNothing) {
  GameObject& o = inactiveObject("Off");
  Probe& p = o.addComponent<Probe>();
  p.startSequence(waits({0.05}));
  frames(5);
  EXPECT_TRUE(marks.empty());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("Probe on Off"), std::string::npos) << errors()[0];
}

TEST_F(SequenceTest, StopAllSequencesEndsWaitingOnes) {
  Probe& p = probe("P");
  p.startSequence(waits({0.05}));
  p.startSequence(frameWaits(5));
  frame();
  p.stopAllSequences();
  frames(10);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "begin@0", "frame@1"}));
}

// A running coroutine cannot be torn down under its own feet. The stop takes hold at the next
// co_await, which then never resumes.
TEST_F(SequenceTest, StoppedFromInsideItFinishesItsStepAndEndsAtItsNextWait) {
  Probe& p = probe("P");
  p.startSequence([](SequenceTest* t, Probe* owner) -> Sequence {
    t->mark("begin");
    co_await ud::nextFrame();
    owner->stopAllSequences();
    t->mark("after stop");  // the rest of this step still runs
    co_await ud::nextFrame();
    t->mark("never");
  }(this, &p));
  frames(5);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "after stop@1"}));
}

// Here the stop comes while startSequence is still on the stack, before the new sequence has
// waited even once. It must cover this one as well as the one already waiting, whose "waited@3" is
// missing from the marks.
TEST_F(SequenceTest, StoppedInsideItsFirstRunEndsAtItsFirstWait) {
  Probe& p = probe("P");
  p.startSequence(waits({0.05}));  // another sequence of the same component
  p.startSequence([](SequenceTest* t, Probe* owner) -> Sequence {
    owner->stopAllSequences();
    t->mark("stopped");
    co_await ud::wait(0.0);
    t->mark("never");
  }(this, &p));
  frames(5);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0", "stopped@0"}));
}

TEST_F(SequenceTest, ASequenceMayStartAnotherAfterStoppingAll) {
  Probe& p = probe("P");
  p.startSequence([](SequenceTest* t, Probe* owner) -> Sequence {
    co_await ud::nextFrame();
    owner->stopAllSequences();
    // Started after the stop, so the stop does not apply to it: it begins at once in frame 1 and
    // finishes in frame 2, while the outer sequence ends at its next wait.
    owner->startSequence(t->waits({0.0}));
    co_await ud::nextFrame();
    t->mark("never");
  }(this, &p));
  frames(4);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@1", "waited@2", "end@2"}));
}

TEST_F(SequenceTest, DestroyingTheComponentEndsItsSequences) {
  Probe& p = probe("P");
  p.startSequence(waits({0.05}));
  // No frame has run since the start, so the sequence is still in its first wait when its owner is
  // marked.
  engine().destroy(p.gameObject());
  frames(10);
  EXPECT_EQ(marks, (std::vector<std::string>{"begin@0"}));
}

TEST_F(SequenceTest, DestroyRequestedInsideASequenceLetsItFinishItsStep) {
  Probe& p = probe("P");
  p.startSequence([](SequenceTest* t, Probe* owner) -> Sequence {
    co_await ud::nextFrame();
    // Destroying only marks the object, so `owner` and the coroutine stay valid for the rest of
    // this step.
    ud::engine().destroy(owner->gameObject());
    t->mark("marked");
    co_await ud::nextFrame();
    t->mark("never");
  }(this, &p));
  frames(4);
  EXPECT_EQ(marks, (std::vector<std::string>{"marked@1"}));
}

// Ties are settled across components by the order of starting: B's second sequence comes after
// A's, not next to B's first.
TEST_F(SequenceTest, SequencesWaitingTheSameSpanResumeInStartOrder) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  auto tagged = [](SequenceTest* t, std::string tag) -> Sequence {
    co_await ud::wait(0.1);
    t->mark(tag);
  };
  b.startSequence(tagged(this, "b"));
  a.startSequence(tagged(this, "a"));
  b.startSequence(tagged(this, "b2"));
  frames(6);
  EXPECT_EQ(marks, (std::vector<std::string>{"b@6", "a@6", "b2@6"}));
}

TEST_F(SequenceTest, SequencesDueInOneFrameResumeEarliestDueFirst) {
  Probe& p = probe("P");
  auto tagged = [](SequenceTest* t, std::string tag, double span) -> Sequence {
    // A negative span stands for a next-frame wait, so one lambda serves all three sequences.
    if (span < 0.0)
      co_await ud::nextFrame();
    else
      co_await ud::wait(span);
    t->mark(tag);
  };
  p.startSequence(tagged(this, "late", 0.15));
  p.startSequence(tagged(this, "early", 0.1));
  p.startSequence(tagged(this, "frame", -1.0));
  // After 0.2 s the waits of 0.1 and 0.15 s are both over. They were started in the opposite
  // order, so the marks show that due time decides; the next-frame wait comes before either.
  frame(0.2);  // one long frame: all three are due
  EXPECT_EQ(marks, (std::vector<std::string>{"frame@1", "early@1", "late@1"}));
}

TEST_F(SequenceTest, WaitsEndedBySwitchingOffDoNotPileUp) {
  Probe& p = probe("P");
  // A panel shown and hidden again and again while its sequence waits long.
  for (int i = 0; i < 5000; ++i) {
    // Ends the sequence started in the previous round, so just one wait is live after the loop.
    p.gameObject().setActive(false);
    p.gameObject().setActive(true);
    p.startSequence(waits({100.0}));
  }
  EXPECT_EQ(engine().scheduler().waiting(), 1u);
  // Ended waits may stay in the heap for a while, but must not build up with the number of rounds.
  EXPECT_LT(engine().scheduler().waitHeapSize(), 200u);
  engine().destroy(p.gameObject());
  frame();
  EXPECT_EQ(engine().scheduler().waiting(), 0u);
}

}  // namespace
}  // namespace coretest
