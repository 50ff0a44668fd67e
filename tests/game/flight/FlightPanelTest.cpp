// The flight control panel: sliding in and out, and resetting the sliders.
#include "../core/GameFixture.h"

namespace gametest {
namespace {

class FlightPanelTest : public LevelTest {};

// The panel comes down from above, so halfway through its y is still positive; at one second it
// must sit exactly at zero.
TEST_F(FlightPanelTest, ShowSlidesInOverOneSecond) {
  go();
  ui->ShowHeliControls();
  EXPECT_EQ(logged("Show Heli"), 1);
  seconds(0.5);
  EXPECT_GT(controls->localPosition().y, 0.0f);
  seconds(0.5);
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f));
}

// The hide comes one step into the slide-in and has to win: had the show kept running, the panel
// would end at 0 instead of 1126.
TEST_F(FlightPanelTest, HideRightAfterShowEndsHidden) {
  go();
  ui->ShowHeliControls();
  step();
  ui->HideHeliControls();
  seconds(1.0);
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f, 1126.0f, 0.0f));
}

// The hidden place is a fixed position. A hide that moved the panel by a distance would push it
// beyond 1126 here.
TEST_F(FlightPanelTest, HidingAHiddenPanelLeavesItThere) {
  go();
  ui->HideHeliControls();
  seconds(1.0);
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f, 1126.0f, 0.0f));
}

// Both sliders start off zero, so a reset that touched the wrong one would show.
TEST_F(FlightPanelTest, EachResetTouchesOnlyItsSlider) {
  go();
  throttle->setValue(0.8f);
  upDown->setValue(-0.5f);
  ui->ResetInputs();
  EXPECT_EQ(throttle->value(), 0.0f);
  EXPECT_EQ(upDown->value(), -0.5f);
  throttle->setValue(0.8f);
  ui->ResetUpDown_Handle();
  EXPECT_EQ(upDown->value(), 0.0f);
  EXPECT_EQ(throttle->value(), 0.8f);
}

TEST_F(FlightPanelTest, SlidersAndTheStartButtonSwitch) {
  go();
  ui->enableThrottle(false);
  ui->enableUpDownSlider(false);
  EXPECT_FALSE(throttle->enabled());
  EXPECT_FALSE(upDown->enabled());
  ui->enableThrottle(true);
  EXPECT_TRUE(throttle->enabled());
  ui->DisableStartEngineBtn();
  EXPECT_FALSE(startEngineBtn->activeSelf());
  ui->EnableStartEngineBtn();
  EXPECT_TRUE(startEngineBtn->activeSelf());
}

}  // namespace
}  // namespace gametest
