/*
 * Flies the aircraft by easing a speed from the throttle, turning steering input into the three
 * angles held in `rot`, and writing both onto aircraft_obj every frame. A separate 10 Hz sample
 * stores the height in heightVal and from it shows or hides the gear button, brake button and
 * effects. The button handlers mostly set flags and multipliers that the next frame or sample
 * picks up. onStart schedules the delayed calls the rest leans on: the Rigidbody lookup, the
 * height sample, the engine sound and the end of the airborne start.
 */
#include "flight/HeliController.h"

#include <exception>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"
#include "platform/media/Animation.h"
#include "platform/media/Visuals.h"
#include "platform/store/Store.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

namespace {

// Clip names shared by the calls that set a clip's speed and time and the call that plays it; the
// two must name the same clip for a reversed run to work.
constexpr const char* kGearClip = "landing_gear_btn";
constexpr const char* kGearBlinkClip = "landing_gear_btn_blink";
constexpr const char* kBrakeClip = "brake_anim";
constexpr const char* kGearFailure = "Exception occured in helicontroller.landing gear";

// Heights of the ground rules: the aircraft rests at 2 with the gear down,
// stalls "in the air" above 2.3, banks above 2.2, and the gear button
// retracts below 4; the brake button is out below 2.1.
constexpr float kRestHeight = 2.0f;
constexpr float kAirStallHeight = 2.3f;
constexpr float kRollHeight = 2.2f;
constexpr float kGearLowHeight = 4.0f;
constexpr float kBrakeHeight = 2.1f;

// Speeds here are on the scale of throttle times boost: a throttle of 1 settles at 1 normally and
// at 1.35 with the high boost.
constexpr float kStallSpeed = 0.1f;
constexpr float kSlowSpeed = 0.3f;  // below it the pitch gain is bend_yAxis alone
constexpr float kSpeedEffectSpeed = 0.6f;
constexpr float kNormalBoost = 1.0f;
constexpr float kHighBoost = 1.35f;
// Seconds from a gear press until the gear button answers again.
constexpr double kGearLock = 6.5;
// Seconds between starting the brake clip backwards and hiding its object, so the button is seen
// leaving.
constexpr double kBrakeHideDelay = 0.67;

// Changes the world height alone; x and z stay as they were.
void setHeight(ud::GameObject& o, float y) {
  ud::Vec3 p = o.position();
  p.y = y;
  o.setPosition(p);
}

}  // namespace

void HeliController::btn_MainMenu() {
  // Shown once: a second press while the panel loads changes nothing.
  ud::GameObject& panel = *mainMenuLoading;
  if (panel.activeSelf()) return;
  // Normal time is put back first, so a slowed or stopped clock does not carry on behind the
  // loading panel.
  ud::engine().setTimeScale(1.0);
  panel.setActive(true);
}

// Each method that this code passes to invoke or invokeRepeating by name has an op entry here with
// the same string, so a rename has to change both places.
void HeliController::describe(ud::ClassBuilder<HeliController>& c) {
  c.single(instance);
  c.field("aircraft_obj", &HeliController::aircraft_obj);
  c.field("All_camera", &HeliController::All_camera);
  c.field("EnvCamera", &HeliController::EnvCamera);
  c.field("mCameraObj", &HeliController::mCameraObj);
  c.field("isPlane_Max", &HeliController::isPlane_Max);
  c.field("transform_y_val", &HeliController::transform_y_val);
  c.field("gear_hide_height", &HeliController::gear_hide_height);
  c.field("bend_yAxis", &HeliController::bend_yAxis);
  c.field("Throttle", &HeliController::Throttle);
  c.field("engineAudio", &HeliController::engineAudio);
  c.field("x1Btn", &HeliController::x1Btn);
  c.field("xxBtn", &HeliController::xxBtn);
  c.field("btnHold", &HeliController::btnHold);
  c.field("speedBoost", &HeliController::speedBoost);
  c.field("displayV", &HeliController::displayV);
  c.field("speedText", &HeliController::speedText);
  c.field("uiNeedle", &HeliController::uiNeedle);
  c.field("brakeObj", &HeliController::brakeObj);
  c.field("joyPos", &HeliController::joyPos);
  c.field("landingGear", &HeliController::landingGear);
  c.field("landingGearPressed", &HeliController::landingGearPressed);
  c.field("landingGearUnpressed", &HeliController::landingGearUnpressed);
  c.field("landingGearUnpressed_txt", &HeliController::landingGearUnpressed_txt);
  c.field("center_object", &HeliController::center_object);
  c.field("player_center_object", &HeliController::player_center_object);
  c.field("boundry_val", &HeliController::boundry_val);
  c.field("counter_val", &HeliController::counter_val);
  c.field("angleMeter", &HeliController::angleMeter);
  c.field("anim_Gear_btn", &HeliController::anim_Gear_btn);
  c.field("anim_Brake_btn", &HeliController::anim_Brake_btn);
  c.field("isFly", &HeliController::isFly);
  c.field("plane_fly", &HeliController::plane_fly);
  c.field("plane_audios", &HeliController::plane_audios);
  c.field("alert_for_Altitude", &HeliController::alert_for_Altitude);
  c.field("Speed_particles", &HeliController::Speed_particles);
  c.field("particles_activation_height", &HeliController::particles_activation_height);
  c.field("air_activation", &HeliController::air_activation);
  c.field("air_particles", &HeliController::air_particles);
  c.field("horizontalInput", &HeliController::horizontalInput);
  c.field("verticalInput", &HeliController::verticalInput);
  c.field("mainMenuLoading", &HeliController::mainMenuLoading);
  c.field("brake", &HeliController::brake);
  c.field("tiltUpSenstivity", &HeliController::tiltUpSenstivity);

  c.field("heightValText", &HeliController::heightValText);
  c.field("camera_Index", &HeliController::camera_Index);
  c.field("isPlane_Exspeed", &HeliController::isPlane_Exspeed);
  c.field("rot", &HeliController::rot);
  c.field("speed", &HeliController::speed);
  c.field("rig", &HeliController::rig);
  c.field("heightVal", &HeliController::heightVal);
  c.field("isBoost", &HeliController::isBoost);
  c.field("spText", &HeliController::spText);
  c.field("angleVal", &HeliController::angleVal);
  c.field("isLandingGear", &HeliController::isLandingGear);
  c.field("gear_anim", &HeliController::gear_anim);
  c.field("landing_Gear_btn_anim", &HeliController::landing_Gear_btn_anim);
  c.field("brake_btn_up_check", &HeliController::brake_btn_up_check);
  c.field("brake_btn_down_check", &HeliController::brake_btn_down_check);
  c.field("set_if_Fly", &HeliController::set_if_Fly);
  c.field("player_numb", &HeliController::player_numb);
  // Registered through a getter and setter pair instead of a member pointer, under the same name
  // as the flag.
  c.property("isGravity", &HeliController::gravityFlag, &HeliController::setGravityFlag);

  c.op("boostButton", &HeliController::boostButton);
  c.op("switchCamera", &HeliController::switchCamera);
  c.op("landingDownGear", &HeliController::landingDownGear);
  c.op("fuel_end_force", &HeliController::fuel_end_force);
  c.op("brakePress", &HeliController::brakePress);
  c.op("btn_MainMenu", &HeliController::btn_MainMenu);
  c.op("getComponent", &HeliController::getComponent);
  c.op("calculateHeight", &HeliController::calculateHeight);
  c.op("startSound", &HeliController::startSound);
  c.op("fly_set_false", &HeliController::fly_set_false);
  c.op("stopAnim", &HeliController::stopAnim);
  c.op("play_blink", &HeliController::play_blink);
  c.op("landingGear_false", &HeliController::landingGear_false);
  c.op("brakeObj_false", &HeliController::brakeObj_false);
  c.op("switch_start_sound", &HeliController::switch_start_sound);
  c.op("planecontroller_destroy", &HeliController::planecontroller_destroy);
}

// --- lifecycle ------------------------------------------------------------

void HeliController::onCreated() {
  // The readout is optional: the frame step writes it only when present.
  if (ud::GameObject* tagged = ud::engine().findWithTag("HieghtValueText"))
    heightValText = tagged->getComponent<ud::Text>();
  // Off until the first height sample decides whether height and speed call for it.
  Speed_particles->setActive(false);
  isGravity = false;
  camera_Index = 0;
  if (All_camera.empty()) {
    reportError("All_camera is empty: no camera switched on");
    return;
  }
  // Switches on the first camera only; the others keep their own state until switchCamera runs
  // through the list.
  All_camera[0]->setEnabled(true);
}

void HeliController::onStart() {
  instance.set(this);

  // An airborne start begins with the gear up and the gear button unlocked. A ground start begins
  // with the throttle at zero, and the gear flags keep the values they already have.
  if (isFly) {
    play_Gear_anim();
    isLandingGear = false;
    gear_anim = true;
  } else {
    Throttle->setValue(0.0f);
  }

  // A copy is needed because fly_set_false clears isFly after one second, while calculateHeight
  // must still know later how the flight began.
  set_if_Fly = isFly;
  ud::engine().app().targetFrameRate = 60;
  // isPlane_Exspeed multiplies every forward move, so 1 leaves the distances unscaled.
  if (!isPlane_Max) isPlane_Exspeed = 1;

  counter_val->setEnabled(false);
  isBoost = false;
  // Starting from the placed attitude keeps the first frame from snapping the aircraft, since step
  // 10 overwrites all three angles with `rot`.
  rot = aircraft_obj->localEulerAngles();

  // Until this call has found the Rigidbody, any frame with speed at or below the stall limit ends
  // at step 4 or 5, before attitude, speed readout and brake.
  invoke("getComponent", 0.1);
  invokeRepeating("calculateHeight", 0.1, 0.1);
  spText = speedText->getComponent<ud::Text>();
  invoke("startSound", 0.3);
  ud::engine().store().setInt("Failed", 0);
  // Despite its name, angleVal refers to the indicator object that step 9 moves and turns, not to
  // a number.
  angleVal = angleMeter->ref();
  invoke("fly_set_false", 1.0);
  alert_for_Altitude->setActive(false);
}

// The order matters: speed is settled before the stall tests and the thrust use it, steering fills
// joyPos before the angles are eased, and `rot` is written once all three angles are done. Steps 6
// and 7 use heightVal, which can be a tenth of a second old, while steps 4 and 11 read the live
// position.
void HeliController::onFrame() {
  const float dt = ud::deltaTime();

  // 1. Height readout.
  if (heightValText) heightValText->setText(ud::formatF1(heightVal));

  // 2. Speed: held at 1 through the take-off window, then the throttle.
  if (isFly)
    speed = 1.0f;
  else
    speed = ud::lerp(speed, Throttle->value() * speedBoost, dt * 0.2f);

  // 3. Tilt steering, on the phone only.
  if (ud::engine().app().platform == "Android") {
    // Sideways tilt drives both roll and heading, the other axis drives pitch. On other platforms
    // joyPos keeps whatever was last written to it.
    const ud::Vec3 a = ud::engine().input().acceleration;
    verticalInput = a.y;
    horizontalInput = a.x;
    joyPos.x = a.x;
    joyPos.y = a.y * tiltUpSenstivity * dt;
  }

  // 4 and 5. Stalls. Until the body is taken, the frame ends here.
  if (speed <= kStallSpeed && aircraft_obj->position().y > kAirStallHeight && !stallInTheAir())
    return;
  // Above 2.3 both stall steps run in the same frame and their moves add up. The comparison is in
  // double, where 0.1f is slightly more than 0.1, so a speed of exactly 0.1f passes the test in
  // step 4 but not this one.
  if (static_cast<double>(speed) <= 0.1 && !stallAnyHeight()) return;

  // 6. Pitch and thrust; the air effect by height.
  const float bend = static_cast<float>(bend_yAxis);
  // Pitch eases towards the stick times the gain. With bend_yAxis 25 and full stick the goal is 25
  // degrees at low speed and 30 from 0.3 upwards.
  if (speed < kSlowSpeed) {
    rot.x = ud::lerpAngle(rot.x, joyPos.y * bend, dt);
    // Speed 0.2 with a multiplier of 1 moves 2 units a second.
    moveForward(speed * static_cast<float>(isPlane_Exspeed) * dt * 10.0f);
    if (air_particles->activeSelf()) air_particles->setActive(false);
  } else {
    rot.x = ud::lerpAngle(rot.x, joyPos.y * (bend + 5.0f), dt);
    moveForward(speed * static_cast<float>(isPlane_Exspeed) * dt * 10.0f);
    // air_activation lowers the threshold: 100 minus 20 starts the effect above 80. At exactly 80
    // it stays as it was, and below speed 0.3 it is off at any height.
    const float airHeight = particles_activation_height - air_activation;
    if (heightVal > airHeight)
      air_particles->setActive(true);
    else if (heightVal < airHeight)
      air_particles->setActive(false);
  }

  // 7. Roll, once off the ground.
  if (heightVal > kRollHeight) rot.z = ud::lerpAngle(rot.z, joyPos.x * -25.0f, 2.0f * dt);

  // 8. Heading.
  if (joyPos.x != 0.0f) rot.y = ud::lerpAngle(rot.y, rot.y + joyPos.x * speed * 8.0f, 2.0f * dt);

  // 9. Attitude indicator, from the aircraft's rotation before this frame's.
  const ud::Quat q = aircraft_obj->localRotation();
  // The marker slides by the quaternion's x part, which is the sine of half the angle for a pure
  // pitch: 30 degrees gives about 0.259, so y becomes about 64.7.
  ud::Vec3 p = angleVal->localPosition();
  p.y = 250.0f * q.x;
  angleVal->setLocalPosition(p);
  angleVal->setLocalEulerAngles(ud::Vec3(0.0f, 0.0f, rot.z));

  // 10. The aircraft's attitude.
  aircraft_obj->setLocalEulerAngles(rot);

  // 11. Ceiling; on the ground with the gear down (and no gravity) the
  // aircraft rests at height 2.
  const float height = aircraft_obj->position().y;
  // With transform_y_val 100, an aircraft at 100 or more is put back to 99.999, just under the
  // limit. Once isGravity is set the rest height is no longer enforced here, so the body's own
  // fall is not fought at 2 or below.
  if (height > kRestHeight || isGravity) {
    const float ceiling = static_cast<float>(transform_y_val);
    if (height >= ceiling) setHeight(*aircraft_obj, ceiling - 0.001f);
  } else if (isLandingGear) {
    setHeight(*aircraft_obj, kRestHeight);
  }

  // 12. Speed readout.
  speedo();

  // 13. Brake.
  if (brake) {
    // Zeroing the boost makes the throttle's goal in step 2 zero from the next frame, so speed
    // drops by both easings while the brake is held.
    speedBoost = 0.0f;
    speed = ud::lerp(speed, 0.0f, dt);
    btnHold->setActive(true);
    ud::log("kia if main brake ka func chal raha ha");
  } else {
    // After a release the boost climbs back gradually instead of jumping. The goal is read from
    // which button is showing, so x1Btn must stay in step with isBoost.
    speedBoost = ud::lerp(speedBoost, x1Btn->activeSelf() ? kNormalBoost : kHighBoost, dt * 0.8f);
    btnHold->setActive(false);
    ud::log("yan else main brake ka func chal raha ha");
  }
}

// Returns false while the Rigidbody is unknown, which tells onFrame to stop there. Otherwise it
// turns gravity on, and neither stall step turns it off again. The forward push is 3 units a
// second times isPlane_Exspeed.
bool HeliController::stallInTheAir() {
  if (!rig) return false;
  const float dt = ud::deltaTime();
  rig->useGravity = true;
  isGravity = true;
  moveForward(1.5f * static_cast<float>(isPlane_Exspeed) * dt * 2.0f);
  // The pitch goal ignores the stick: with bend_yAxis 25 it is (25 + 5) * 1.2 = 36 degrees. Only
  // `rot` changes here; step 10 applies it.
  rot.x = ud::lerpAngle(rot.x, (static_cast<float>(bend_yAxis) + 5.0f) * 1.2f, 2.0f * dt);
  return true;
}

// Same contract and pitch goal as stallInTheAir, but without a height condition at the call and
// with a push of 20 units a second instead of 3.
bool HeliController::stallAnyHeight() {
  if (!rig) return false;
  const float dt = ud::deltaTime();
  rig->useGravity = true;
  isGravity = true;
  moveForward(2.0f * static_cast<float>(isPlane_Exspeed) * dt * 10.0f);
  rot.x = ud::lerpAngle(rot.x, (static_cast<float>(bend_yAxis) + 5.0f) * 1.2f, 2.0f * dt);
  return true;
}

// Moves the object directly and not through the body's velocity. The distance is not scaled here,
// so callers must already have multiplied it by the frame time.
void HeliController::moveForward(float distance) {
  aircraft_obj->translate(ud::Vec3(0.0f, 0.0f, distance));
}

// --- the 10 Hz height sample --------------------------------------------------

void HeliController::calculateHeight() {
  // Everything below works from this one sample. With gear_hide_height 50, the gear button is
  // hidden below 4, may appear from 4 up to 50, and is hidden again from 50.
  heightVal = aircraft_obj->position().y;

  if (heightVal < static_cast<float>(gear_hide_height)) {
    if (heightVal < kGearLowHeight) {
      if (landingGear->activeSelf()) landing_Gear_btn_down();
    } else if (!landingGear->activeSelf() && gear_anim && !isGravity) {
      anim_Gear_btn->setSpeed(kGearClip, 1.0f);
      anim_Gear_btn->play(kGearClip);
      ud::log("tyre auto on/off ho rahy han");
      landingGear->setActive(true);
      // Arms landing_Gear_btn_down, which plays the closing clip only after an opening one.
      landing_Gear_btn_anim = true;
      invoke("play_blink", 1.0);
      // Runs once after a ground start, giving the button its gear-down look. Setting the flag
      // keeps later appearances from overwriting the player's choice.
      if (!set_if_Fly) {
        set_if_Fly = true;
        landingGearPressed->setActive(true);
        landingGearUnpressed->setActive(false);
        landingGearUnpressed_txt->setActive(false);
      }
    }

    // The brake button is offered only with the gear down and the aircraft practically on the
    // ground.
    if (isLandingGear) {
      if (heightVal < kBrakeHeight) {
        brake_btn_up();
        ud::log("uuuuuuuuuuuuuuuuuuuuuuuuuuuffffffffffffffffffffffffffff");
      } else if (static_cast<double>(heightVal) > 2.1) {
        brake_btn_down();
        ud::log("uuuuuuuuuuuuuuuuuuuuuuuuuuuffffffffffffffffffffffffffffff yaha else main ha ab");
      }
    }

    alert_for_Altitude->setActive(false);
  } else if (landingGear->activeSelf()) {
    // Can be reached on two samples in a row, as the object is hidden only 0.1 s later; the flag
    // inside lets just the first one act.
    landing_Gear_btn_down();
    ud::log("yaha par kb ata ha");
  }

  // Needs both conditions: a high but slow aircraft shows no speed effect, nor does a fast one
  // near the ground.
  Speed_particles->setActive(heightVal > particles_activation_height && speed > kSpeedEffectSpeed);

  // boundry_val is a radius and 0 turns the test off. At or inside it the counter is hidden;
  // outside it this step changes nothing.
  if (boundry_val != 0 &&
      glm::distance(player_center_object->position(), center_object->position()) <=
          static_cast<float>(boundry_val))
    counter_val->setEnabled(false);
}

void HeliController::landing_Gear_btn_down() {
  if (!landing_Gear_btn_anim) return;
  landing_Gear_btn_anim = false;
  // Negative speed plays the clip backwards, so it has to start from its end; from time 0 there
  // would be nothing left to play.
  anim_Gear_btn->setSpeed(kGearClip, -1.0f);
  anim_Gear_btn->setTime(kGearClip, anim_Gear_btn->length(kGearClip));
  anim_Gear_btn->play(kGearClip);
  invoke("landingGear_false", 0.1);
}

void HeliController::landingGear_false() {
  landingGear->setActive(false);
}

void HeliController::play_blink() {
  anim_Gear_btn->play(kGearBlinkClip);
}

// The two check flags form a latch. The sample calls this up to ten times a second near the
// ground, and only the first call after a brake_btn_down plays the clip; it then arms the opposite
// move.
void HeliController::brake_btn_up() {
  if (!brake_btn_up_check) return;
  brake_btn_up_check = false;
  anim_Brake_btn->setSpeed(kBrakeClip, 1.0f);
  anim_Brake_btn->play(kBrakeClip);
  brakeObj->setActive(true);
  brake_btn_down_check = true;
}

void HeliController::brake_btn_down() {
  if (!brake_btn_down_check) return;
  brake_btn_down_check = false;
  brake_btn_up_check = true;
  // Backwards from the end, like the gear button; the object stays active meanwhile so the clip
  // can be seen.
  anim_Brake_btn->setSpeed(kBrakeClip, -1.0f);
  anim_Brake_btn->setTime(kBrakeClip, anim_Brake_btn->length(kBrakeClip));
  anim_Brake_btn->play(kBrakeClip);
  invoke("brakeObj_false", kBrakeHideDelay);
}

void HeliController::brakeObj_false() {
  brakeObj->setActive(false);
}

// --- readouts ------------------------------------------------------------------

void HeliController::speedo() {
  // At speed 1 displayV is 280, the text shows 280 / 1.5, about 186.7 before formatting, and the
  // needle stands at 108 - 140 = -32 degrees. At speed 0 the needle is at 108.
  displayV = speed * 280.0f;
  spText->setText(ud::format000(speed * 280.0f / 1.5f));
  ud::Vec3 e = uiNeedle->localEulerAngles();
  e.z = 108.0f - 0.5f * displayV;
  uiNeedle->setLocalEulerAngles(e);
}

// --- buttons -------------------------------------------------------------------

void HeliController::boostButton() {
  // The multiplier jumps at once to the value step 13 would otherwise ease towards. Swapping the
  // buttons is part of the state, because that step looks at x1Btn to choose its goal.
  isBoost = !isBoost;
  if (isBoost) {
    speedBoost = kHighBoost;
    x1Btn->setActive(false);
    xxBtn->setActive(true);
  } else {
    speedBoost = kNormalBoost;
    x1Btn->setActive(true);
    xxBtn->setActive(false);
  }
}

void HeliController::brakePress(bool held) {
  // Only records the state; onFrame does the braking for as long as it stays true.
  brake = held;
}

void HeliController::switchCamera() {
  if (All_camera.empty()) {
    reportError("All_camera is empty: no camera to switch to");
    return;
  }
  const auto count = static_cast<std::int32_t>(All_camera.size());
  camera_Index += 1;
  // Wraps round: with three cameras, index 2 becomes 3 and then 0. A negative index, possible
  // since the field is registered, also returns to 0.
  if (camera_Index >= count || camera_Index < 0) camera_Index = 0;
  ud::log("Camera Index  ::::" + ud::toText(camera_Index));

  for (std::int32_t i = 0; i < count; ++i) {
    ud::Camera& camera = *All_camera[static_cast<std::size_t>(i)];
    if (i != camera_Index) {
      camera.setEnabled(false);
      continue;
    }
    camera.setEnabled(true);
    // Two engine sounds alternate with the view: the camera tagged MainCamera hears engineAudio,
    // any other hears the source on plane_fly's object.
    ud::AudioSource* flight = plane_fly->gameObject().getComponent<ud::AudioSource>();
    if (camera.gameObject().compareTag("MainCamera")) {
      engineAudio->mute = false;
      flight->mute = true;
      ud::log("All_camera[i]...." + camera.gameObject().text("Camera"));
    } else {
      engineAudio->mute = true;
      flight->mute = false;
    }
  }
}

void HeliController::landingDownGear() {
  ud::log("Player_numb check:" + ud::toText(player_numb));
  // gear_anim acts as the lock: a completed press clears it and stopAnim sets it again after 6.5
  // seconds, so presses in between are ignored.
  if (!gear_anim) return;
  try {
    isLandingGear = !isLandingGear;
    if (!isLandingGear) {
      landingGearPressed->setActive(false);
      landingGearUnpressed->setActive(true);
      landingGearUnpressed_txt->setActive(true);
      gearRise_Anim(true, false);
      ud::log("yaha par tyre bnd hoty han");
      // Hidden directly, because calculateHeight leaves the brake button alone while the gear is
      // up.
      brakeObj->setActive(false);
      gear_anim = false;
    } else {
      landingGearPressed->setActive(true);
      gearRise_Anim(false, true);
      ud::log("yaha par khul rahy hain");
      // Lowering the gear cuts to EnvCamera. camera_Index is untouched, so the next switchCamera
      // carries on from the view before the cut.
      for (const ud::Ref<ud::Camera>& camera : All_camera) camera->setEnabled(false);
      EnvCamera->setEnabled(true);
      gear_anim = false;
      landingGearUnpressed->setActive(false);
      landingGearUnpressed_txt->setActive(false);
    }
  } catch (const std::exception& e) {
    ud::log(std::string(kGearFailure) + e.what());
  } catch (const ud::MissingReference& missing) {
    // The exception carries the address of the empty reference, which is matched to a registered
    // field to log its name; failing that, the exception's own name is used, then a general
    // phrase.
    const ud::FieldInfo* field = classInfo().fieldAt(*this, missing.address);
    const std::string what = field                   ? field->name
                             : !missing.name.empty() ? missing.name
                                                     : std::string("a reference");
    ud::log(std::string(kGearFailure) + "MissingReference: " + what + " is empty");
  }
}

// The same push as stallInTheAir without the pitch change. It covers one frame's time, so a
// lasting push takes a call every frame, and `rig` must already have been found.
void HeliController::fuel_end_force() {
  rig->useGravity = true;
  isGravity = true;
  moveForward(1.5f * static_cast<float>(isPlane_Exspeed) * ud::deltaTime() * 2.0f);
}

// --- gear ----------------------------------------------------------------------

void HeliController::gearRise_Anim(bool gearUp, bool land) {
  // Only model 0 exists here, and its gear is not drawn: the moves are logged.
  if (player_numb == 0) {
    if (gearUp) ud::log("Player_numb check [gearRise](gearup) Case main case0:" + ud::toText(0));
    if (land) ud::log("Player_numb check [gearRise](land) Case main case0:" + ud::toText(0));
  }
  // Scheduled for every model, including those that log nothing, since this is what unlocks the
  // gear button.
  invoke("stopAnim", kGearLock);
}

void HeliController::play_Gear_anim() {
  if (player_numb != 0) return;
  ud::log("Player has slected " + ud::toText(player_numb));
  ud::log("Gear of Heli");
}

void HeliController::stopAnim() {
  // Stops no clip: it ends the lock, so landingDownGear works and the gear button may appear
  // again.
  gear_anim = true;
}

// --- delayed calls -------------------------------------------------------------

void HeliController::getComponent() {
  rig = aircraft_obj->getComponent<ud::Rigidbody>();
  if (!rig) reportError("aircraft_obj has no Rigidbody: the stall steps end every frame");
}

void HeliController::fly_set_false() {
  // Ends the hold at speed 1; from the next frame speed eases from there towards the throttle.
  isFly = false;
}

void HeliController::startSound() {
  // A stored negative value leaves the engine without its clip and its mute unchanged; with
  // nothing stored, the default of 0 lets the sound start.
  if (ud::engine().store().getInt("health_Index", 0) < 0) return;
  if (plane_audios.empty()) {
    reportError("plane_audios is empty: no engine clip");
    return;
  }
  engineAudio->setClip(plane_audios[0]);
  engineAudio->mute = false;
}

void HeliController::switch_start_sound() {
  if (plane_audios.empty()) {
    reportError("plane_audios is empty: no engine clip");
    return;
  }
  // Sets the same clip as startSound but leaves mute alone, so the choice made by switchCamera
  // holds.
  engineAudio->setClip(plane_audios[0]);
}

void HeliController::planecontroller_destroy() {
  for (const ud::Ref<ud::Camera>& camera : All_camera) camera->setEnabled(false);
  // Switched on last, so it ends up enabled even if it is also in All_camera.
  mCameraObj->setEnabled(true);
}

UD_REGISTER_COMPONENT(HeliController)
