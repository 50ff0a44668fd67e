/*
 * Replaces the helicopter's two slider references with this component's own at start-up, so the
 * flight step reads the widgets directly and no slider values pass through here. The turn handlers
 * only store flags, which the next controlled physics step turns into heading and bank.
 */
#include "flight/HeliInputController.h"

#include "flight/TolvikHelicopter.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Slider.h"

void HeliInputController::describe(ud::ClassBuilder<HeliInputController>& c) {
  c.field("Throttle", &HeliInputController::Throttle);
  c.field("Up_downHandle", &HeliInputController::Up_downHandle);
  c.op("Rotate_Left", &HeliInputController::Rotate_Left);
  c.op("Rotate_Right", &HeliInputController::Rotate_Right);
}

void HeliInputController::onStart() {
  // Runs after the spawner has switched the helicopter on (its order is lower).
  TolvikHelicopter& heli = *TolvikHelicopter::Instance;
  heli.Throttle = Throttle;
  heli.Up_downHandle = Up_downHandle;
}

void HeliInputController::Rotate_Left(bool status) {
  TolvikHelicopter::Instance->Rotateleft = status;
}

void HeliInputController::Rotate_Right(bool status) {
  TolvikHelicopter::Instance->Rotateright = status;
}

UD_REGISTER_COMPONENT(HeliInputController)
