// The helicopter's flight model: engine start, the start climb, the throttle
// ramp, turns and bank, pitch, the crash, the carry equipment and the rotor.
#include <cmath>

#include "../core/GameFixture.h"
#include "flight/HeliRotorController.h"
#include "platform/math/Math.h"

namespace gametest {
namespace {

// Drives a level's helicopter through the fixture's controls in fixed steps of 0.02 s, so expected
// values can be worked out by hand: 50 steps make one second. Tests of flight begin with fly(),
// while those of the start sequence call go() and StartEngine() themselves and check the state
// part way. Time bounds are usually tested from both sides, just before and just after the event.
class HelicopterTest : public LevelTest {
 protected:
  // In controlled flight at the start height, heading 0, the camera eased.
  void fly() {
    go();
    startAndClimb();
    // A failed ASSERT ends fly() alone; the calling test runs on.
    ASSERT_TRUE(heli->isStart);
  }
};

TEST_F(HelicopterTest, EngineStartSpinsUpAndWaitsThreeSeconds) {
  go();
  step();
  spawner->StartEngine();
  EXPECT_EQ(follow->Target.get(), startCamTarget);
  EXPECT_TRUE(follow->StartFollow);
  EXPECT_EQ(heli->RotorSpeed, 500.0f);
  EXPECT_TRUE(heli->MyAud->enabled());
  EXPECT_TRUE(fuel->isConsume);
  EXPECT_EQ(fuel->TotalFuel, 99.0f);  // the first tick is taken at once
  const ud::Vec3 start = heliObject->position();
  seconds(2.9);
  EXPECT_FALSE(heli->EngineON);
  EXPECT_EQ(heliObject->position(), start);
  seconds(0.1);
  EXPECT_TRUE(heli->EngineON);
}

// EngineON holds just for the climb and isStart takes over at the top, so the two flags swap at 15
// units. At 5 units a second that takes 3 s, or 0.1 units a step, and the height bounds leave room
// for one step of overshoot.
TEST_F(HelicopterTest, ClimbsToTheStartHeightThenHandsOverControl) {
  go();
  step();
  spawner->StartEngine();
  seconds(3.0);
  ASSERT_TRUE(heli->EngineON);
  seconds(1.0);
  EXPECT_NEAR(heliObject->position().y, 5.0f, 0.11f);  // 5 units a second
  EXPECT_EQ(logged("Show Heli"), 0);
  seconds(2.0);
  step(2);
  EXPECT_FALSE(heli->EngineON);
  EXPECT_TRUE(heli->isStart);
  EXPECT_GE(heliObject->position().y, 15.0f);
  EXPECT_LT(heliObject->position().y, 15.11f);
  EXPECT_EQ(follow->Target.get(), mainCamTarget);
  EXPECT_EQ(logged("Show Heli"), 1);
  seconds(1.0);
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f));  // slid into view over 1 s
}

// TurnOn() is called directly, without StartEngine() and its three-second wait. One step is enough
// to hand over control, and the helicopter keeps its 20 units instead of being pulled down to 15.
TEST_F(HelicopterTest, SpawnedAboveTheStartHeightTheClimbEndsAtOnce) {
  spawner->SpawnPoint[0]->setPosition(ud::Vec3(0.0f, 20.0f, 0.0f));
  go();
  step();
  heli->TurnOn();
  step();
  EXPECT_TRUE(heli->isStart);
  EXPECT_FALSE(heli->EngineON);
  EXPECT_EQ(heliObject->position().y, 20.0f);
}

TEST_F(HelicopterTest, ThrottleRampsLinearlyUpAndDownToExactlyZero) {
  fly();
  throttle->setValue(1.0f);
  step(250);  // 5 s of the 10 s ramp
  EXPECT_NEAR(heli->ThrottleSpeed, 0.5f, 1e-4f);
  // The ramp adds 0.002 a step, so 499 steps reach about 0.998. The two steps after that leave
  // room for rounding in the sum before the value is compared exactly.
  step(249);
  EXPECT_LT(heli->ThrottleSpeed, 1.0f);
  step(2);
  EXPECT_EQ(heli->ThrottleSpeed, 1.0f);  // 10 s, capped at the slider's value
  EXPECT_EQ(heli->RotorSpeed, 1000.0f);
  // At the slider's value the ramp steps down and back up again: it stays
  // within one step of it.
  for (int i = 0; i < 10; ++i) {
    step();
    EXPECT_GE(heli->ThrottleSpeed, 0.998f - 1e-6f);
    EXPECT_LE(heli->ThrottleSpeed, 1.0f);
  }

  throttle->setValue(0.0f);
  step(250);
  // The tolerance is wider than on the way up because the descent may begin at 1.0 or at 0.998.
  EXPECT_NEAR(heli->ThrottleSpeed, 0.5f, 3e-3f);
  step(252);
  EXPECT_EQ(heli->ThrottleSpeed, 0.0f);
  const ud::Vec3 rest = heliObject->position();
  step(10);
  EXPECT_EQ(heli->ThrottleSpeed, 0.0f);
  // An exact comparison: a throttle left slightly above zero would show up here as creep.
  EXPECT_EQ(heliObject->position(), rest);
}

TEST_F(HelicopterTest, ARampTimeOfTwoSecondsReachesFullThrottleInTwoSeconds) {
  // Despite its name this is the ramp time in seconds: 2 s is 100 steps of 0.01, so 50 steps give
  // half throttle.
  heli->Forward_Speed_Factor = 2.0f;
  fly();
  throttle->setValue(1.0f);
  step(50);
  EXPECT_NEAR(heli->ThrottleSpeed, 0.5f, 1e-4f);
  step(49);
  EXPECT_LT(heli->ThrottleSpeed, 1.0f);
  step(2);
  EXPECT_EQ(heli->ThrottleSpeed, 1.0f);
}

TEST_F(HelicopterTest, FliesForwardAtForwardSpeedTimesTheRampedThrottle) {
  fly();
  // Writing ThrottleSpeed skips the ten-second ramp. The slider has to be set to match, or the
  // ramp would start pulling the value back down.
  heli->ThrottleSpeed = 1.0f;
  throttle->setValue(1.0f);
  const ud::Vec3 before = heliObject->position();
  step(50);  // 1 s at 20 units/s, heading 0 (+Z)
  const ud::Vec3 moved = heliObject->position() - before;
  // Full throttle covers 0.4 units a step. A dip of 0.002 in 25 of the 50 steps costs 25 x 0.4 x
  // 0.002 = 0.02 units, inside the tolerance.
  EXPECT_NEAR(moved.z, 20.0f, 0.03f);  // the ramp dips a step below 1 every other step
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
}

TEST_F(HelicopterTest, LeftWinsWhenBothTurnButtonsAreHeld) {
  fly();
  input->Rotate_Left(true);
  input->Rotate_Right(true);
  step(10);
  EXPECT_NEAR(heli->xTargetRot.y, -9.0f, 1e-4f);  // 45 degrees/s for 0.2 s
  EXPECT_GT(heli->TargetRotation.z, 0.0f);        // banked left
  input->Rotate_Left(false);
  // Right was held all along and takes effect once left is released: -9 + 45 x 0.4 s = 9 degrees.
  step(20);
  EXPECT_NEAR(heli->xTargetRot.y, 9.0f, 1e-4f);
  EXPECT_LT(heli->TargetRotation.z, 0.0f);
  input->Rotate_Right(false);
  step(5);
  EXPECT_NEAR(heli->xTargetRot.y, 9.0f, 1e-4f);
}

TEST_F(HelicopterTest, BankEasesTowardTheTiltAndBack) {
  fly();
  heli->Rotate_Left(true);
  step();
  EXPECT_NEAR(heli->TargetRotation.z, 2.0f, 1e-5f);  // 20 x (5 x 0.02)
  step();
  // Each step closes a tenth of the gap to the tilt: 2 + 0.1 x (20 - 2) = 3.8. After release the
  // target is 0, so the next step gives 3.8 x 0.9 = 3.42.
  EXPECT_NEAR(heli->TargetRotation.z, 3.8f, 1e-5f);
  EXPECT_NEAR(heliBody->localEulerAngles().z, 3.8f, 1e-3f);
  heli->Rotate_Left(false);
  step();
  EXPECT_NEAR(heli->TargetRotation.z, 3.42f, 1e-5f);
  step(300);
  EXPECT_NEAR(heli->TargetRotation.z, 0.0f, 1e-4f);
}

TEST_F(HelicopterTest, PitchFollowsTheUpDownValueAndEasesBackToLevel) {
  fly();
  upDown->setValue(0.5f);
  step();
  EXPECT_NEAR(heli->xTargetRot.x, -1.0f, 1e-5f);  // -20 x 0.5, a tenth of the way
  step(300);
  EXPECT_NEAR(heli->xTargetRot.x, -10.0f, 1e-3f);
  // The object reports its angles in 0..360, so a pitch of -10 reads as 350.
  EXPECT_NEAR(heliObject->eulerAngles().x, 350.0f, 1e-2f);
  upDown->setValue(0.0f);
  step();
  EXPECT_NEAR(heli->xTargetRot.x, -9.0f, 1e-3f);
  step(300);
  EXPECT_NEAR(heli->xTargetRot.x, 0.0f, 1e-3f);
}

// Positive pitch tips the nose down, so a negative MaxVerticalTilt makes the
// upper half of the up/down slider climb.
TEST_F(HelicopterTest, WithANegativeMaxTiltPushingUpClimbs) {
  fly();
  heli->ThrottleSpeed = 1.0f;
  throttle->setValue(1.0f);
  upDown->setValue(1.0f);
  const float before = heliObject->position().y;
  step(100);
  // Two seconds at 20 units a second with the nose 20 degrees up would gain about 13.7 units;
  // easing into the pitch costs some of that, hence the bound of 10.
  EXPECT_GT(heliObject->position().y, before + 10.0f);
  upDown->setValue(-1.0f);
  const float top = heliObject->position().y;
  // The nose needs about seven steps to ease from 20 degrees up through level, so the helicopter
  // still rises past top before it descends.
  step(150);
  EXPECT_LT(heliObject->position().y, top);
}

// The nose is raised as well, so a throttle that leaked through would change the height. Turning
// does not depend on the throttle: 2 s at 45 degrees a second is 90.
TEST_F(HelicopterTest, AtZeroThrottleItOnlyTurnsOnTheSpot) {
  fly();
  upDown->setValue(1.0f);
  heli->Rotate_Right(true);
  const ud::Vec3 before = heliObject->position();
  step(100);
  EXPECT_EQ(heliObject->position(), before);
  EXPECT_NEAR(heli->xTargetRot.y, 90.0f, 1e-3f);
}

TEST_F(HelicopterTest, PausedTheClimbFinishesButFlightWaits) {
  go();
  step();
  spawner->StartEngine();
  seconds(3.0);
  game->btn_pause();
  seconds(3.1);
  EXPECT_TRUE(heli->isStart);
  EXPECT_EQ(logged("Show Heli"), 1);
  // The button is pressed during the pause and stays held. The heading waits, then turns 9 degrees
  // in the ten steps after resuming, with no catching up for the paused time.
  heli->Rotate_Left(true);
  step(10);
  EXPECT_EQ(heli->xTargetRot.y, 0.0f);
  game->btn_resume();
  step(10);
  EXPECT_NEAR(heli->xTargetRot.y, -9.0f, 1e-4f);
}

TEST_F(HelicopterTest, HeldWhileIsStartIsClear) {
  fly();
  heli->ThrottleSpeed = 1.0f;
  throttle->setValue(1.0f);
  heli->isStart = false;
  const ud::Vec3 before = heliObject->position();
  step(20);
  EXPECT_EQ(heliObject->position(), before);
}

TEST_F(HelicopterTest, ACrashExplodesAndEndsTheLevelFiveSecondsLater) {
  fly();
  // A place away from the spawn point, so the check on the wreck proves it appears where the
  // helicopter was.
  heliObject->setPosition(ud::Vec3(3.0f, 15.0f, 4.0f));
  heli->HeliDestroy();
  EXPECT_TRUE(heli->isDestroyed);
  EXPECT_FALSE(heliObject->activeSelf());
  EXPECT_FALSE(heli->MyAud->enabled());
  EXPECT_EQ(sounds->Speaker->clip.name, "blast");
  EXPECT_EQ(events("heli_explode_at_1_of_"), 1);
  EXPECT_EQ(logged("Heli Copter Destroyed"), 1);
  ud::GameObject* wreck = engine().find("Wreck");
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(wreck->position(), ud::Vec3(3.0f, 15.0f, 4.0f));
  EXPECT_FALSE(pnGamePlay->activeSelf());
  seconds(1.0);
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f, 1126.0f, 0.0f));
  seconds(4.1);
  EXPECT_TRUE(game->isOver);
  EXPECT_EQ(logged("Game Over Fun"), 1);
}

TEST_F(HelicopterTest, ACrashWhileClimbingDestroysItToo) {
  go();
  step();
  spawner->StartEngine();
  // Three seconds of waiting and one of climbing, so the crash comes about 5 units up. The
  // position must then stay put: the climb may not carry on after the crash.
  seconds(4.0);
  heli->HeliDestroy();
  const ud::Vec3 at = heliObject->position();
  seconds(5.1);
  EXPECT_TRUE(game->isOver);
  EXPECT_EQ(heliObject->position(), at);
}

TEST_F(HelicopterTest, TheCageArrivesWhileTheScreenIsCovered) {
  heli->isAttachCage = true;
  heli->isAttachWaterTank = true;  // the cage wins
  go();
  startAndClimb();
  EXPECT_TRUE(fadeImg->gameObject().activeSelf());
  // 1.9 s and then 0.2 s more bracket the two-second delay after the climb.
  seconds(1.9);
  EXPECT_FALSE(cage->activeSelf());
  seconds(0.2);
  EXPECT_TRUE(cage->activeSelf());
  EXPECT_FALSE(waterTank->activeSelf());
}

TEST_F(HelicopterTest, TheWaterTankArrivesTwoSecondsAfterTheClimb) {
  heli->isAttachWaterTank = true;
  go();
  startAndClimb();
  seconds(2.1);
  EXPECT_TRUE(waterTank->activeSelf());
  heli->ThrowWater();
  EXPECT_TRUE(waterParticles->activeSelf());
}

TEST_F(HelicopterTest, TheCageDoorTurnsOpenAndClosedInTwoSeconds) {
  fly();
  heli->AttachCage();
  heli->OpenCageDoor();
  seconds(2.0);
  // Open is a quarter turn to -90 degrees, which reads as 270. The fmod below lets a closed door
  // read as either 0 or 360.
  EXPECT_NEAR(cageDoor->localEulerAngles().y, 270.0f, 1e-3f);
  heli->CloseCageDoor();
  seconds(2.0);
  EXPECT_NEAR(std::fmod(cageDoor->localEulerAngles().y, 360.0f), 0.0f, 1e-3f);
}

// Needs no level: each test builds its own rotor, with or without a helicopter above it.
class RotorTest : public GameTest {};

TEST_F(RotorTest, SpinsAtItsHelicoptersSpeedAboutItsAxis) {
  ud::GameObject& heliObject = object("Heli");
  auto& heli = heliObject.addComponent<TolvikHelicopter>();
  // The mast sits between the two, so the owner has to be found further up than the direct parent.
  ud::GameObject& rotor = object("Rotor", &object("Mast", &heliObject));
  rotor.setLocalEulerAngles(ud::Vec3(10.0f, 0.0f, 0.0f));
  auto& spin = rotor.addComponent<HeliRotorController>();
  spin.RotateAxis = HeliRotorController::Axis::Y;
  heli.RotorSpeed = 500.0f;
  go();
  step();  // the start step finds the owner; the first frame turns 10 degrees
  EXPECT_EQ(spin.OwnerHeli.get(), &heli);
  EXPECT_NEAR(spin.OriginalRotate.x, 10.0f, 1e-3f);
  EXPECT_NEAR(spin.rotateDegree, 10.0f, 1e-4f);
  step(35);  // 360 degrees: back near the start, remainder kept below 360
  EXPECT_NEAR(spin.rotateDegree, 0.0f, 1e-2f);
  EXPECT_NEAR(rotor.localEulerAngles().x, 10.0f, 1e-3f);
}

TEST_F(RotorTest, InverseSpinKeepsTheSignOfTheRemainder) {
  ud::GameObject& heliObject = object("Heli");
  heliObject.addComponent<TolvikHelicopter>().RotorSpeed = 1000.0f;
  auto& spin = object("Rotor", &heliObject).addComponent<HeliRotorController>();
  spin.InverceRotate = true;
  spin.RotateAxis = HeliRotorController::Axis::Z;
  go();
  // 1000 degrees a second is 20 a step, so 20 steps make -400. Taking off a full turn leaves -40,
  // not 320.
  step(20);  // -400 degrees
  EXPECT_NEAR(spin.rotateDegree, -40.0f, 1e-2f);
}

TEST_F(RotorTest, WithoutAHelicopterItKeepsItsOwnSpeed) {
  auto& spin = object("Rotor").addComponent<HeliRotorController>();
  // The setter clamps to 0..3000. With no owner to overwrite it, the 100 set last stays in force:
  // 2 degrees a step, 10 after five steps.
  spin.SetRotarSpeed(5000.0f);
  EXPECT_EQ(spin.RotarSpeed(), 3000.0f);
  spin.SetRotarSpeed(-1.0f);
  EXPECT_EQ(spin.RotarSpeed(), 0.0f);
  spin.SetRotarSpeed(100.0f);
  go();
  step(5);
  EXPECT_FALSE(spin.OwnerHeli);
  EXPECT_NEAR(spin.rotateDegree, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace gametest
