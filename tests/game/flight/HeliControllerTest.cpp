// The fixed-wing controller on a small aircraft and cockpit built in code:
// the flight model and its stalls, the ceiling and the ground hold, the 10 Hz
// gear and brake buttons, boost, camera cycling with its sounds, start-up and
// the failure rules.
#include "flight/HeliController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flight/GroundContact.h"
#include "platform/audio/Audio.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "platform/media/Media.h"
#include "platform/store/Store.h"
#include "platform/widgets/Widgets.h"

namespace {

// The frame length as a double drives the engine clock; the float copy is for working out expected
// movement per frame.
constexpr double kFrame = 1.0 / 60.0;
constexpr float kDt = static_cast<float>(kFrame);

// Lines the controller logs on particular branches. The tests count them to learn which step ran
// and how often, and logCount compares whole strings, so these must match the controller's text
// character for character.
const char* const kBrakeLine = "kia if main brake ka func chal raha ha";
const char* const kNoBrakeLine = "yan else main brake ka func chal raha ha";
const char* const kSlideOutLine = "tyre auto on/off ho rahy han";
const char* const kBrakeOutLine = "uuuuuuuuuuuuuuuuuuuuuuuuuuuffffffffffffffffffffffffffff";
const char* const kBrakeInLine =
    "uuuuuuuuuuuuuuuuuuuuuuuuuuuffffffffffffffffffffffffffffff yaha else main ha ab";
const char* const kRetractLine = "yaha par kb ata ha";
const char* const kRaisedLine = "yaha par tyre bnd hoty han";
const char* const kLoweredLine = "yaha par khul rahy hain";

// The length matters as much as the name: the brake button, for one, is hidden after its clip's
// 0.67 s.
ud::AnimationClip clip(const std::string& name, float length) {
  ud::AnimationClip c;
  c.name = name;
  c.length = length;
  return c;
}

// The aircraft "Plane" (controller, body, engine and in-flight sounds, speed
// and air effects), four cameras (the first tagged MainCamera), the
// environment camera, and a canvas with every cockpit widget, wired as a
// designer would. Objects stay inert until go(); tests change designer data
// first. Frames are 1/60 s.
class HeliControllerTest : public ::testing::Test {
 protected:
  HeliControllerTest() {
    ud::registerWidgetClasses();
    ud::registerAudioClasses();
    ud::registerMediaClasses();
    // Errors go to one list and all other levels to the other, so a test can require that no error
    // was logged. The sink is added before the engine exists and so also catches what building
    // logs.
    sink_ = ud::addLogSink([this](const ud::LogLine& line) {
      (line.level == ud::LogLevel::Error ? errors : logs).push_back(line.text);
    });
    engine_ = std::make_unique<ud::Engine>(ud::Engine::Options{});
    engine_->addSystem(&media_);
    // A static flag, which would otherwise carry a stall from one test into the next.
    HeliController::isGravity = false;
    // The build stays open after the constructor returns. Tests change designer data in this
    // window and close it with go().
    engine_->beginBuild();
    build();
  }
  ~HeliControllerTest() override {
    // A test that never called go() still has its build open, which has to be closed before the
    // engine goes. The sink is removed last because it writes into this fixture's lists and the
    // engine may still log while it is destroyed.
    if (building_) engine_->endBuild();
    engine_.reset();
    ud::removeLogSink(sink_);
  }

  ud::GameObject& object(const std::string& name, ud::GameObject* parent = nullptr) {
    return engine_->createObject(name, parent);
  }
  ud::GameObject& hidden(const std::string& name, ud::GameObject* parent = nullptr) {
    ud::GameObject& o = object(name, parent);
    o.setActive(false);
    return o;
  }

  // Wires the whole cockpit before anything is activated, so the controller finds all its
  // references in place when it wakes. Widgets that the controller should reveal start hidden and
  // those it should hide start shown, which makes each change visible to a test.
  void build() {
    // The canvas comes first: the controller finds the height readout by
    // its tag when it is created.
    ud::GameObject& canvas = object("Canvas");
    canvas.addComponent<ud::Canvas>();
    ud::GameObject& heightObject = object("Height", &canvas);
    // The lookup goes by this tag, so its spelling has to be the one the controller uses.
    heightObject.setTag("HieghtValueText");
    heightText = &heightObject.addComponent<ud::Text>();
    speedObject = &object("Speed", &canvas);
    speedText = &speedObject->addComponent<ud::Text>();
    needle = &object("Needle", &canvas);
    meter = &object("AttitudeMeter", &canvas);
    // The x and z are not zero so that a test can see that the controller moves only y.
    meter->setLocalPosition(ud::Vec3(-600.0f, 0.0f, 3.0f));
    x1 = &object("x1", &canvas);
    xx = &hidden("xx", &canvas);
    holding = &hidden("Holding", &canvas);
    brakeButton = &hidden("Brake", &canvas);
    brakeAnim = &brakeButton->addComponent<ud::Animation>();
    brakeAnim->clips = {clip("brake_anim", 0.67f)};
    gearButton = &hidden("Gear", &canvas);
    gearAnim = &gearButton->addComponent<ud::Animation>();
    gearAnim->clips = {clip("landing_gear_btn", 0.5f), clip("landing_gear_btn_blink", 1.0f)};
    gearDownFace = &hidden("GearDown", gearButton);
    gearUpFace = &object("GearUp", gearButton);
    gearUpLabel = &object("GearUpLabel", gearButton);
    alert = &object("Alert", &canvas);
    counter = &object("Counter", &canvas).addComponent<ud::Text>();
    throttle = &object("Throttle", &canvas).addComponent<ud::Slider>();

    // Every camera starts switched off; when entry 0 is found on, the controller did it.
    for (int i = 0; i < 4; ++i) {
      ud::GameObject& o = object("Cam" + std::to_string(i));
      if (i == 0) o.setTag("MainCamera");
      cameras.push_back(&o.addComponent<ud::Camera>());
      cameras.back()->setEnabled(false);
    }
    env = &object("EnvCam").addComponent<ud::Camera>();
    env->setEnabled(false);
    centre = &object("Centre");

    aircraft = &object("Plane");
    // High enough to be above the gear button's band and clear of the ground hold; tests that need
    // either set their own height.
    aircraft->setPosition(ud::Vec3(0.0f, 50.0f, 0.0f));
    body = &aircraft->addComponent<ud::Rigidbody>();
    engineSound = &object("EngineSound", aircraft).addComponent<ud::AudioSource>();
    // Muted and not played on enable, so an unmuted source later on is the controller's doing.
    engineSound->mute = true;
    engineSound->playOnEnable = false;
    flightSound = &object("FlightSound", aircraft).addComponent<ud::AudioSource>();
    flightSound->mute = true;
    flightSound->playOnEnable = false;
    speedFx = &object("SpeedFx", aircraft);
    airFx = &hidden("AirFx", aircraft);

    // Added to the aircraft after its body and children exist, then filled in field by field as
    // designer data.
    plane = &aircraft->addComponent<HeliController>();
    plane->aircraft_obj = aircraft;
    for (ud::Camera* c : cameras) plane->All_camera.push_back(c);
    plane->EnvCamera = env;
    plane->mCameraObj = env;
    plane->Throttle = throttle;
    plane->engineAudio = engineSound;
    plane->x1Btn = x1;
    plane->xxBtn = xx;
    plane->btnHold = holding;
    plane->speedText = speedObject;
    plane->uiNeedle = needle;
    plane->brakeObj = brakeButton;
    plane->landingGear = gearButton;
    plane->landingGearPressed = gearDownFace;
    plane->landingGearUnpressed = gearUpFace;
    plane->landingGearUnpressed_txt = gearUpLabel;
    plane->center_object = centre;
    plane->player_center_object = aircraft;
    plane->counter_val = counter;
    plane->angleMeter = meter;
    plane->anim_Gear_btn = gearAnim;
    plane->anim_Brake_btn = brakeAnim;
    // Tests begin in the air by default. Those that want a ground start, or a stall at once, set
    // this to false before go().
    plane->isFly = true;
    plane->plane_fly = flightSound;
    plane->plane_audios = {ud::ClipName{"engine"}};
    plane->alert_for_Altitude = alert;
    plane->Speed_particles = speedFx;
    plane->air_particles = airFx;
  }

  // Ends the build and activates the roots, which is when the controller is created in the
  // engine's sense. It may be called once per test; a second call fails the assertion.
  void go() {
    ASSERT_TRUE(building_);
    building_ = false;
    engine_->endBuild();
    // Works on its own copy of the list, so objects that appear or vanish during activation cannot
    // disturb the loop.
    const std::vector<ud::GameObject*> roots = engine_->roots();
    for (ud::GameObject* r : roots) engine_->activate(*r);
  }
  // go(), then the first frame (the controller's start step) and the
  // throttle set as a player would leave it.
  void start(float throttleValue) {
    // The order counts: a start on the ground sets the throttle to zero in the first frame, so a
    // value set before that frame would be lost.
    go();
    frame();
    throttle->setValue(throttleValue);
  }

  ud::Engine& engine() { return *engine_; }
  double now() const { return engine_->time().gameTime; }
  void frame() { engine_->frame(kFrame); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The small tolerance absorbs rounding. Sixty frames of 1/60 s may add up to slightly less than
  // 1.0, and without it one frame too many would run.
  void runUntil(double t) {
    while (now() < t - 1e-6) frame();
  }
  void runFor(double s) { runUntil(now() + s); }
  // Frames until the controller has taken the aircraft's body.
  void untilBodyTaken() {
    for (int i = 0; i < 30 && !plane->rig; ++i) frame();
    ASSERT_TRUE(plane->rig);
  }
  float height() const { return aircraft->position().y; }
  // Changes y alone, so tests that measure forward movement along z are not disturbed.
  void setHeight(float y) {
    ud::Vec3 p = aircraft->position();
    p.y = y;
    aircraft->setPosition(p);
  }

  int logCount(const std::string& line) const {
    return static_cast<int>(std::count(logs.begin(), logs.end(), line));
  }
  std::string errorText() const {
    std::string out;
    for (const std::string& e : errors) out += e + "\n";
    return out;
  }

  // Both filled by the log sink, in the order the lines came.
  std::vector<std::string> logs;
  std::vector<std::string> errors;

  // The engine owns every object below; these pointers are good only until it is reset in the
  // destructor.
  HeliController* plane = nullptr;
  ud::GameObject* aircraft = nullptr;
  ud::Rigidbody* body = nullptr;
  ud::AudioSource *engineSound = nullptr, *flightSound = nullptr;
  ud::GameObject *speedFx = nullptr, *airFx = nullptr;
  std::vector<ud::Camera*> cameras;
  ud::Camera* env = nullptr;
  ud::GameObject* centre = nullptr;
  ud::Text *heightText = nullptr, *speedText = nullptr, *counter = nullptr;
  ud::GameObject *speedObject = nullptr, *needle = nullptr, *meter = nullptr;
  ud::GameObject *x1 = nullptr, *xx = nullptr, *holding = nullptr, *alert = nullptr;
  ud::GameObject *brakeButton = nullptr, *gearButton = nullptr;
  ud::GameObject *gearDownFace = nullptr, *gearUpFace = nullptr, *gearUpLabel = nullptr;
  ud::Animation *brakeAnim = nullptr, *gearAnim = nullptr;
  ud::Slider* throttle = nullptr;

 private:
  // Declared before the engine that uses it, since members are destroyed in reverse order.
  ud::MediaSystem media_;  // outlives the engine
  std::unique_ptr<ud::Engine> engine_;
  ud::LogSinkId sink_ = 0;
  // True from the constructor until go(). It tells the destructor whether the build still has to
  // be closed.
  bool building_ = true;
};

// --- start-up -------------------------------------------------------------------

TEST_F(HeliControllerTest, StartSetsUpTheCockpit) {
  plane->isFly = false;
  plane->speed = 1.0f;  // rolling, so no stall
  // Not zero, so that the reset to zero below can be seen.
  throttle->setValue(0.8f);
  // Only activation has happened at this point. The two checks that follow cover what the
  // controller does on creation; those after frame() cover its start step.
  go();
  EXPECT_FALSE(speedFx->activeSelf()) << "hidden when created";
  EXPECT_TRUE(cameras[0]->enabled()) << "entry 0 switched on when created";
  frame();
  EXPECT_EQ(HeliController::instance.get(), plane);
  EXPECT_FLOAT_EQ(throttle->value(), 0.0f) << "a start on the ground zeroes the throttle";
  EXPECT_EQ(plane->isPlane_Exspeed, 1);
  EXPECT_EQ(engine().app().targetFrameRate, 60);
  EXPECT_FALSE(counter->enabled());
  EXPECT_FALSE(alert->activeSelf());
  EXPECT_TRUE(engine().store().hasKey("Failed"));
  // The fallback of 7 differs from the expected 0, so a missing key could not pass for a stored
  // zero.
  EXPECT_EQ(engine().store().getInt("Failed", 7), 0);
  EXPECT_EQ(plane->angleVal, ud::ObjectRef(meter));
  EXPECT_EQ(plane->spText.get(), speedText);
  EXPECT_EQ(plane->heightValText.get(), heightText);
  EXPECT_FALSE(plane->set_if_Fly);
  EXPECT_TRUE(plane->isLandingGear);
  EXPECT_EQ(logCount("Gear of Heli"), 0);
  EXPECT_TRUE(errors.empty()) << errorText();
}

// While isFly holds, the speed stays at 1 whatever the throttle says. The checks at 0.98 s and
// 1.05 s bracket the second it lasts, after which the throttle at 0 lets the speed drop.
TEST_F(HeliControllerTest, AnAirborneStartRaisesTheGearAndHoldsSpeedOneForASecond) {
  plane->isPlane_Max = true;
  throttle->setValue(0.0f);
  go();
  frame();
  EXPECT_FALSE(plane->isLandingGear);
  EXPECT_TRUE(plane->set_if_Fly);
  // Five with isPlane_Max set, where the ground start above, without it, gives one.
  EXPECT_EQ(plane->isPlane_Exspeed, 5);
  EXPECT_EQ(logCount("Player has slected 0"), 1);
  EXPECT_EQ(logCount("Gear of Heli"), 1);
  const double started = now();
  runUntil(started + 0.98);
  EXPECT_TRUE(plane->isFly);
  EXPECT_FLOAT_EQ(plane->speed, 1.0f);
  runUntil(started + 1.05);
  EXPECT_FALSE(plane->isFly);
  EXPECT_LT(plane->speed, 1.0f) << "the throttle (left at 0) governs";
}

// One stored health value. The written flag separates a key that is absent from a key that holds
// 0, two cases that must behave alike.
struct HealthCase {
  const char* name;
  bool written;
  int value;
  bool clipSet;
};

class HeliControllerHealthTest : public HeliControllerTest,
                                 public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HeliControllerHealthTest, TheEngineClipIsSetAtPointThreeSecondsUnlessHealthIsNegative) {
  const HealthCase& c = GetParam();
  // Stored before go(), so the value is there from the controller's first step on.
  if (c.written) engine().store().setInt("health_Index", c.value);
  go();
  frame();
  // The samples at 0.25 s and 0.35 s lie on either side of the 0.3 s delay. With a negative index
  // the source is still muted and without a clip at the second one.
  runFor(0.25);
  EXPECT_TRUE(engineSound->mute) << "not before 0.3 s";
  runFor(0.1);
  EXPECT_EQ(engineSound->clip.name, c.clipSet ? "engine" : "");
  EXPECT_EQ(engineSound->mute, !c.clipSet);
}

// The last argument turns each case into a test name. Such names may hold only letters and digits,
// hence "minusOne" instead of "-1".
INSTANTIATE_TEST_SUITE_P(HealthIndex, HeliControllerHealthTest,
                         ::testing::Values(HealthCase{"absent", false, 0, true},
                                           HealthCase{"zero", true, 0, true},
                                           HealthCase{"three", true, 3, true},
                                           HealthCase{"minusOne", true, -1, false}),
                         [](const ::testing::TestParamInfo<HealthCase>& instance) {
                           return std::string(instance.param.name);
                         });

// --- speed and the readout ----------------------------------------------------------

TEST_F(HeliControllerTest, FullThrottleWithoutBoostReadsOneEightySeven) {
  start(1.0f);
  // Speed and needle ease toward their goals, so a full minute lets them settle before they are
  // compared.
  runFor(60.0);
  EXPECT_NEAR(plane->speedBoost, 1.0f, 1e-4f);
  EXPECT_NEAR(plane->speed, 1.0f, 1e-3f);
  EXPECT_EQ(speedText->text, "187");
  EXPECT_NEAR(plane->displayV, 280.0f, 0.3f);
  // 108 - 0.5 x 280 = -32 degrees, read back in [0, 360).
  EXPECT_NEAR(needle->localEulerAngles().z, 328.0f, 0.2f);
  EXPECT_EQ(heightText->text, "50.0");
}

TEST_F(HeliControllerTest, BoostTogglesTheFacesAndTheTopSpeed) {
  start(1.0f);
  plane->boostButton();
  EXPECT_TRUE(plane->isBoost);
  // The press sets the value at once. It is checked again after a minute, because the frame steps
  // also work on speedBoost and must leave it at 1.35.
  EXPECT_FLOAT_EQ(plane->speedBoost, 1.35f);
  EXPECT_FALSE(x1->activeSelf());
  EXPECT_TRUE(xx->activeSelf());
  runFor(60.0);
  EXPECT_NEAR(plane->speedBoost, 1.35f, 1e-4f);
  EXPECT_NEAR(plane->speed, 1.35f, 2e-3f);
  // The readout grows with the speed: 187 times 1.35 is about 252.
  EXPECT_EQ(speedText->text, "252");
  plane->boostButton();
  EXPECT_FALSE(plane->isBoost);
  EXPECT_FLOAT_EQ(plane->speedBoost, 1.0f);
  EXPECT_TRUE(x1->activeSelf());
  EXPECT_FALSE(xx->activeSelf());
}

TEST_F(HeliControllerTest, HoldingTheBrakeBleedsSpeedAndShowsTheHoldMark) {
  start(1.0f);
  runFor(2.0);
  const float before = plane->speed;
  plane->brakePress(true);
  frame();
  EXPECT_FLOAT_EQ(plane->speedBoost, 0.0f);
  EXPECT_TRUE(holding->activeSelf());
  EXPECT_EQ(logCount(kBrakeLine), 1);
  runFor(1.0);
  // Each frame keeps 59/60 of the speed, so about 0.36 of it is left after this second. The limit
  // of 0.45 leaves room without letting a much slower decay pass.
  EXPECT_LT(plane->speed, before * 0.45f) << "lerp toward 0 at rate dt";
  plane->brakePress(false);
  // The line is logged on each frame without braking, including those before the press, so only
  // the increase says anything.
  const int notBraking = logCount(kNoBrakeLine);
  frame();
  EXPECT_FALSE(holding->activeSelf());
  EXPECT_GT(plane->speedBoost, 0.0f);
  EXPECT_EQ(logCount(kNoBrakeLine), notBraking + 1);
}

// --- stalls -------------------------------------------------------------------------

class HeliControllerStallTest : public HeliControllerTest,
                                public ::testing::WithParamInterface<bool> {};

// At height 10 the frame that first has the body runs both stall steps together. The parameter is
// isPlane_Max, which multiplies the forward movement by five.
TEST_P(HeliControllerStallTest, SpeedZeroAtHeightTenRunsBothStallSteps) {
  plane->isFly = false;
  plane->isPlane_Max = GetParam();
  const float factor = GetParam() ? 5.0f : 1.0f;
  setHeight(10.0f);
  go();
  untilBodyTaken();
  EXPECT_FALSE(HeliController::isGravity);
  const float z0 = aircraft->position().z;
  EXPECT_FLOAT_EQ(z0, 0.0f) << "frames before the body is taken end at the stall";
  frame();
  EXPECT_TRUE(HeliController::isGravity);
  EXPECT_TRUE(body->useGravity);
  // One frame at 1/60 s moves the aircraft 23/60, about 0.383, or about 1.917 with the factor of
  // five.
  EXPECT_NEAR(aircraft->position().z - z0, 23.0f * factor * kDt, 1e-4f);
  // The same three steps in the controller's order. Starting from 0, the first gives 0.6, the
  // second 1.18, and levelling by 1/60 brings it down to about 1.16. Levelling first would do
  // nothing to a pitch of 0 and leave 1.18.
  float pitch = ud::lerpAngle(0.0f, 18.0f, 2.0f * kDt);
  pitch = ud::lerpAngle(pitch, 18.0f, 2.0f * kDt);
  pitch = ud::lerpAngle(pitch, 0.0f, kDt);  // the slow-speed pitch toward level
  EXPECT_NEAR(plane->rot.x, pitch, 1e-4f);
  // While both steps run (above 2.3) the pitch keeps rising toward 18.
  float last = plane->rot.x;
  // Bounded by a frame count as well as by height, because below 2.3 only one of the two steps
  // goes on and the pitch need not rise any more.
  for (int i = 0; i < 30 && height() > 2.3f; ++i) {
    frame();
    EXPECT_GT(plane->rot.x, last);
    EXPECT_LT(plane->rot.x, 18.0f);
    last = plane->rot.x;
  }
  EXPECT_LT(height(), 10.0f) << "gravity pulls it down";
}

// Runs each stall test twice, with isPlane_Max off and on.
INSTANTIATE_TEST_SUITE_P(ForwardSpeedFactor, HeliControllerStallTest, ::testing::Bool());

// On the ground only the any-height step would run; at 10 both would.
class HeliControllerCutTest : public HeliControllerTest,
                              public ::testing::WithParamInterface<float> {};

// Until the controller has the body, a stalled frame stops at the stall step and everything behind
// it is left out: movement, ground hold, speed readout and brake step. The loop checks this on
// each such frame.
TEST_P(HeliControllerCutTest, UntilTheBodyIsTakenAFrameEndsAtTheStallStep) {
  plane->isFly = false;
  setHeight(GetParam());
  go();
  int cut = 0;
  while (!plane->rig) {
    frame();
    ++cut;
    ASSERT_LT(cut, 30);
    EXPECT_FLOAT_EQ(aircraft->position().z, 0.0f);
    EXPECT_FLOAT_EQ(height(), GetParam()) << "not even the ground hold ran";
    EXPECT_EQ(speedText->text, "") << "the readout step never ran";
    EXPECT_EQ(logCount(kNoBrakeLine), 0);
    EXPECT_FALSE(HeliController::isGravity);
    EXPECT_FALSE(body->useGravity);
  }
  // The body is not taken at once: at least six frames, a tenth of a second, must have been cut
  // short.
  EXPECT_GE(cut, 6);
  // The text has been written, but with 0.0 and not the 1.5 or 10 the aircraft really is at.
  EXPECT_EQ(heightText->text, "0.0") << "the height readout comes before the cut";
  // The first frame with the body runs to its end, so the steps that were missing so far each
  // leave their trace exactly once.
  frame();
  EXPECT_EQ(logCount(kNoBrakeLine), 1);
  EXPECT_EQ(speedText->text, "000");
  EXPECT_TRUE(HeliController::isGravity);
  EXPECT_TRUE(errors.empty()) << errorText();
}

INSTANTIATE_TEST_SUITE_P(Heights, HeliControllerCutTest, ::testing::Values(1.5f, 10.0f));

TEST_F(HeliControllerTest, FuelEndSwitchesGravityOnWithOnePush) {
  start(1.0f);
  runFor(0.2);
  // No frame runs between this reading and the check, so the 3/60 = 0.05 of movement comes from
  // the call alone.
  const float z0 = aircraft->position().z;
  plane->fuel_end_force();
  EXPECT_TRUE(HeliController::isGravity);
  EXPECT_TRUE(body->useGravity);
  EXPECT_NEAR(aircraft->position().z - z0, 3.0f * kDt, 1e-5f);
}

// A stall sets isGravity, and from then on the gear button must stay away even at heights where it
// would normally slide out.
TEST_F(HeliControllerTest, AfterAStallTheGearButtonNeverSlidesOut) {
  plane->isFly = false;  // speed 0: stalls as soon as the body is taken
  go();
  untilBodyTaken();
  frame();
  ASSERT_TRUE(HeliController::isGravity);
  // It falls from 50 through the whole band; then it is put back in it.
  while (height() > 0.0f) {
    frame();
    ASSERT_FALSE(gearButton->activeSelf()) << "at height " << height();
  }
  // Speed and throttle are restored and the body stops falling, which takes away the other reasons
  // for a missing button. Only the isGravity flag from the earlier stall remains.
  throttle->setValue(1.0f);
  plane->speed = 1.0f;
  body->useGravity = false;  // hold it still in the band for a while
  body->velocity = ud::Vec3(0.0f);
  setHeight(15.0f);
  // Some thirty samples at 10 Hz, each of which could have brought the button out.
  runFor(3.0);
  EXPECT_FALSE(gearButton->activeSelf());
  EXPECT_EQ(logCount(kSlideOutLine), 0);
}

// --- height limits ------------------------------------------------------------------

TEST_F(HeliControllerTest, ClimbingToTheCeilingHoldsJustBelowIt) {
  engine().app().platform = "Desktop";    // joyPos stays as set here
  plane->joyPos = ud::Vec2(0.0f, -2.0f);  // nose up 30 degrees
  aircraft->setLocalEulerAngles(ud::Vec3(-30.0f, 0.0f, 0.0f));
  setHeight(140.0f);
  start(1.0f);
  // Five seconds of climbing, checked on every frame, so that even one frame above the ceiling
  // would fail.
  for (int i = 0; i < 300; ++i) {
    frame();
    ASSERT_LE(height(), 149.999f + 1e-4f);
  }
  EXPECT_NEAR(height(), 149.999f, 1e-4f);
  // With one decimal, 149.999 is shown as 150.0.
  EXPECT_EQ(heightText->text, "150.0");
}

TEST_F(HeliControllerTest, OnTheGroundWithTheGearDownItRestsAtTwoAndTheBrakeComesOut) {
  plane->isFly = false;
  plane->speed = 1.0f;  // rolling
  // Below the rest height on purpose: with the gear down, the first frame has to lift it to 2.
  setHeight(1.5f);
  start(1.0f);
  EXPECT_FLOAT_EQ(height(), 2.0f);
  // The brake button is looked at ten times a second, so 0.3 s gives it a few samples to come out.
  runFor(0.3);
  EXPECT_FLOAT_EQ(height(), 2.0f);
  EXPECT_TRUE(brakeButton->activeSelf());
  EXPECT_TRUE(brakeAnim->isPlaying("brake_anim"));
  EXPECT_GE(logCount(kBrakeOutLine), 1);
  EXPECT_FALSE(plane->brake_btn_up_check);

  // Raising the gear there: the brake button goes at once, and the hold too.
  plane->landingDownGear();
  EXPECT_FALSE(brakeButton->activeSelf());
  EXPECT_FALSE(plane->isLandingGear);
  EXPECT_FALSE(gearDownFace->activeSelf());
  EXPECT_TRUE(gearUpFace->activeSelf());
  EXPECT_TRUE(gearUpLabel->activeSelf());
  EXPECT_EQ(logCount(kRaisedLine), 1);
  EXPECT_EQ(logCount("Player_numb check:0"), 1);
  EXPECT_EQ(logCount("Player_numb check [gearRise](gearup) Case main case0:0"), 1);
  // Put at 1.5 once more, but now with the gear up: it stays there, so the hold depends on the
  // gear.
  setHeight(1.5f);
  frame();
  EXPECT_FLOAT_EQ(height(), 1.5f);
  // Several more samples pass and none may bring the button back while the gear is up.
  runFor(0.5);
  EXPECT_FALSE(brakeButton->activeSelf());
  EXPECT_TRUE(errors.empty()) << errorText();
}

TEST_F(HeliControllerTest, AboveTwoPointOneTheBrakeButtonGoesIn) {
  plane->isFly = false;
  plane->speed = 1.0f;
  setHeight(2.0f);
  start(1.0f);
  runFor(0.3);
  ASSERT_TRUE(brakeButton->activeSelf());
  setHeight(10.0f);
  runFor(0.1);
  EXPECT_GE(logCount(kBrakeInLine), 1);
  // A speed of -1 plays the slide-out clip backwards. The button has to stay active until that has
  // finished.
  EXPECT_FLOAT_EQ(brakeAnim->speed("brake_anim"), -1.0f);
  EXPECT_TRUE(brakeAnim->isPlaying("brake_anim"));
  EXPECT_TRUE(brakeButton->activeSelf()) << "hidden 0.67 s later";
  runFor(0.7);
  EXPECT_FALSE(brakeButton->activeSelf());
}

// --- the gear ---------------------------------------------------------------------

TEST_F(HeliControllerTest, PressingTheGearTwiceWithinSixAndAHalfSecondsChangesItOnce) {
  start(1.0f);
  // The airborne start has raised the gear, so the first press lowers it.
  ASSERT_FALSE(plane->isLandingGear);
  plane->landingDownGear();
  const double pressed = now();
  EXPECT_TRUE(plane->isLandingGear);
  EXPECT_FALSE(plane->gear_anim);
  EXPECT_EQ(logCount(kLoweredLine), 1);
  EXPECT_EQ(logCount("Player_numb check [gearRise](land) Case main case0:0"), 1);
  EXPECT_TRUE(gearDownFace->activeSelf());
  EXPECT_FALSE(gearUpFace->activeSelf());
  EXPECT_FALSE(gearUpLabel->activeSelf());
  // Lowering switches to the environment camera.
  for (ud::Camera* c : cameras) EXPECT_FALSE(c->enabled());
  EXPECT_TRUE(env->enabled());

  runUntil(pressed + 3.0);
  plane->landingDownGear();
  EXPECT_TRUE(plane->isLandingGear) << "locked";
  // The locked press still logs its opening line, which makes two, but the gear is not raised.
  EXPECT_EQ(logCount("Player_numb check:0"), 2);
  EXPECT_EQ(logCount(kRaisedLine), 0);

  runUntil(pressed + 6.45);
  EXPECT_FALSE(plane->gear_anim);
  runUntil(pressed + 6.5);
  EXPECT_TRUE(plane->gear_anim);
  plane->landingDownGear();
  EXPECT_FALSE(plane->isLandingGear);
  EXPECT_EQ(logCount(kRaisedLine), 1);
}

TEST_F(HeliControllerTest, TheGearButtonSlidesOutInTheBandAndRetractsAboveIt) {
  plane->isFly = false;
  plane->speed = 1.0f;
  // Inside the button's band; 40, used further down, is above it.
  setHeight(20.0f);
  start(1.0f);
  runFor(0.1);
  EXPECT_TRUE(gearButton->activeSelf());
  EXPECT_EQ(logCount(kSlideOutLine), 1);
  EXPECT_TRUE(gearAnim->isPlaying("landing_gear_btn"));
  EXPECT_FLOAT_EQ(gearAnim->speed("landing_gear_btn"), 1.0f);
  EXPECT_TRUE(plane->landing_Gear_btn_anim);
  // A ground start switches the button to its gear-down face.
  EXPECT_TRUE(plane->set_if_Fly);
  EXPECT_TRUE(gearDownFace->activeSelf());
  EXPECT_FALSE(gearUpFace->activeSelf());
  EXPECT_FALSE(gearUpLabel->activeSelf());
  // Longer than the 0.5 s slide-out clip, so the blink has taken over. The slide-out must not be
  // started a second time while the button is already out.
  runFor(1.0);
  EXPECT_TRUE(gearAnim->isPlaying("landing_gear_btn_blink"));
  EXPECT_EQ(logCount(kSlideOutLine), 1) << "out once";

  setHeight(40.0f);
  runFor(0.1);
  EXPECT_FALSE(plane->landing_Gear_btn_anim);
  EXPECT_EQ(logCount(kRetractLine), 1);
  EXPECT_FLOAT_EQ(gearAnim->speed("landing_gear_btn"), -1.0f);
  // The retracted button is gone 0.25 s after the height changed, before the 0.5 s clip would have
  // played to its end.
  runFor(0.15);
  EXPECT_FALSE(gearButton->activeSelf());
  // Logged at every sample that still finds the button shown; then no more.
  const int retracts = logCount(kRetractLine);
  runFor(0.5);
  EXPECT_EQ(logCount(kRetractLine), retracts);
}

// An empty reference makes the press fail midway. The failure is caught in the controller and
// logged below error level, so the text is found among the ordinary logs and the error list stays
// empty.
TEST_F(HeliControllerTest, AGearPressFailureIsCaughtAndLogged) {
  plane->landingGearPressed.reset();
  start(1.0f);
  plane->landingDownGear();
  EXPECT_EQ(logCount("Exception occured in helicontroller.landing gear"
                     "MissingReference: landingGearPressed is empty"),
            1);
  EXPECT_TRUE(errors.empty()) << errorText();
  // The press fails before it reaches the lock, so the gear button is not blocked for the next 6.5
  // s.
  EXPECT_TRUE(plane->gear_anim) << "the press ended at the failure";
}

// --- cameras ------------------------------------------------------------------------

TEST_F(HeliControllerTest, CameraCyclingWrapsAndSwapsTheSounds) {
  start(1.0f);
  ASSERT_TRUE(cameras[0]->enabled());
  struct Step {
    int index;
    bool main;
  };
  // Four presses from camera 0 visit 1, 2 and 3 and wrap to 0. On camera 0 the engine is heard and
  // the in-flight sound muted; on the other three it is the reverse.
  for (Step s : {Step{1, false}, Step{2, false}, Step{3, false}, Step{0, true}}) {
    SCOPED_TRACE(s.index);
    plane->switchCamera();
    EXPECT_EQ(plane->camera_Index, s.index);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(cameras[static_cast<std::size_t>(i)]->enabled(), i == s.index);
    EXPECT_EQ(engineSound->mute, !s.main);
    EXPECT_EQ(flightSound->mute, s.main);
    EXPECT_EQ(logCount("Camera Index  ::::" + std::to_string(s.index)), 1);
  }
  // Camera 0 is reached once in the cycle, by the wrap.
  EXPECT_EQ(logCount("All_camera[i]....Cam0 (Camera)"), 1);
}

// --- steering and the attitude indicator ----------------------------------------------

TEST_F(HeliControllerTest, OnThePhoneTheTiltSteers) {
  start(1.0f);
  // No platform is set here: tilt steering is what the engine's default gives, and the Desktop
  // tests have to switch it off.
  engine().input().pendingAcceleration = ud::Vec3(0.5f, -1.0f, 0.0f);
  frame();
  EXPECT_FLOAT_EQ(plane->horizontalInput, 0.5f);
  EXPECT_FLOAT_EQ(plane->verticalInput, -1.0f);
  EXPECT_FLOAT_EQ(plane->joyPos.x, 0.5f);
  // The sideways tilt is taken as it is, but the forward one is scaled by ten times the frame
  // length: -10/60, about -0.167.
  EXPECT_FLOAT_EQ(plane->joyPos.y, -1.0f * 10.0f * kDt);
  runFor(1.0);
  EXPECT_LT(plane->rot.z, 0.0f) << "banks right";
  EXPECT_GT(plane->rot.y, 0.0f) << "turns right";
  EXPECT_LT(plane->rot.x, 0.0f) << "nose up";
}

TEST_F(HeliControllerTest, ElsewhereTheSteeringIsDesignerData) {
  engine().app().platform = "Desktop";
  plane->joyPos = ud::Vec2(0.25f, 0.0f);
  start(1.0f);
  // A strong tilt that has to be ignored; on the phone it would overwrite joyPos and both inputs.
  engine().input().pendingAcceleration = ud::Vec3(1.0f, 1.0f, 0.0f);
  frames(10);
  EXPECT_EQ(plane->joyPos, ud::Vec2(0.25f, 0.0f));
  EXPECT_FLOAT_EQ(plane->horizontalInput, 0.0f);
  EXPECT_FLOAT_EQ(plane->verticalInput, 0.0f);

  // The attitude indicator follows the rotation the aircraft had before the frame.
  const ud::Quat before = aircraft->localRotation();
  frame();
  // The meter moves by the x component of the quaternion, not by an angle in degrees, and takes
  // the rotation from before this frame's steering, hence the copy made ahead of frame().
  EXPECT_NEAR(meter->localPosition().y, 250.0f * before.x, 1e-3f);
  EXPECT_FLOAT_EQ(meter->localPosition().x, -600.0f);
  EXPECT_FLOAT_EQ(meter->localPosition().z, 3.0f);
  // Euler angles read back in [0, 360), so the bank is wrapped the same way first: -10 becomes
  // 350.
  EXPECT_NEAR(meter->localEulerAngles().z, ud::repeat(plane->rot.z, 360.0f), 1e-3f);
}

TEST_F(HeliControllerTest, OnTheGroundItDoesNotBank) {
  engine().app().platform = "Desktop";
  // Full sideways steering, which would bank the aircraft in the air. At height 2 the bank must
  // stay at exactly zero.
  plane->joyPos = ud::Vec2(1.0f, 0.0f);
  plane->isFly = false;
  plane->speed = 1.0f;
  setHeight(2.0f);
  start(1.0f);
  runFor(1.0);
  EXPECT_FLOAT_EQ(plane->rot.z, 0.0f);
  EXPECT_GT(plane->rot.y, 0.0f) << "it still turns";
}

// --- empty lists ----------------------------------------------------------------------

TEST_F(HeliControllerTest, EmptyCameraAndClipListsSkipTheirStepsWithoutACrash) {
  // Emptied before the start, so the controller's own start-up steps meet the empty lists as well
  // as the direct calls below.
  plane->All_camera.clear();
  plane->plane_audios.clear();
  start(1.0f);
  runFor(0.5);
  plane->switchCamera();
  plane->switch_start_sound();
  EXPECT_EQ(plane->camera_Index, 0);
  EXPECT_TRUE(engineSound->mute);
  EXPECT_EQ(engineSound->clip.name, "");
  // Half a second is 30 frames. The first few are cut short until the body is taken, which leaves
  // more than 20 that log this line.
  EXPECT_GT(logCount(kNoBrakeLine), 20) << "the frame steps go on";
  int cameraErrors = 0, clipErrors = 0;
  for (const std::string& e : errors) {
    // Each comparison adds 1 when the text is found. Two of each kind are expected, one from the
    // start-up and one from the direct call.
    cameraErrors += e.find("All_camera is empty") != std::string::npos;
    clipErrors += e.find("plane_audios is empty") != std::string::npos;
  }
  EXPECT_EQ(cameraErrors, 2) << errorText();
  EXPECT_EQ(clipErrors, 2) << errorText();
}

// --- the ground under a falling aircraft -----------------------------------------------

TEST_F(HeliControllerTest, AFallingAircraftComesToRestOnTheGround) {
  GroundContact& ground = aircraft->addComponent<GroundContact>();
  // The same height as the ground hold with the gear down. Here the contact has to stop a stalled
  // aircraft that gravity is pulling down.
  ground.groundHeight = 2.0f;
  plane->isFly = false;  // stalls at once and falls from 50
  go();
  runFor(5.0);
  ASSERT_TRUE(HeliController::isGravity);
  EXPECT_FLOAT_EQ(height(), 2.0f);
  // The fall speed has to be cleared along with the position, or it would go on growing while the
  // aircraft rests.
  EXPECT_FLOAT_EQ(body->velocity.y, 0.0f);
  runFor(1.0);
  EXPECT_FLOAT_EQ(height(), 2.0f) << "stays there";
  EXPECT_LT(plane->heightVal, 2.1f) << "sampled between the fall and the contact";
}

}  // namespace
