/*
 * Drives the helicopter through two flags: StartHeli schedules TurnOn, which sets EngineON for the
 * climb, and reaching the start height swaps EngineON for isStart, which lets the physics step
 * steer. In controlled flight that step updates heading and bank, then Move ramps the throttle and
 * advances the object, and UpDown writes the rotation. Both sliders must be assigned before the
 * phases that read them. HeliDestroy ends it all by setting isDestroyed, which the physics step
 * tests first.
 */
#include "flight/TolvikHelicopter.h"

#include <string>

#include "ads/CustomAnalytics.h"
#include "core/GameManager.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "flight/FollowTargetCamera.h"
#include "flight/FuelController.h"
#include "flight/UIController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"
#include "platform/widgets/Slider.h"
#include "ui/Fader.h"
#include "ui/ModeSelection.h"

void TolvikHelicopter::describe(ud::ClassBuilder<TolvikHelicopter>& c) {
  c.single(Instance);
  c.field("Forward_Speed", &TolvikHelicopter::Forward_Speed);
  c.field("Forward_Speed_Factor", &TolvikHelicopter::Forward_Speed_Factor);
  c.field("RightLeft_RotateSpeed", &TolvikHelicopter::RightLeft_RotateSpeed);
  c.field("Throttle", &TolvikHelicopter::Throttle);
  c.field("Up_downHandle", &TolvikHelicopter::Up_downHandle);
  c.field("Rotateleft", &TolvikHelicopter::Rotateleft);
  c.field("Rotateright", &TolvikHelicopter::Rotateright);
  c.field("HeliBody", &TolvikHelicopter::HeliBody);
  c.field("MaxVerticalTilt", &TolvikHelicopter::MaxVerticalTilt);
  c.field("MaxHorizontalTilt", &TolvikHelicopter::MaxHorizontalTilt);
  c.field("TiltSpeed", &TolvikHelicopter::TiltSpeed);
  c.field("VerticalTiltSpeed", &TolvikHelicopter::VerticalTiltSpeed);
  c.field("TargetRotation", &TolvikHelicopter::TargetRotation);
  c.field("xTargetRot", &TolvikHelicopter::xTargetRot);
  c.field("RotorSpeed", &TolvikHelicopter::RotorSpeed);
  c.field("startHieght", &TolvikHelicopter::startHieght);
  c.field("isStart", &TolvikHelicopter::isStart);
  c.field("EngineON", &TolvikHelicopter::EngineON);
  c.field("ThrottleSpeed", &TolvikHelicopter::ThrottleSpeed);
  c.field("cage", &TolvikHelicopter::cage);
  c.field("CageDoor", &TolvikHelicopter::CageDoor);
  c.field("isAttachCage", &TolvikHelicopter::isAttachCage);
  c.field("waterTank", &TolvikHelicopter::waterTank);
  c.field("waterParticles", &TolvikHelicopter::waterParticles);
  c.field("isAttachWaterTank", &TolvikHelicopter::isAttachWaterTank);
  c.field("isDestroyed", &TolvikHelicopter::isDestroyed);
  c.field("DestructionHeli", &TolvikHelicopter::DestructionHeli);
  c.field("MainCamTarget", &TolvikHelicopter::MainCamTarget);
  c.field("StartCamTarget", &TolvikHelicopter::StartCamTarget);
  c.field("MyAud", &TolvikHelicopter::MyAud);
  c.field("FuelConsumeFactor", &TolvikHelicopter::FuelConsumeFactor);

  c.op("StartHeli", &TolvikHelicopter::StartHeli);
  c.op("TurnOn", &TolvikHelicopter::TurnOn);
  c.op("ReachOnStartHieght", &TolvikHelicopter::ReachOnStartHieght);
  c.op("Move", &TolvikHelicopter::Move);
  c.op("UpDown", &TolvikHelicopter::UpDown);
  c.op("Rotate_Left", &TolvikHelicopter::Rotate_Left);
  c.op("Rotate_Right", &TolvikHelicopter::Rotate_Right);
  c.op("HeliDestroy", &TolvikHelicopter::HeliDestroy);
  c.op("AttachCage", &TolvikHelicopter::AttachCage);
  c.op("AttachWaterTank", &TolvikHelicopter::AttachWaterTank);
  c.op("ThrowWater", &TolvikHelicopter::ThrowWater);
  c.op("OpenCageDoor", &TolvikHelicopter::OpenCageDoor);
  c.op("CloseCageDoor", &TolvikHelicopter::CloseCageDoor);

  // The throttle ramp divides by the ramp time.
  c.check([](const TolvikHelicopter& h) -> ud::Status {
    // Written as a negated test so that NaN is refused along with 0 and negative values.
    if (!(h.Forward_Speed_Factor > 0.0f))
      return ud::fail("Forward_Speed_Factor must be above 0 (seconds)");
    return {};
  });
}

void TolvikHelicopter::onCreated() {
  Instance.set(this);
  // A source assigned in the scene data is kept; the lookup only fills an empty reference.
  // RotorSound falls back to this same reference.
  if (!MyAud) MyAud = gameObject().getComponent<ud::AudioSource>();
}

void TolvikHelicopter::StartHeli() {
  FollowTargetCamera& camera = *FollowTargetCamera::Instance;
  camera.Target = StartCamTarget;
  camera.StartFollow = true;
  // The rotor turns at idle speed throughout the delay, since the physics step does not touch
  // RotorSpeed until EngineON is set.
  RotorSpeed = kRotorIdle;
  MyAud->setEnabled(true);
  // The delayed calls in this class go by name, and the names match the ops registered in
  // describe, so a rename has to change both.
  invoke("TurnOn", kTurnOnDelay);
  // Fuel consumption is started here at once, not after the delay, so the wait on the ground
  // counts too.
  FuelController::Instance->StartConsume(FuelConsumeFactor);
}

void TolvikHelicopter::TurnOn() {
  EngineON = true;
}

void TolvikHelicopter::onPhysics() {
  if (isDestroyed) return;
  const float dt = ud::deltaTime();
  if (EngineON) {
    // The start climb goes on whatever the level's flags say.
    if (gameObject().position().y < startHieght) {
      gameObject().translate(ud::Vec3(0.0f, kClimbSpeed * dt, 0.0f));
    } else {
      // Control passes over within this same step: isStart is now true, so the code below goes on
      // to the first controlled movement unless a level flag stops it.
      isStart = true;
      EngineON = false;
      ReachOnStartHieght();
    }
    // The rotor follows the slider itself, not the ramped throttle: a slider at 0.5 gives 500 +
    // 500 * 0.5 = 750.
    RotorSpeed = kRotorIdle + kRotorIdle * Throttle->value();
  }
  if (!isStart) return;
  const GameManager& game = *GameManager::Instance;
  // Returning here leaves the ramped throttle, heading and bank as they are, so flight resumes
  // from the same state after a pause.
  if (game.isPaused || game.isCompleted || game.isOver) return;

  float bank = 0.0f;
  // Left wins when both turn flags are set. With neither set the bank target stays 0, which levels
  // the body.
  if (Rotateleft) {
    xTargetRot.y -= RightLeft_RotateSpeed * dt;
    bank = MaxHorizontalTilt;
  } else if (Rotateright) {
    xTargetRot.y += RightLeft_RotateSpeed * dt;
    bank = -MaxHorizontalTilt;
  }
  // Closes a fraction of the remaining gap per step: with TiltSpeed 2 and a 0.02 s step that is
  // 4%, so a bank of 0 heading for 20 first moves to 0.8.
  TargetRotation.z = ud::lerp(TargetRotation.z, bank, TiltSpeed * dt);
  // Only the visible body banks, in local angles. The heading belongs to the whole object and is
  // written in UpDown.
  HeliBody->setLocalEulerAngles(TargetRotation);

  // Move runs before UpDown, so the advance uses the rotation written in the previous step; the
  // new heading and pitch take effect on the next one.
  Move();
  UpDown();
  RotorSpeed = kRotorIdle + kRotorIdle * Throttle->value();
}

void TolvikHelicopter::Move() {
  const float dt = ud::deltaTime();
  const float v = Throttle->value();
  if (v > ThrottleSpeed) {
    // The ramp rate is constant: with a factor of 10 and a 0.02 s step the throttle gains 0.002,
    // so going from 0 to 1 takes 500 steps.
    ThrottleSpeed += dt / Forward_Speed_Factor;
    if (ThrottleSpeed > v) ThrottleSpeed = v;
  } else if (ThrottleSpeed > 0.0f) {
    // No lower cap: the next step raises it back, capped at v, so it settles
    // on v (exactly 0 when v is 0).
    ThrottleSpeed -= dt / Forward_Speed_Factor;
  }
  gameObject().translate(ud::Vec3(0.0f, 0.0f, Forward_Speed * ThrottleSpeed * dt));
}

void TolvikHelicopter::UpDown() {
  const float dt = ud::deltaTime();
  const float u = Up_downHandle->value();
  const float pitch = u != 0.0f ? MaxVerticalTilt * u : 0.0f;
  xTargetRot.x = ud::lerp(xTargetRot.x, pitch, VerticalTiltSpeed * dt);
  // Sets the full world rotation from xTargetRot, so a turn applied to the object elsewhere is
  // overwritten on the next controlled step. To change the heading, change xTargetRot.y.
  gameObject().setEulerAngles(xTargetRot);
}

void TolvikHelicopter::Rotate_Left(bool status) {
  Rotateleft = status;
}

void TolvikHelicopter::Rotate_Right(bool status) {
  Rotateright = status;
}

void TolvikHelicopter::ReachOnStartHieght() {
  FollowTargetCamera::Instance->Target = MainCamTarget;
  UIController::Instance->ShowHeliControls();
  // The cage or tank appears while the screen is covered (1 s to 3 s).
  if (isAttachCage) {
    Fader::Instance->Fade(1.0f, 1.0f, 1.0f, Fader::fadeInOut);
    invoke("AttachCage", 2.0);
  } else if (isAttachWaterTank) {
    Fader::Instance->Fade(1.0f, 1.0f, 1.0f, Fader::fadeInOut);
    invoke("AttachWaterTank", 2.0);
  }
}

void TolvikHelicopter::HeliDestroy() {
  SoundManager::Instance->PlayBlastSound();
  // Stops the physics step at its first line; nothing in this class clears the flag again.
  isDestroyed = true;
  MyAud->setEnabled(false);
  ud::GameObject& self = gameObject();
  // The wreck takes the helicopter's position and rotation, so it appears exactly where the
  // helicopter was when it is switched off below.
  ud::engine().instantiate(DestructionHeli, self.position(), self.rotation());
  UIController::Instance->HideHeliControls();
  self.setActive(false);
  CustomAnalytics::EventMessage("heli_explode_at_" + ud::toText(Preferences::Instance().Level()) +
                                "_of_" + ModeSelection::gameMode);
  ud::log("Heli Copter Destroyed");
  GameManager::Instance->GameOver(5.0f);
}

void TolvikHelicopter::AttachCage() {
  cage->setActive(true);
}

void TolvikHelicopter::AttachWaterTank() {
  waterTank->setActive(true);
}

void TolvikHelicopter::ThrowWater() {
  waterParticles->setActive(true);
}

void TolvikHelicopter::OpenCageDoor() {
  // The angles are a target, not an amount to add: closing goes to zero, so the door's shut pose
  // must be a local rotation of (0, 0, 0).
  ud::engine().tweens().rotateLocal(*CageDoor, ud::Vec3(0.0f, -90.0f, 0.0f), 2.0);
}

void TolvikHelicopter::CloseCageDoor() {
  ud::engine().tweens().rotateLocal(*CageDoor, ud::Vec3(0.0f), 2.0);
}

UD_REGISTER_COMPONENT(TolvikHelicopter)
