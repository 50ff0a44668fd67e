/*
 * Runs the briefing as one timed sequence started from onStart, each wait placing the step after
 * it. The steps act through singletons, and the last one switches off the object that carries the
 * sequence.
 */
#include "missions/CutsceneMechanism.h"

#include "core/GameManager.h"
#include "flight/UIController.h"
#include "missions/RuntimeInstruction.h"
#include "platform/core/FieldCodecs.h"
#include "ui/Fader.h"

void CutsceneMechanism::onStart() {
  startSequence(startCutscene());
}

ud::Sequence CutsceneMechanism::startCutscene() {
  co_await ud::wait(1.0);
  RuntimeInstruction::Instance->PrintInstruction(message, resetDelay);
  // With resetDelay 4 this waits 7 s, so the fade starts 8 s in and the sequence ends at 10 s.
  co_await ud::wait(resetDelay + 3.0);
  Fader::Instance->Fade(1.0f, 1.0f, 1.0f, Fader::fadeInOut);
  co_await ud::wait(2.0);  // dark from 1 s into this wait
  GameManager::Instance->HeliCamStatus(true);
  UIController::Instance->EnableStartEngineBtn();
  DestPoint->setActive(true);
  gameObject().setActive(false);
}

void CutsceneMechanism::describe(ud::ClassBuilder<CutsceneMechanism>& c) {
  c.field("message", &CutsceneMechanism::message)
      .field("resetDelay", &CutsceneMechanism::resetDelay)
      .field("DestPoint", &CutsceneMechanism::DestPoint);
}

UD_REGISTER_COMPONENT(CutsceneMechanism)
