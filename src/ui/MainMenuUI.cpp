/*
 * Runs the main menu's buttons and its two settings. onStart undoes pause state left by a level,
 * counts the visit and applies the stored sound and quality; from then on the btn_ handlers play
 * the click and carry out their action. SetSound and SetQuality share one path, at the start as
 * well as on a change: set the engine, store the choice, then redraw the controls from the stored
 * value. The exit dialog slides by tween inside a panel that must be active while it moves.
 */
#include "ui/MainMenuUI.h"

#include <stdexcept>

#include "ads/CustomAnalytics.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

namespace {

// The renderer's quality levels the two settings pick.
constexpr int kQualityLow = 0;
// This is the engine's level, not the stored value: Preferences keeps 1 for high, and SetQuality
// translates between them.
constexpr int kQualityHigh = 2;

// The exit dialog box rests this far above the panel's centre.
const ud::Vec3 kDialogAway{0.0f, 1212.0f, 0.0f};
const ud::Vec3 kDialogShown{0.0f, 0.0f, 0.0f};
constexpr double kDialogSlide = 0.3;

// The visit count at which the rate-us reminder would come (none is shown).
constexpr std::int32_t kRateUsEvery = 8;

}  // namespace

void MainMenuUI::onStart() {
  // A completed level pauses the listener; a paused level may leave the
  // time scale anywhere.
  ud::engine().app().listenerPaused = false;
  ud::engine().setTimeScale(1.0);
  Preferences& prefs = Preferences::Instance();
  // Counted on each start of the menu, so returning from a level adds one too, not only launching
  // the game.
  prefs.SetRateUs(prefs.RateUs() + 1);
  ud::log(ud::toText(prefs.RateUs()));
  // True at counts 8, 16, 24 and so on; the only effect is the log line.
  if (prefs.RateUs() % kRateUsEvery == 0) ud::log("in rateus");
  Set_initial_Sound();
  Set_initial_Quality();
}

void MainMenuUI::onApplicationQuit() {
  CustomAnalytics::EventMessage("quit_the_game_from_menu");
}

void MainMenuUI::btn_Play() {
  PlaySound();
  // A repeated press finds the panel already active and leaves it alone, though the click and the
  // event still come.
  if (!modeLoading->activeSelf()) modeLoading->setActive(true);
  CustomAnalytics::EventMessage("clicked_the_play_button");
}

void MainMenuUI::btn_RemoveAds() {
  PlaySound();
  CustomAnalytics::EventMessage("clicked_remove_ads_button");
}

void MainMenuUI::btn_More_Fun() {
  PlaySound();
  ud::engine().openUrl(moreGamesURL);
  CustomAnalytics::EventMessage("clicked_the_more_games_button");
}

void MainMenuUI::btn_rate_Now() {
  PlaySound();
  ud::engine().openUrl(rateUsURL);
  CustomAnalytics::EventMessage("clicked_the_rate_us_button");
}

void MainMenuUI::btn_restore() {
  PlaySound();
}

void MainMenuUI::btn_SettingsOpen() {
  PlaySound();
  SettingsPanel->setActive(true);
}

void MainMenuUI::btn_SettingsClose() {
  PlaySound();
  SettingsPanel->setActive(false);
}

// The check in describe refuses a panel without children when the scene is read; the throw covers
// a child removed later, where a null would otherwise be dereferenced.
ud::GameObject& MainMenuUI::exitDialog() {
  ud::GameObject* box = ExitPanel->child(0);
  if (!box) throw std::runtime_error("ExitPanel has no child (the dialog box that slides)");
  return *box;
}

void MainMenuUI::btn_Exit() {
  PlaySound();
  // The panel goes active before the slide starts, the reverse of btn_RejectExit, which hides it
  // after the slide, so the movement is visible both ways.
  ExitPanel->setActive(true);
  ud::engine().tweens().moveLocal(exitDialog(), kDialogShown, kDialogSlide);
  CustomAnalytics::EventMessage("clicked_on_exit_button");
}

// The event goes at once; the panel hides when the slide ends.
void MainMenuUI::btn_RejectExit() {
  PlaySound();
  // The completion keeps its own handle to the panel instead of this component, and looks it up
  // again because the scene may be gone by the time the slide ends.
  ud::ObjectRef panel = ExitPanel;
  ud::engine().tweens().moveLocal(exitDialog(), kDialogAway, kDialogSlide, [panel] {
    if (ud::GameObject* p = panel.get()) p->setActive(false);
  });
  CustomAnalytics::EventMessage("clicked_exit_no_button");
}

// The quit takes effect after this frame; the menu's quit step then raises
// "quit_the_game_from_menu".
void MainMenuUI::btn_AcceptExit() {
  PlaySound();
  CustomAnalytics::EventMessage("clicked_exit_yes_button");
  ud::engine().quit();
}

void MainMenuUI::btn_PrivacyPolicy() {
  PlaySound();
  ud::engine().openUrl(privacyURL);
}

// Like play, through its own panel; it raises no event (the game's event
// table has none for it).
void MainMenuUI::btn_FreeFlight() {
  PlaySound();
  if (!freeFlightLoading->activeSelf()) freeFlightLoading->setActive(true);
}

// The order matters: SetSoundUI takes no argument and reads the stored status, so drawing before
// storing would show the previous choice.
void MainMenuUI::SetSound(bool status) {
  ud::engine().app().listenerVolume = status ? 1.0f : 0.0f;
  Preferences::Instance().SetSoundStatus(status ? 1 : 0);
  SetSoundUI();
}

void MainMenuUI::SetQuality(bool high) {
  // The engine gets 2 or 0 while the preference below gets 1 or 0; SetQualityUI and the next start
  // read only the preference.
  ud::engine().setQualityLevel(high ? kQualityHigh : kQualityLow);
  Preferences::Instance().SetQualityStatus(high ? 1 : 0);
  SetQualityUI();
}

void MainMenuUI::PlaySound() {
  SoundManager::Instance->PlayBtnClick();
}

void MainMenuUI::Set_initial_Sound() {
  // Any stored number other than 0 means on. Going through SetSound also writes it back, so a
  // stored 5 becomes 1, and volume, storage and buttons agree from the first frame.
  SetSound(Preferences::Instance().SoundStatus() != 0);
}

void MainMenuUI::Set_initial_Quality() {
  SetQuality(Preferences::Instance().QualityStatus() != 0);
}

void MainMenuUI::SetSoundUI() {
  const bool on = Preferences::Instance().SoundStatus() != 0;
  SoundOnBtn->setActive(on);
  SoundOffBtn->setActive(!on);
}

void MainMenuUI::SetQualityUI() {
  // Exactly one tick is active at a time, since both follow the same stored value.
  const bool high = Preferences::Instance().QualityStatus() != 0;
  LowTick->setActive(!high);
  HighTick->setActive(high);
}

void MainMenuUI::describe(ud::ClassBuilder<MainMenuUI>& c) {
  c.field("rateUsURL", &MainMenuUI::rateUsURL)
      .field("moreGamesURL", &MainMenuUI::moreGamesURL)
      .field("privacyURL", &MainMenuUI::privacyURL)
      .field("modeLoading", &MainMenuUI::modeLoading)
      .field("SettingsPanel", &MainMenuUI::SettingsPanel)
      .field("ExitPanel", &MainMenuUI::ExitPanel)
      .field("SoundOnBtn", &MainMenuUI::SoundOnBtn)
      .field("SoundOffBtn", &MainMenuUI::SoundOffBtn)
      .field("LowTick", &MainMenuUI::LowTick)
      .field("HighTick", &MainMenuUI::HighTick)
      .field("freeFlightLoading", &MainMenuUI::freeFlightLoading);
  c.op("btn_Play", &MainMenuUI::btn_Play)
      .op("btn_RemoveAds", &MainMenuUI::btn_RemoveAds)
      .op("btn_More_Fun", &MainMenuUI::btn_More_Fun)
      .op("btn_rate_Now", &MainMenuUI::btn_rate_Now)
      .op("btn_restore", &MainMenuUI::btn_restore)
      .op("btn_SettingsOpen", &MainMenuUI::btn_SettingsOpen)
      .op("btn_SettingsClose", &MainMenuUI::btn_SettingsClose)
      .op("btn_Exit", &MainMenuUI::btn_Exit)
      .op("btn_RejectExit", &MainMenuUI::btn_RejectExit)
      .op("btn_AcceptExit", &MainMenuUI::btn_AcceptExit)
      .op("btn_PrivacyPolicy", &MainMenuUI::btn_PrivacyPolicy)
      .op("btn_FreeFlight", &MainMenuUI::btn_FreeFlight)
      .op("SetSound", &MainMenuUI::SetSound)
      .op("SetQuality", &MainMenuUI::SetQuality)
      .op("PlaySound", &MainMenuUI::PlaySound);
  c.check([](const MainMenuUI& m) -> ud::Status {
    // An unset ExitPanel passes this check; only a panel that is set but has no child is refused,
    // because exitDialog slides child 0.
    if (m.ExitPanel && m.ExitPanel->childCount() == 0)
      return ud::fail("ExitPanel needs a first child: the dialog box that slides in and out");
    return {};
  });
}

UD_REGISTER_COMPONENT(MainMenuUI)
