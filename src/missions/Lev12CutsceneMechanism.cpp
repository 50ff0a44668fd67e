/*
 * Plays the level's opening as a single sequence, from attaching the cage to switching off its own
 * object. The helicopter is looked up afresh at each cage step, so a change of CurrentHeli between
 * waits is followed. The closing steps hand the scene back to the player: flight camera, start
 * button, briefing and destination.
 */
#include "missions/Lev12CutsceneMechanism.h"

#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "missions/ComponentOf.h"
#include "missions/RuntimeInstruction.h"
#include "platform/core/FieldCodecs.h"
#include "platform/media/Animation.h"
#include "ui/Fader.h"

namespace {
// The helicopter being flown now (read at each step).
TolvikHelicopter& currentHeli() {
  return componentOf<TolvikHelicopter>(*HeliManager::Instance->CurrentHeli);
}
}  // namespace

void Lev12CutsceneMechanism::onStart() {
  startSequence(startCutscene());
}

ud::Sequence Lev12CutsceneMechanism::startCutscene() {
  currentHeli().AttachCage();
  co_await ud::wait(1.0);
  currentHeli().OpenCageDoor();
  co_await ud::wait(2.0);
  // The wait also follows the last victim: 5 victims take 1 s, and an empty list goes straight on
  // to the next wait.
  for (std::size_t i = 0; i < Victims.size(); ++i) {
    componentOf<ud::Animator>(*Victims[i]).setTrigger("Run");
    co_await ud::wait(0.2);
  }
  // resetDelay serves twice: here it holds the door open after the last victim has started, and
  // below it is passed along with the briefing text.
  co_await ud::wait(resetDelay);
  currentHeli().CloseCageDoor();
  co_await ud::wait(2.0);
  Fader::Instance->Fade(1.0f, 1.0f, 1.0f, Fader::fadeInOut);
  co_await ud::wait(2.0);
  GameManager::Instance->HeliCamStatus(true);
  UIController::Instance->EnableStartEngineBtn();
  RuntimeInstruction::Instance->PrintInstruction(message, resetDelay);
  DestPoint->setActive(true);
  gameObject().setActive(false);
}

void Lev12CutsceneMechanism::describe(ud::ClassBuilder<Lev12CutsceneMechanism>& c) {
  c.field("message", &Lev12CutsceneMechanism::message)
      .field("resetDelay", &Lev12CutsceneMechanism::resetDelay)
      .field("DestPoint", &Lev12CutsceneMechanism::DestPoint)
      .field("Victims", &Lev12CutsceneMechanism::Victims);
}

UD_REGISTER_COMPONENT(Lev12CutsceneMechanism)
