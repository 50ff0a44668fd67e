// Screen transitions: each look's timeline, and calls that overlap.
#include "ui/Fader.h"

#include "../missions/ComponentTestUtil.h"
#include "platform/widgets/Image.h"

namespace comptest {
namespace {

// These tests run a Fader through its three looks and check when the screen is covered, held and
// clear again. The three numbers passed to Fade() are the seconds to cover, to wait and to
// uncover, so 1, 1, 1 is covered at 1 s, held to 2 s and clear at 3 s. The uncover time is shared
// between calls, which matters when they overlap.
class FaderTest : public ComponentTest {
 protected:
  // The parts begin in their uncovered state: alpha and fill at zero, the gates 1040 units to
  // either side, all hidden. The frame comes last so that the fader starts with its references in
  // place.
  FaderTest() {
    ud::GameObject& overlay = object("Overlay");
    fader = &overlay.addComponent<Fader>();
    ud::GameObject& fade = hiddenObject("FadeImg", &overlay);
    fader->FadeImg = &fade.addComponent<ud::Image>();
    fader->FadeImg->setAlpha(0.0f);
    ud::GameObject& radial = hiddenObject("RadialImg", &overlay);
    fader->RadialImg = &radial.addComponent<ud::Image>();
    fader->RadialImg->setFillAmount(0.0f);
    left = &hiddenObject("LeftGate", &overlay);
    left->setLocalPosition({-1040.0f, 0.0f, 0.0f});
    right = &hiddenObject("RightGate", &overlay);
    right->setLocalPosition({1040.0f, 0.0f, 0.0f});
    fader->LeftGate = left;
    fader->RightGate = right;
    frame();
  }
  // The object's active flag is checked apart from its alpha, because the end of a fade must both
  // clear the image and hide it.
  bool fadeShown() const { return fader->FadeImg->gameObject().activeSelf(); }
  float alpha() const { return fader->FadeImg->alpha(); }

  Fader* fader = nullptr;
  ud::GameObject* left = nullptr;
  ud::GameObject* right = nullptr;
};

TEST_F(FaderTest, RegistersAsTheSingleInstance) {
  EXPECT_EQ(Fader::Instance.get(), fader);
}

TEST_F(FaderTest, FadeIsCoveredAtOneSecondAndClearAtThree) {
  double t0 = now();
  Fader::Instance->Fade(1, 1, 1, Fader::fadeInOut);
  EXPECT_TRUE(fadeShown());
  runUntil(t0 + 1.0 - kFrame);
  EXPECT_LT(alpha(), 1.0f);
  frame();
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
  runUntil(t0 + 2.0);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);  // held until the uncovering begins
  frame();
  EXPECT_LT(alpha(), 1.0f);
  runUntil(t0 + 3.0 - kFrame);
  EXPECT_TRUE(fadeShown());
  EXPECT_GT(alpha(), 0.0f);
  frame();
  EXPECT_FALSE(fadeShown());
  EXPECT_FLOAT_EQ(alpha(), 0.0f);
  EXPECT_EQ(errorText(), "");
}

TEST_F(FaderTest, AnEarlierCallUncoversAtTheNewerCallsPace) {
  double t0 = now();
  fader->Fade(1, 1, 1, Fader::fadeInOut);
  runUntil(t0 + 0.5);
  // Uncovering uses the newest stored time. The first call is covered at 1 s, waits to 2 s, then
  // takes 3 s instead of 1 and ends at 5 s. The second would end by itself at 0.5 + 1 + 1 + 3 =
  // 5.5 s, but the image is already hidden by then.
  fader->Fade(1, 1, 3, Fader::fadeInOut);
  EXPECT_FLOAT_EQ(fader->fadeOutSeconds(), 3.0f);
  // Alone, the first call would be clear at 3 s; it uncovers over 3 s from 2 s.
  runUntil(t0 + 3.0);
  EXPECT_TRUE(fadeShown());
  runUntil(t0 + 5.0 - kFrame);
  EXPECT_TRUE(fadeShown());
  frame();
  EXPECT_FALSE(fadeShown());  // the first call's last step hides the image
}

TEST_F(FaderTest, GatesMeetInTheMiddleAndGoBackHidden) {
  double t0 = now();
  fader->Fade(1, 1, 1, Fader::gates);
  EXPECT_TRUE(left->activeSelf());
  EXPECT_TRUE(right->activeSelf());
  runUntil(t0 + 1.0);
  EXPECT_FLOAT_EQ(left->localPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(right->localPosition().x, 0.0f);
  runUntil(t0 + 2.0);
  EXPECT_FLOAT_EQ(left->localPosition().x, 0.0f);  // held for waitTime
  runUntil(t0 + 3.0 - kFrame);
  EXPECT_TRUE(left->activeSelf());
  frame();
  EXPECT_FALSE(left->activeSelf());
  EXPECT_FALSE(right->activeSelf());
  // Besides being hidden, the gates must be back at their starting offsets, ready for the next
  // transition.
  EXPECT_FLOAT_EQ(left->localPosition().x, -1040.0f);
  EXPECT_FLOAT_EQ(right->localPosition().x, 1040.0f);
}

TEST_F(FaderTest, RadialFillsAndEmpties) {
  double t0 = now();
  fader->Fade(1, 1, 1, Fader::radial);
  ud::Image& img = *fader->RadialImg;
  EXPECT_TRUE(img.gameObject().activeSelf());
  runUntil(t0 + 1.0);
  EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
  runUntil(t0 + 3.0);
  EXPECT_FALSE(img.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
}

TEST_F(FaderTest, AnUnknownLookOnlyStoresTheUncoverTime) {
  // The value 7 matches none of the looks used above. The 200 frames last about 3.3 s, less than
  // the 4.5 s these times add up to, so a cover started by mistake would still be showing.
  fader->Fade(1, 1, 2.5f, static_cast<Fader::transition>(7));
  EXPECT_FLOAT_EQ(fader->fadeOutSeconds(), 2.5f);
  frames(200);
  EXPECT_FALSE(fadeShown());
  EXPECT_FALSE(left->activeSelf());
  EXPECT_FALSE(fader->RadialImg->gameObject().activeSelf());
}

TEST_F(FaderTest, ATimeScaleOfZeroHoldsTheCover) {
  double t0 = now();
  fader->Fade(1, 1, 1, Fader::fadeInOut);
  // Time stops halfway through the hold, which runs from 1 s to 2 s.
  runUntil(t0 + 1.5);
  engine().setTimeScale(0.0);
  frames(600);
  EXPECT_TRUE(fadeShown());
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
  engine().setTimeScale(1.0);
  // now() stood still during the 600 frames, so 1.5 s of the transition remain: half a second of
  // waiting and one of uncovering.
  runUntil(t0 + 3.0);
  EXPECT_FALSE(fadeShown());
}

}  // namespace
}  // namespace comptest
