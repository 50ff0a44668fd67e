/*
 * Moves the control panel by tweening its local position between two fixed points, and offers
 * small switches for the sliders and the start button. The helicopter calls the show and hide
 * methods through Instance when its start climb ends and when it is destroyed. The methods use the
 * scene references without testing them, so these must be assigned.
 */
#include "flight/UIController.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "platform/widgets/Slider.h"

namespace {

// The panel's local positions: shown, and out of view above the screen.
const ud::Vec3 kShown{0.0f, 0.0f, 0.0f};
const ud::Vec3 kHidden{0.0f, 1126.0f, 0.0f};
constexpr double kSlideTime = 1.0;

}  // namespace

void UIController::describe(ud::ClassBuilder<UIController>& c) {
  c.single(Instance);
  c.field("HeliControlsUI", &UIController::HeliControlsUI);
  c.field("Throttle", &UIController::Throttle);
  c.field("UpDownSlider", &UIController::UpDownSlider);
  c.field("StartEngineBtn", &UIController::StartEngineBtn);
  c.op("ShowHeliControls", &UIController::ShowHeliControls);
  c.op("HideHeliControls", &UIController::HideHeliControls);
  c.op("ResetInputs", &UIController::ResetInputs);
  c.op("ResetUpDown_Handle", &UIController::ResetUpDown_Handle);
  c.op("enableThrottle", &UIController::enableThrottle);
  c.op("enableUpDownSlider", &UIController::enableUpDownSlider);
  c.op("EnableStartEngineBtn", &UIController::EnableStartEngineBtn);
  c.op("DisableStartEngineBtn", &UIController::DisableStartEngineBtn);
}

void UIController::onCreated() {
  Instance.set(this);
}

void UIController::ShowHeliControls() {
  ud::log("Show Heli");
  ud::engine().tweens().moveLocal(*HeliControlsUI, kShown, kSlideTime);
}

void UIController::HideHeliControls() {
  ud::engine().tweens().moveLocal(*HeliControlsUI, kHidden, kSlideTime);
}

// Resets the throttle slider only; the up/down slider has its own reset. The helicopter's ramped
// throttle is not touched here, so forward speed falls off gradually through its ramp.
void UIController::ResetInputs() {
  Throttle->setValue(0.0f);
}

void UIController::ResetUpDown_Handle() {
  UpDownSlider->setValue(0.0f);
}

// Switches the slider component and leaves its value alone, so a caller that also wants zero
// throttle must call ResetInputs.
void UIController::enableThrottle(bool status) {
  Throttle->setEnabled(status);
}

void UIController::enableUpDownSlider(bool status) {
  UpDownSlider->setEnabled(status);
}

void UIController::EnableStartEngineBtn() {
  StartEngineBtn->setActive(true);
}

// Deactivates the whole button object, where the slider switches above only disable a component.
void UIController::DisableStartEngineBtn() {
  StartEngineBtn->setActive(false);
}

UD_REGISTER_COMPONENT(UIController)
