// The fixed-wing aircraft: a throttle sets a target speed that the aircraft
// approaches slowly, the aircraft always moves along its nose, device tilt
// pitches, rolls and turns it, a boost toggle raises the top speed, a brake
// bleeds speed off, and a stall (speed near zero) switches gravity on and
// drops the nose. Around the flight model it runs the cockpit: height and
// speed readouts, the needle, the attitude indicator, the landing-gear button
// (out only in the approach band of heights), the brake button (out only on
// the ground with the gear down), speed and air effects by height and speed,
// and camera cycling that swaps the engine sound for the in-flight sound.
//
// No other component refers to it. Its buttons call boostButton,
// switchCamera, landingDownGear and brakePress (a hold button: onPress and
// onRelease); the throttle is its own slider.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {
class Animation;
class AudioSource;
class Camera;
class Rigidbody;
class Slider;
class Text;
}  // namespace ud

class HeliController : public ud::Component {
  UD_COMPONENT(HeliController)

  // Registered before the first frame; nothing reads it.
  static inline ud::Single<HeliController> instance{"HeliController.instance"};
  // Gravity has been switched on by a stall or by fuel_end_force; once true
  // it stays true for the scene (cleared when a controller is created).
  static inline bool isGravity = false;

  // --- designer data ---
  ud::ObjectRef aircraft_obj;  // its body is taken 0.1 s after start
  std::vector<ud::Ref<ud::Camera>> All_camera;
  ud::Ref<ud::Camera> EnvCamera;       // switched on when the gear is lowered
  ud::Ref<ud::Camera> mCameraObj;      // planecontroller_destroy's camera
  bool isPlane_Max = false;            // keeps the forward-speed factor at 5
  std::int32_t transform_y_val = 150;  // ceiling height
  std::int32_t gear_hide_height = 30;  // top of the gear button's band
  std::int32_t bend_yAxis = 10;        // pitch gain
  ud::Ref<ud::Slider> Throttle;
  ud::Ref<ud::AudioSource> engineAudio;
  ud::ObjectRef x1Btn;    // boost button, normal face
  ud::ObjectRef xxBtn;    // boost button, boosted face
  ud::ObjectRef btnHold;  // shown while braking
  float speedBoost = 1.1f;
  float displayV = 0.0f;    // speed x 280, for the needle
  ud::ObjectRef speedText;  // carries the speed readout's text
  ud::ObjectRef uiNeedle;
  ud::ObjectRef brakeObj;                  // the brake button
  ud::Vec2 joyPos{0.0f};                   // x roll and turn, y pitch
  ud::ObjectRef landingGear;               // the gear button
  ud::ObjectRef landingGearPressed;        // gear-down face
  ud::ObjectRef landingGearUnpressed;      // gear-up face
  ud::ObjectRef landingGearUnpressed_txt;  // and its label
  ud::ObjectRef center_object;             // centre of the flying area
  ud::ObjectRef player_center_object;      // the aircraft's reference point
  std::int32_t boundry_val = 0;            // radius of the flying area; 0: no area test
  ud::Ref<ud::Text> counter_val;           // the flying-area display; only ever switched off
  ud::ObjectRef angleMeter;                // attitude indicator
  ud::Ref<ud::Animation> anim_Gear_btn;    // "landing_gear_btn", "landing_gear_btn_blink"
  ud::Ref<ud::Animation> anim_Brake_btn;   // "brake_anim"
  bool isFly = false;                      // starts airborne; cleared 1 s after start
  ud::Ref<ud::AudioSource> plane_fly;      // in-flight sound
  std::vector<ud::ClipName> plane_audios;  // engine clips; entry 0 is used
  ud::ObjectRef alert_for_Altitude;        // only ever hidden
  ud::ObjectRef Speed_particles;
  float particles_activation_height = 10.0f;
  float air_activation = 15.0f;  // below particles_activation_height
  ud::ObjectRef air_particles;
  float horizontalInput = 0.0f;  // last accelerometer x
  float verticalInput = 0.0f;    // last accelerometer y
  bool brake = false;            // braking while true (the held brake button)
  float tiltUpSenstivity = 10.0f;
  // The loading panel that takes the player back to the main menu (its
  // SplashLoading loads the scene once shown).
  ud::ObjectRef mainMenuLoading;

  // --- runtime state (registered too, so the driver and tests read it) ---
  ud::Ref<ud::Text> heightValText;  // found by tag at creation
  std::int32_t camera_Index = 0;
  std::int32_t isPlane_Exspeed = 5;  // forward-speed factor
  ud::Vec3 rot{0.0f};                // pitch, heading, roll written to the aircraft each frame
  float speed = 0.0f;                // in throttle units
  ud::Ref<ud::Rigidbody> rig;
  float heightVal = 0.0f;  // sampled every 0.1 s
  bool isBoost = false;
  ud::Ref<ud::Text> spText;
  ud::ObjectRef angleVal;             // the attitude indicator's rect (its local position)
  bool isLandingGear = true;          // gear down
  bool gear_anim = true;              // the gear may be operated
  bool landing_Gear_btn_anim = true;  // the gear button is out
  bool brake_btn_up_check = true;
  bool brake_btn_down_check = true;
  bool set_if_Fly = false;       // switched to the gear-down face since start
  std::int32_t player_numb = 0;  // aircraft model; nothing sets it

  void onCreated() override;
  void onStart() override;
  void onFrame() override;

  // Buttons.
  void boostButton();
  void switchCamera();
  void landingDownGear();
  void fuel_end_force();
  void brakePress(bool held);  // the brake button's press (true) and release (false)
  void btn_MainMenu();         // back to the main menu, through the loading panel

  // Delayed and repeating calls.
  void getComponent();
  void calculateHeight();
  void startSound();
  void fly_set_false();
  void stopAnim();
  void play_blink();
  void landingGear_false();
  void brakeObj_false();

  // Called by nothing in the game.
  void switch_start_sound();
  void planecontroller_destroy();

  void play_Gear_anim();
  void speedo();
  void landing_Gear_btn_down();
  void brake_btn_up();
  void brake_btn_down();
  void gearRise_Anim(bool gearUp, bool land);

  static void describe(ud::ClassBuilder<HeliController>& c);

 private:
  bool gravityFlag() const { return isGravity; }
  void setGravityFlag(bool on) { isGravity = on; }
  // The two stall steps; false when the body is not taken yet, which ends
  // the frame there.
  bool stallInTheAir();
  bool stallAnyHeight();
  void moveForward(float distance);
};
