// The helicopter's engine sound following the flight: spool-up at engine
// start, throttle, climb and dive, the level's end, bad designer values.
#include <cmath>
#include <string>

#include "../core/GameFixture.h"
#include "flight/RotorSound.h"
#include "platform/core/ClassInfo.h"

namespace gametest {
namespace {

class RotorSoundTest : public LevelTest {
 protected:
  RotorSoundTest() {
    sound = &heliObject->addComponent<RotorSound>();
    engineSound = heliObject->getComponent<ud::AudioSource>();
  }

  // Controlled flight at the start height with the throttle ramped to `t`
  // and the up/down slider at `u`, held for long enough to settle.
  void flyAt(float t, float u) {
    go();
    startAndClimb();
    ASSERT_TRUE(heli->isStart);
    throttle->setValue(t);
    heli->ThrottleSpeed = t;
    upDown->setValue(u);
    seconds(4.0);
  }

  RotorSound* sound = nullptr;
  ud::AudioSource* engineSound = nullptr;
};

TEST_F(RotorSoundTest, SpoolsUpFromSilenceToAnIdleWhineWhenTheEngineStarts) {
  go();
  step();
  EXPECT_EQ(engineSound->pitch, sound->startPitch);
  EXPECT_EQ(engineSound->volume, 0.0f);
  spawner->StartEngine();
  ASSERT_TRUE(engineSound->enabled());
  seconds(0.3);
  EXPECT_GT(engineSound->pitch, sound->startPitch);
  EXPECT_LT(engineSound->pitch, sound->idlePitch);
  EXPECT_GT(engineSound->volume, 0.0f);
  EXPECT_LT(engineSound->volume, sound->idleVolume);
  seconds(2.5);  // still waiting for the climb
  EXPECT_NEAR(engineSound->pitch, sound->idlePitch, 0.01f);
  EXPECT_NEAR(engineSound->volume, sound->idleVolume, 0.01f);
  seconds(2.0);  // the start climb: straight up
  ASSERT_TRUE(heli->EngineON);
  EXPECT_NEAR(engineSound->pitch, sound->idlePitch + sound->climbPitch, 0.02f);
}

// Where the sound settles in flight, as shares of the way from one designer
// value to the next (0 = idlePitch, 1 = fullPitch; climb in climbPitch).
struct FlightCase {
  const char* what;
  float throttle, upDown;
  float throttleShare;       // of the way from idle to full
  float climbFrom, climbTo;  // the climb's share of climbPitch
};

class RotorSoundFlight : public RotorSoundTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(RotorSoundFlight, PitchRisesWithTheThrottleAndTheClimb) {
  const FlightCase& c = GetParam();
  flyAt(c.throttle, c.upDown);
  const RotorSound& d = *sound;
  if (c.upDown != 0.0f && c.throttle > 0.0f) {  // the premise: the nose is up or down
    EXPECT_GT(std::abs(heliObject->forward().y), 0.2f);
  }
  const float base = d.idlePitch + (d.fullPitch - d.idlePitch) * c.throttleShare;
  EXPECT_GE(engineSound->pitch, base + d.climbPitch * c.climbFrom - 0.005f);
  EXPECT_LE(engineSound->pitch, base + d.climbPitch * c.climbTo + 0.005f);
  EXPECT_NEAR(engineSound->volume, d.idleVolume + (d.fullVolume - d.idleVolume) * c.throttleShare,
              0.005f);
}

INSTANTIATE_TEST_SUITE_P(
    Flight, RotorSoundFlight,
    ::testing::Values(FlightCase{"idle_level", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                      // nose up without speed: not moving, so not climbing
                      FlightCase{"idle_noseUp", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                      FlightCase{"half_level", 0.5f, 0.0f, 0.5f, 0.0f, 0.0f},
                      FlightCase{"full_level", 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                      FlightCase{"full_climbing", 1.0f, 1.0f, 1.0f, 0.5f, 1.0f},
                      FlightCase{"full_diving", 1.0f, -1.0f, 1.0f, -1.0f, -0.5f}),
    [](const ::testing::TestParamInfo<FlightCase>& i) { return std::string(i.param.what); });

TEST_F(RotorSoundTest, FallsAwayWhenTheLevelEnds) {
  flyAt(1.0f, 0.0f);
  const float flying = engineSound->pitch;
  game->isCompleted = true;
  seconds(0.5);
  EXPECT_LT(engineSound->pitch, flying);
  EXPECT_GT(engineSound->volume, 0.0f);  // falling, not cut
  seconds(3.0);
  EXPECT_NEAR(engineSound->pitch, sound->startPitch, 0.01f);
  EXPECT_LT(engineSound->volume, 0.01f);
}

TEST_F(RotorSoundTest, BadDesignerValuesAreRefused) {
  struct Case {
    void (*set)(RotorSound&);
    std::string error;
  };
  const Case cases[] = {
      {[](RotorSound&) {}, ""},
      {[](RotorSound& r) { r.fullPitch = 4.0f; }, "fullPitch 4 is outside 0.25..3"},
      {[](RotorSound& r) { r.startPitch = 0.0f; }, "startPitch 0 is outside 0.25..3"},
      {[](RotorSound& r) { r.climbPitch = 0.6f; },
       "climbPitch 0.6 takes the pitch outside 0.25..3"},
      {[](RotorSound& r) { r.climbSpeed = 0.0f; }, "climbSpeed must be above 0 (units per second)"},
      {[](RotorSound& r) { r.fullVolume = 1.5f; }, "fullVolume 1.5 is outside 0..1"},
      {[](RotorSound& r) { r.response = -1.0f; }, "response must be 0 or more (seconds)"},
  };
  const ud::ClassInfo& info = ud::classInfoOf<RotorSound>();
  ASSERT_EQ(info.checks.size(), 1u);
  for (const Case& c : cases) {
    RotorSound& r = object("Probe").addComponent<RotorSound>();
    c.set(r);
    EXPECT_EQ(whatFailed(info.checks[0](r)), c.error);
  }
}

TEST_F(RotorSoundTest, WithoutAHelicopterItSaysSoOnce) {
  expectErrors = true;
  object("Speaker").addComponent<RotorSound>();
  go();
  step(5);
  EXPECT_EQ(errorsWith("RotorSound on 'Speaker': no helicopter found"), 1);
  EXPECT_EQ(static_cast<int>(errors().size()), 1);
}

}  // namespace
}  // namespace gametest
