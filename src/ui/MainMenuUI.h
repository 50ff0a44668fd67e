// The main menu ("MainMenu"): the way into play (through a loading panel to
// the mode selection), the settings panel with the sound and quality
// switches, the visit counter, the sliding exit confirmation and the web
// links. Every button plays the shared click sound first; most raise an
// analytics event last.
//
// The stored sound and quality settings are applied to the engine here, at
// every menu start and whenever the player changes them; both engine
// settings last for the rest of the run.
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class MainMenuUI : public ud::Component {
  UD_COMPONENT(MainMenuUI)

  std::string rateUsURL;
  std::string moreGamesURL;
  std::string privacyURL;
  ud::ObjectRef modeLoading;  // loading panel that leads to the mode selection
  ud::ObjectRef SettingsPanel;
  ud::ObjectRef ExitPanel;    // its first child is the dialog box that slides
  ud::ObjectRef SoundOnBtn;   // shown while sound is on
  ud::ObjectRef SoundOffBtn;  // shown while sound is off
  ud::ObjectRef LowTick;      // shown while quality is low
  ud::ObjectRef HighTick;     // shown while quality is high
  // This game's addition: the loading panel that leads to the free-flight
  // (fixed-wing) scene.
  ud::ObjectRef freeFlightLoading;

  void onStart() override;
  void onApplicationQuit() override;

  void btn_Play();
  void btn_RemoveAds();
  void btn_More_Fun();
  void btn_rate_Now();
  void btn_restore();
  void btn_SettingsOpen();
  void btn_SettingsClose();
  void btn_Exit();
  void btn_RejectExit();
  void btn_AcceptExit();
  void btn_PrivacyPolicy();
  void btn_FreeFlight();
  void SetSound(bool status);
  void SetQuality(bool high);
  void PlaySound();

  static void describe(ud::ClassBuilder<MainMenuUI>& c);

 private:
  void Set_initial_Sound();
  void Set_initial_Quality();
  void SetSoundUI();
  void SetQualityUI();
  ud::GameObject& exitDialog();
};
