// The player's helicopter and its kinematic flight model. Three phases: the
// engine start (rotor spins up, fuel starts, nothing moves for 3 s), the
// start climb (straight up at 5 units/s to startHieght), then controlled
// flight: the throttle slider sets a forward speed through a linear ramp,
// the up/down slider pitches the nose, and the turn buttons change the
// heading while the body banks. The flight model runs in the physics step.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {
class Slider;
class AudioSource;
}  // namespace ud

class TolvikHelicopter : public ud::Component {
  UD_COMPONENT(TolvikHelicopter)

  static inline ud::Single<TolvikHelicopter> Instance{"TolvikHelicopter.Instance"};
  float Forward_Speed = 0.0f;          // units/s at a ramped throttle of 1
  float Forward_Speed_Factor = 10.0f;  // seconds for the ramp to go from 0 to 1
  float RightLeft_RotateSpeed = 0.0f;  // degrees/s while a turn button is held
  ud::Ref<ud::Slider> Throttle;
  ud::Ref<ud::Slider> Up_downHandle;
  bool Rotateleft = false;
  bool Rotateright = false;
  ud::ObjectRef HeliBody;  // the visible body, which banks
  float MaxVerticalTilt = 0.0f;
  float MaxHorizontalTilt = 0.0f;
  float TiltSpeed = 0.0f;
  float VerticalTiltSpeed = 0.0f;
  ud::Vec3 TargetRotation{0.0f};  // body's local Euler angles; z is the bank
  ud::Vec3 xTargetRot{0.0f};      // world Euler angles: x pitch, y heading, z fixed
  float RotorSpeed = 0.0f;
  float startHieght = 15.0f;
  bool isStart = false;        // controlled flight on
  bool EngineON = false;       // start climb running
  float ThrottleSpeed = 0.0f;  // the ramped throttle
  ud::ObjectRef cage;
  ud::ObjectRef CageDoor;
  bool isAttachCage = false;
  ud::ObjectRef waterTank;
  ud::ObjectRef waterParticles;
  bool isAttachWaterTank = false;
  bool isDestroyed = false;
  ud::TemplateName DestructionHeli;
  ud::ObjectRef MainCamTarget;
  ud::ObjectRef StartCamTarget;
  ud::Ref<ud::AudioSource> MyAud;  // the object's own source when left empty
  float FuelConsumeFactor = 0.0f;

  void onCreated() override;
  void onPhysics() override;

  void StartHeli();
  void TurnOn();
  void ReachOnStartHieght();
  void Move();
  void UpDown();
  void Rotate_Left(bool status);
  void Rotate_Right(bool status);
  void HeliDestroy();
  void AttachCage();
  void AttachWaterTank();
  void ThrowWater();
  void OpenCageDoor();
  void CloseCageDoor();

  // Engine start to climb; climb speed; rotor speeds.
  static constexpr double kTurnOnDelay = 3.0;
  static constexpr float kClimbSpeed = 5.0f;
  static constexpr float kRotorIdle = 500.0f;

  static void describe(ud::ClassBuilder<TolvikHelicopter>& c);
};
