/*
 * Opens the rescue button at start if enough levels are unlocked, then answers the three buttons.
 * Both mode buttons raise the same loading panel, then record the choice twice: as a number in
 * Preferences and as the code in gameMode. Back changes neither.
 */
#include "ui/ModeSelection.h"

#include "ads/CustomAnalytics.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Button.h"
#include "ui/Panels.h"

namespace {

// Rescue opens once the player has unlocked level 11.
constexpr std::int32_t kRescueNeedsMoreThan = 10;

}  // namespace

// The scene gives the rescue button locked (not interactable, lock shown);
// it is opened here and never locked by code.
void ModeSelection::onStart() {
  // At 10 this returns and the button stays as the scene set it; 11 goes on to open it.
  if (Preferences::Instance().LevelUnlock() <= kRescueNeedsMoreThan) return;
  ud::Button& button = *RescueModeBtn;
  button.interactable = true;
  ud::GameObject* lock = button.gameObject().findChild("lock");
  // A missing child is reported, but the button is already interactable by then.
  if (!lock) {
    reportError("RescueModeBtn has no child named 'lock'");
    return;
  }
  lock->setActive(false);
}

void ModeSelection::StuntMode() {
  PlaySound();
  showIfHidden(levelLoading);
  // The number and the code below must agree: 0 pairs with "mode_0", 1 with "mode_1".
  Preferences::Instance().SetMode(0);
  gameMode = "mode_0";
  CustomAnalytics::EventMessage("clicked_on_stunt_mode");
}

void ModeSelection::RescueMode() {
  PlaySound();
  showIfHidden(levelLoading);
  Preferences::Instance().SetMode(1);
  gameMode = "mode_1";
  CustomAnalytics::EventMessage("clicked_on_rescue_mode");
}

void ModeSelection::Back() {
  PlaySound();
  showIfHidden(mainMenuLoading);
  CustomAnalytics::EventMessage("back_to_menu_from_modes");
}

void ModeSelection::PlaySound() {
  SoundManager::Instance->PlayBtnClick();
}

void ModeSelection::describe(ud::ClassBuilder<ModeSelection>& c) {
  c.field("levelLoading", &ModeSelection::levelLoading)
      .field("mainMenuLoading", &ModeSelection::mainMenuLoading)
      .field("RescueModeBtn", &ModeSelection::RescueModeBtn);
  c.op("StuntMode", &ModeSelection::StuntMode)
      .op("RescueMode", &ModeSelection::RescueMode)
      .op("Back", &ModeSelection::Back);
}

UD_REGISTER_COMPONENT(ModeSelection)
