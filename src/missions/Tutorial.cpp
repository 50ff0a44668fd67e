/*
 * Runs the tutorial as a chain of delayed steps. EngineStart locks the controls and schedules the
 * throttle hint, which schedules its own hiding. The climb/dive hint waits for a call to
 * ShowUpdownPointer instead of a timer, and AllPicked stores the finished flag before scheduling
 * the level's completion.
 */
#include "missions/Tutorial.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "flight/TolvikHelicopter.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Slider.h"

void Tutorial::onStart() {
  // Always 0 at the tutorial's start, even after it was once finished.
  Preferences& prefs = Preferences::Instance();
  prefs._Tutorial = 0;
  prefs.Save();
  startEnginePointer->setActive(true);
  // The ordinary start button gives way to the tutorial's own, whose press leads to EngineStart.
  EngineStartBtn->setActive(false);
  TutorialEngineStartBtn->setActive(true);
}

void Tutorial::EngineStart() {
  // Once finished, pressing the tutorial's start button again locks nothing.
  if (Preferences::Instance().Tutorial() == 1) return;
  UpDownSlider->interactable = false;
  Throttle->interactable = false;
  // The real buttons make way for their _Fake counterparts until AllPicked swaps them back.
  LeftBtn->setActive(false);
  RightBtn->setActive(false);
  LeftBtn_Fake->setActive(true);
  RightBtn_Fake->setActive(true);
  startEnginePointer->setActive(false);
  invoke("ShowSpeedUpInstruction", 5.0);
}

void Tutorial::ShowSpeedUpInstruction() {
  SpeedUpPointer->setActive(true);
  Throttle->interactable = true;
  invoke("DisableSpeedUp", 5.0);
}

void Tutorial::DisableSpeedUp() {
  SpeedUpPointer->setActive(false);
}

void Tutorial::ShowUpdownPointer() {
  UpDownPointer->setActive(true);
  UpDownSlider->interactable = true;
  invoke("DisableUpDownPointer", 2.0);
}

void Tutorial::DisableUpDownPointer() {
  UpDownPointer->setActive(false);
}

void Tutorial::AllPicked() {
  Preferences& prefs = Preferences::Instance();
  // Set before the delayed completion, so a press of the start button during that delay returns
  // early from EngineStart and does not lock the controls again.
  prefs._Tutorial = 1;
  prefs.Save();
  LeftBtn->setActive(true);
  RightBtn->setActive(true);
  LeftBtn_Fake->setActive(false);
  RightBtn_Fake->setActive(false);
  invoke("CompleteTutorial", 2.0);
}

void Tutorial::CompleteTutorial() {
  TolvikHelicopter::Instance->isStart = false;  // steering and movement stop
  GameManager::Instance->LevelComplete();
}

void Tutorial::describe(ud::ClassBuilder<Tutorial>& c) {
  c.field("startEnginePointer", &Tutorial::startEnginePointer)
      .field("SpeedUpPointer", &Tutorial::SpeedUpPointer)
      .field("UpDownPointer", &Tutorial::UpDownPointer)
      .field("UpDownSlider", &Tutorial::UpDownSlider)
      .field("Throttle", &Tutorial::Throttle)
      .field("LeftBtn", &Tutorial::LeftBtn)
      .field("RightBtn", &Tutorial::RightBtn)
      .field("LeftBtn_Fake", &Tutorial::LeftBtn_Fake)
      .field("RightBtn_Fake", &Tutorial::RightBtn_Fake)
      .field("EngineStartBtn", &Tutorial::EngineStartBtn)
      .field("TutorialEngineStartBtn", &Tutorial::TutorialEngineStartBtn);
  // The names given to invoke above match these op names, so rename a method in both places.
  c.op("EngineStart", &Tutorial::EngineStart)
      .op("ShowSpeedUpInstruction", &Tutorial::ShowSpeedUpInstruction)
      .op("DisableSpeedUp", &Tutorial::DisableSpeedUp)
      .op("ShowUpdownPointer", &Tutorial::ShowUpdownPointer)
      .op("DisableUpDownPointer", &Tutorial::DisableUpDownPointer)
      .op("AllPicked", &Tutorial::AllPicked)
      .op("CompleteTutorial", &Tutorial::CompleteTutorial);
}

UD_REGISTER_COMPONENT(Tutorial)
