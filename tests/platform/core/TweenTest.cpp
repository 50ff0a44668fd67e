// Tweens: eased moves of one value of one target over scaled time.
#include "CoreTestUtil.h"

namespace coretest {
namespace {

using ud::GameObject;
using ud::Vec3;

class TweenTest : public CoreTest {};

// A component with a float value, as an image's alpha.
class Fade : public ud::Component {
  UD_COMPONENT(Fade)
  float alpha = 1.0f;
  // Counts calls of set, so a test can tell a finished tween from one that goes on writing the
  // same value.
  int writes = 0;
  // The accessors take the base class and cast without a check, so they may only be handed to a
  // tween together with a Fade.
  static float get(ud::Component& c) { return static_cast<Fade&>(c).alpha; }
  static void set(ud::Component& c, float v) {
    auto& f = static_cast<Fade&>(c);
    f.alpha = v;
    ++f.writes;
  }
};

// The expected curve, for t from 0 to 1: fast at first, slow at the end. easeOut(0.5) = 1 - 0.5 *
// 0.5 = 0.75, and easeOut(1) = 1.
float easeOut(double t) {
  return static_cast<float>(1.0 - (1.0 - t) * (1.0 - t));
}

// In frame 5, e is 0.75 and the object is at (9.5, 0, -3). Values on the way are compared with
// near, but the last one must equal the target exactly. It must also be written before the
// callback runs, which atCompletion records.
TEST_F(TweenTest, MovesWithQuadraticEaseOutThenSetsTheEndExactlyAndCompletesOnce) {
  GameObject& o = engine().createObject("O");
  o.setPosition(Vec3(2, 0, 0));
  int completions = 0;
  Vec3 atCompletion(0.0f);
  engine().tweens().move(o, Vec3(12, 0, -4), 1.0, [&] {
    ++completions;
    atCompletion = o.position();
  });
  for (int k = 1; k <= 9; ++k) {
    frame(0.1);
    float e = easeOut(k * 0.1);
    EXPECT_TRUE(near(o.position(), Vec3(2 + 10 * e, 0, -4 * e))) << "frame " << k;
    EXPECT_EQ(completions, 0);
  }
  frame(0.1);
  EXPECT_EQ(o.position(), Vec3(12, 0, -4));  // exactly
  EXPECT_EQ(atCompletion, Vec3(12, 0, -4));
  frames(5, 0.1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(engine().tweens().size(), 0u);
}

// The hook runs before the tween phase of the same frame, so a tween made there could already
// advance. It has to wait: one frame later t = 0.1 / 0.5 = 0.2, e = 0.36 and y = 3.6.
TEST_F(TweenTest, MadeInAFrameFirstAdvancesInTheNextFrame) {
  Probe& p = probe("P");
  GameObject& o = p.gameObject();
  frame(0.1);
  p.hooks["frame"] = [&] {
    p.hooks.erase("frame");
    engine().tweens().moveLocal(o, Vec3(0, 10, 0), 0.5);
  };
  frame(0.1);  // made at 0.2; the tween phase of this frame leaves it alone
  EXPECT_EQ(o.localPosition(), Vec3(0, 0, 0));
  frame(0.1);  // 0.1 of 0.5 s
  EXPECT_TRUE(near(o.localPosition(), Vec3(0, 10 * easeOut(0.2), 0)));
}

// Progress as elapsed time over duration would be 0 / 0 here. The call itself changes nothing yet;
// the end value and the completion come with the next phase, even while time stands still.
TEST_F(TweenTest, DurationZeroEndsAtTheNextTweenPhase) {
  GameObject& o = engine().createObject("O");
  int done = 0;
  engine().tweens().scale(o, Vec3(3, 3, 3), 0.0, [&] { ++done; });
  EXPECT_EQ(o.localScale(), Vec3(1, 1, 1));
  engine().setTimeScale(0.0);  // no time needs to pass
  frame();
  EXPECT_EQ(o.localScale(), Vec3(3, 3, 3));
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, TimeScaleZeroHoldsATween) {
  GameObject& o = engine().createObject("O");
  engine().tweens().move(o, Vec3(10, 0, 0), 0.5);
  engine().setTimeScale(0.0);
  frames(20);
  EXPECT_EQ(o.position(), Vec3(0, 0, 0));
  engine().setTimeScale(1.0);
  // 30 frames at 60 per second are exactly the 0.5 s of the tween.
  frames(30);
  EXPECT_EQ(o.position(), Vec3(10, 0, 0));
}

// The target goes after 0.05 of 0.5 s. Its tween must vanish without a callback or an error line,
// while the other one reaches its end.
TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
  GameObject& o = engine().createObject("O");
  GameObject& other = engine().createObject("Other");
  bool completed = false;
  engine().tweens().move(o, Vec3(10, 0, 0), 0.5, [&] { completed = true; });
  engine().tweens().move(other, Vec3(10, 0, 0), 0.1);
  frames(3);
  engine().destroy(o);
  frames(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine().tweens().size(), 0u);
  EXPECT_EQ(other.position(), Vec3(10, 0, 0));
  EXPECT_TRUE(errors().empty()) << errorText();
}

// Each tween keeps the start value it found, here 0. After 0.1 s the first gives 3.6 and the
// second -6.4, which stays because it is written later. At 0.4 s only the first is left, and the
// position jumps from -10 to 9.6.
TEST_F(TweenTest, TwoTweensOnOneValueBothRunAndTheLaterWriteWins) {
  GameObject& o = engine().createObject("O");
  int doneA = 0, doneB = 0;
  engine().tweens().move(o, Vec3(10, 0, 0), 0.5, [&] { ++doneA; });
  engine().tweens().move(o, Vec3(-10, 0, 0), 0.25, [&] { ++doneB; });
  frame(0.1);
  EXPECT_TRUE(near(o.position(), Vec3(-10 * easeOut(0.4), 0, 0)));
  frames(2, 0.1);  // the later one ends at 0.25 (frame 3), still writing after the first
  EXPECT_EQ(doneB, 1);
  EXPECT_EQ(o.position(), Vec3(-10, 0, 0));
  frame(0.1);  // the first one writes alone now
  EXPECT_TRUE(near(o.position(), Vec3(10 * easeOut(0.8), 0, 0)));
  frame(0.1);
  EXPECT_EQ(o.position(), Vec3(10, 0, 0));
  EXPECT_EQ(doneA, 1);
}

TEST_F(TweenTest, LocalRotationTakesTheShorterArc) {
  GameObject& o = engine().createObject("O");
  o.setLocalEulerAngles(Vec3(0, 350, 0));
  engine().tweens().rotateLocal(o, Vec3(0, 10, 0), 1.0);
  frames(5, 0.1);  // e(0.5) = 0.75 of the 20 degrees through north
  // 350 + 0.75 * 20 = 365, which is 5. The long way round would go down through 180 instead.
  EXPECT_NEAR(o.localEulerAngles().y, 5.0f, 1e-3f);
  frames(5, 0.1);
  EXPECT_TRUE(sameRotation(o.localRotation(), ud::fromEuler(Vec3(0, 10, 0))));
}

// The parent's quarter turn about y maps local (0, 0, 4) to world (4, 0, 0), and its own tween
// adds 1 in y.
TEST_F(TweenTest, LocalPositionMovesInTheParentsSpace) {
  GameObject& parent = engine().createObject("P");
  parent.setEulerAngles(Vec3(0, 90, 0));
  GameObject& kid = engine().createObject("K", &parent);
  engine().tweens().moveLocal(kid, Vec3(0, 0, 4), 0.2);
  engine().tweens().move(parent, Vec3(0, 1, 0), 0.2);
  frames(12);
  EXPECT_EQ(kid.localPosition(), Vec3(0, 0, 4));
  EXPECT_TRUE(near(kid.position(), Vec3(4, 1, 0)));
}

TEST_F(TweenTest, FloatTweenReachesItsValueThroughTheAccessors) {
  GameObject& o = engine().createObject("O");
  Fade& f = o.addComponent<Fade>();
  engine().tweens().animateFloat(f, &Fade::get, &Fade::set, 0.0f, 0.5);
  frames(15);
  // 15 frames are half of 0.5 s, so alpha is 1 - 0.75 = 0.25. The start value 1 was read through
  // get.
  EXPECT_NEAR(f.alpha, 1.0f - easeOut(0.5), 1e-5f);
  frames(15);
  EXPECT_EQ(f.alpha, 0.0f);
  int writes = f.writes;
  frames(3);
  EXPECT_EQ(f.writes, writes);
}

TEST_F(TweenTest, FloatTweenOfADestroyedComponentEndsSilently) {
  GameObject& o = engine().createObject("O");
  Fade& f = o.addComponent<Fade>();
  bool completed = false;
  engine().tweens().animateFloat(f, &Fade::get, &Fade::set, 0.0f, 0.5, [&] { completed = true; });
  // Destroyed before the tween has advanced at all; a later call of set would write to a component
  // that is gone.
  engine().destroy(o);
  frames(40);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine().tweens().size(), 0u);
}

// The callback adds a tween while the tween phase is running. 0.1 s are 6 frames, so the first
// ends in frame 6 and the second runs from frame 7 to 12.
TEST_F(TweenTest, CompletionMayStartTheNextTween) {
  GameObject& o = engine().createObject("O");
  std::int64_t secondMade = 0;
  engine().tweens().move(o, Vec3(1, 0, 0), 0.1, [&] {
    secondMade = engine().time().frame;
    engine().tweens().move(o, Vec3(1, 5, 0), 0.1);
  });
  frames(6);
  EXPECT_EQ(secondMade, 6);
  EXPECT_EQ(o.position(), Vec3(1, 0, 0));  // the second one first advances in frame 7
  frame();
  EXPECT_GT(o.position().y, 0.0f);
  frames(5);
  EXPECT_EQ(o.position(), Vec3(1, 5, 0));
}

// Using the empty reference fails inside a's callback. That failure must stay with this one tween,
// as b completes in the same frame.
TEST_F(TweenTest, FailingCompletionWritesOneLineAndTheOthersGoOn) {
  GameObject& a = engine().createObject("A");
  GameObject& b = engine().createObject("B");
  ud::ObjectRef gone;
  bool second = false;
  engine().tweens().move(a, Vec3(1, 0, 0), 0.1, [&] { gone->setName("x"); });
  engine().tweens().move(b, Vec3(1, 0, 0), 0.1, [&] { second = true; });
  frames(6);
  EXPECT_TRUE(second);
  EXPECT_EQ(errors().size(), 1u) << errorText();
}

}  // namespace
}  // namespace coretest
