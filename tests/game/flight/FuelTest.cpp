// Fuel: the ticks, the out-of-fuel panel, the refuels and giving up.
#include <vector>

#include "../core/GameFixture.h"

namespace gametest {
namespace {

class FuelTest : public LevelTest {
 protected:
  // The level running, the helicopter in flight, no engine start (the tests
  // start consumption themselves).
  void running() {
    go();
    step();
    heli->isStart = true;
  }
  // The tank after each of the next n ticks (the first taken at once).
  std::vector<float> ticks(float factor, int n) {
    std::vector<float> seen;
    fuel->StartConsume(factor);
    seen.push_back(fuel->TotalFuel);
    for (int i = 1; i < n; ++i) {
      seconds(1.0);
      seen.push_back(fuel->TotalFuel);
    }
    return seen;
  }
  // With the tank already at zero, the tick that StartConsume takes at once finds nothing to burn
  // and opens the panel without any waiting.
  void runOut() {
    fuel->TotalFuel = 0.0f;
    fuel->StartConsume(1.0f);
  }
};

// The tank reads 99 after the first tick and 0 after the hundredth, 99 s later. Reaching zero does
// not open the panel; the following tick does, when it finds the tank empty.
TEST_F(FuelTest, FactorOneEmptiesTheTankInAHundredTicks) {
  running();
  const std::vector<float> seen = ticks(1.0f, 100);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(seen[static_cast<std::size_t>(i)], 99.0f - static_cast<float>(i)) << i;
  EXPECT_EQ(fuelBar->fillAmount(), 0.0f);
  EXPECT_FALSE(fuelPanel->activeSelf());
  seconds(1.0);  // 100 s after the start
  EXPECT_TRUE(fuelPanel->activeSelf());
  EXPECT_FALSE(fuel->isConsume);
  EXPECT_FALSE(heli->isStart);
  EXPECT_FALSE(engine().scheduler().pending(*fuel, "UseFuel"));
}

// A tick looks at the tank before taking from it. At 1.0 there is still fuel, so three more go and
// leave -2, and only the next tick opens the panel. The total stays negative while the bar stops
// at 0.
TEST_F(FuelTest, FactorThreeGoesBelowZeroBeforeThePanelOpens) {
  running();
  const std::vector<float> seen = ticks(3.0f, 34);
  EXPECT_EQ(seen[0], 97.0f);
  EXPECT_EQ(seen[1], 94.0f);
  EXPECT_EQ(seen[31], 4.0f);
  EXPECT_EQ(seen[32], 1.0f);
  EXPECT_EQ(seen[33], -2.0f);
  EXPECT_EQ(fuelBar->fillAmount(), 0.0f);  // the bar shows empty
  EXPECT_FALSE(fuelPanel->activeSelf());
  seconds(1.0);
  EXPECT_TRUE(fuelPanel->activeSelf());
  EXPECT_EQ(fuel->TotalFuel, -2.0f);
}

TEST_F(FuelTest, AtMostOneTickIsPending) {
  running();
  fuel->StartConsume(1.0f);
  fuel->UseFuel();  // each call ticks at once, but replaces the pending tick
  fuel->UseFuel();
  // Three ticks at once bring 100 to 97. If each had left its own pending tick, the next second
  // would take three instead of one.
  EXPECT_EQ(fuel->TotalFuel, 97.0f);
  seconds(1.0);
  EXPECT_EQ(fuel->TotalFuel, 96.0f);
  seconds(1.0);
  EXPECT_EQ(fuel->TotalFuel, 95.0f);
}

TEST_F(FuelTest, TicksStopWhileTheLevelIsPausedOrEnded) {
  running();
  fuel->StartConsume(1.0f);
  game->isPaused = true;
  seconds(3.0);
  EXPECT_EQ(fuel->TotalFuel, 99.0f);  // the tick that found the pause took nothing
  // The tick that meets the pause does not schedule another, so nothing is left pending and
  // consumption needs a fresh start on resume.
  EXPECT_FALSE(engine().scheduler().pending(*fuel, "UseFuel"));
}

// Counting the seconds() calls from the start, the tank is 98 at 0.7, still 98 at 1.2 although the
// first tick was due at 1.0, and 97 at 1.7. A second chain of ticks would show as an early drop.
TEST_F(FuelTest, PauseAndResumeWithinASecondKeepsOneTickASecond) {
  running();
  fuel->StartConsume(1.0f);  // 99
  seconds(0.5);
  game->btn_pause();
  seconds(0.2);
  game->btn_resume();  // a tick at once: 98, the next in 1 s
  EXPECT_EQ(fuel->TotalFuel, 98.0f);
  seconds(0.5);  // the old tick came during the pause and took nothing
  EXPECT_EQ(fuel->TotalFuel, 98.0f);
  seconds(0.5);
  EXPECT_EQ(fuel->TotalFuel, 97.0f);
}

// The button waits for the panel's opening: absent at 0.2 s, there at 0.3 s, when the panel is at
// full scale.
TEST_F(FuelTest, TheGiveUpButtonAppearsOnceThePanelHasOpened) {
  running();
  runOut();
  EXPECT_TRUE(fuelPanel->activeSelf());
  EXPECT_FALSE(cancelBtn->activeSelf());
  seconds(0.2);
  EXPECT_FALSE(cancelBtn->activeSelf());
  seconds(0.1);
  EXPECT_TRUE(cancelBtn->activeSelf());
  EXPECT_EQ(fuelBG->localScale(), ud::Vec3(1.0f));
}

// One coin short of the price: the coins stay untouched and the panel stays open.
TEST_F(FuelTest, TooFewCoinsOnlyPrompts) {
  store().setInt("coins", 999);
  running();
  runOut();
  fuel->SpendCoinsoRefuel();
  EXPECT_EQ(prompt->text, "Don't have enough coins");
  EXPECT_EQ(Preferences::Instance().Coins(), 999);
  seconds(1.0);
  EXPECT_TRUE(fuelPanel->activeSelf());
}

// The price itself is enough. The panel has closed 0.3 s after paying, and by 5 s the bar is full
// and the helicopter released. The throttle goes back to zero while the up-down slider keeps its
// value.
TEST_F(FuelTest, ExactlyAThousandCoinsRefuels) {
  store().setInt("coins", 1000);
  running();
  runOut();
  seconds(0.5);
  throttle->setValue(0.7f);
  upDown->setValue(0.4f);
  fuel->SpendCoinsoRefuel();
  EXPECT_EQ(Preferences::Instance().Coins(), 0);
  EXPECT_EQ(coinsText->text, "0 $");
  seconds(0.3);  // the panel closes
  EXPECT_FALSE(fuelPanel->activeSelf());
  EXPECT_FALSE(cancelBtn->activeSelf());
  EXPECT_EQ(prompt->text, "");
  EXPECT_FALSE(heli->isStart);  // held while the bar fills
  seconds(4.7);
  EXPECT_EQ(fuelBar->fillAmount(), 1.0f);
  EXPECT_EQ(fuel->TotalFuel, 100.0f);
  EXPECT_TRUE(fuel->isConsume);
  EXPECT_TRUE(heli->isStart);
  EXPECT_EQ(throttle->value(), 0.0f);
  EXPECT_EQ(upDown->value(), 0.4f);
  seconds(1.0);
  // The refill leaves a full 100 and the first tick comes a second later, unlike StartConsume in
  // the other tests, whose first tick is seen at once.
  EXPECT_EQ(fuel->TotalFuel, 99.0f);
  seconds(1.0);
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f));
}

TEST_F(FuelTest, VideoRefuelWhenSwitchedOffOnlyPrompts) {
  running();
  runOut();
  fuel->WatcVideotoRefuel();
  EXPECT_EQ(prompt->text, "Video is not available");
}

// No reward arrives, so even after 6 s, longer than a refill takes, the tank is still empty.
TEST_F(FuelTest, VideoRefuelWithoutALoadedAdKeepsThePanelOpen) {
  fuel->isVideoAvaialble = true;
  running();
  runOut();
  fuel->WatcVideotoRefuel();
  seconds(6.0);
  EXPECT_TRUE(fuelPanel->activeSelf());
  EXPECT_EQ(prompt->text, "");
  EXPECT_EQ(fuel->TotalFuel, 0.0f);
}

TEST_F(FuelTest, TheVideoRewardRefills) {
  running();
  runOut();
  // Called directly in place of a finished video; the refill that follows takes the same 5 s as a
  // paid one.
  fuel->OnVideoComplete();
  seconds(5.0);
  EXPECT_FALSE(fuelPanel->activeSelf());
  EXPECT_EQ(fuel->TotalFuel, 100.0f);
  EXPECT_TRUE(heli->isStart);
}

// The checks at 0.9 s and 1.1 s bracket the one-second delay.
TEST_F(FuelTest, GivingUpLosesTheLevelOneSecondLater) {
  running();
  runOut();
  fuel->CancelRefuel();
  seconds(0.9);
  EXPECT_FALSE(game->isOver);
  seconds(0.2);
  EXPECT_TRUE(game->isOver);
  EXPECT_FALSE(fuelPanel->activeSelf());
  EXPECT_TRUE(pnGameOver->activeSelf());
}

// The pause hides the panel and the request to give up is lost: two seconds later the level is not
// over. The tank is still empty, so resuming has to show the panel again or the player would be
// stuck without a choice.
TEST_F(FuelTest, GivingUpWhilePausedIsDroppedAndThePanelReturnsAfterResume) {
  running();
  runOut();
  game->btn_pause();
  fuel->CancelRefuel();
  seconds(2.0);
  EXPECT_FALSE(game->isOver);
  EXPECT_FALSE(fuelPanel->activeSelf());
  game->btn_resume();
  EXPECT_TRUE(fuelPanel->activeSelf());
}

}  // namespace
}  // namespace gametest
