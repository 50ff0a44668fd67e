/*
 * Carries out a landing in three steps linked by delayed calls: Triggered takes control away and
 * starts the fade, ParkHeli moves the helicopter, and EnablenextTask ends the level or goes on.
 * The strings given to invoke() are the same names that describe registers, so keep the two in
 * step when renaming.
 */
#include "missions/HeliTrigger.h"

#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "missions/ComponentOf.h"
#include "platform/core/Colliders.h"
#include "platform/core/FieldCodecs.h"
#include "ui/Fader.h"

void HeliTrigger::Triggered() {
  Renderer->setActive(false);
  componentOf<ud::BoxCollider>(gameObject()).setEnabled(false);  // the pad fires once
  UIController& ui = *UIController::Instance;
  ui.HideHeliControls();
  ui.ResetInputs();
  componentOf<TolvikHelicopter>(*HeliManager::Instance->CurrentHeli).isStart = false;
  Fader::Instance->Fade(1.0f, 1.0f, 1.0f, Fader::fadeInOut);
  invoke("ParkHeli", 1.0);
}

// The screen is fully covered now.
void HeliTrigger::ParkHeli() {
  // Looked up again, not kept from Triggered, so the helicopter that is current at this moment is
  // the one moved.
  ud::GameObject& heli = *HeliManager::Instance->CurrentHeli;
  heli.setPositionAndRotation(Pos->position(), Pos->rotation());
  invoke("EnablenextTask", 1.0);
}

void HeliTrigger::EnablenextTask() {
  // The two outcomes exclude each other: NextTaskGenerator is not touched when CompleteOnReach is
  // set.
  if (CompleteOnReach)
    GameManager::Instance->LevelComplete();
  else
    NextTaskGenerator->setActive(true);
}

void HeliTrigger::describe(ud::ClassBuilder<HeliTrigger>& c) {
  c.field("Renderer", &HeliTrigger::Renderer)
      .field("Pos", &HeliTrigger::Pos)
      .field("NextTaskGenerator", &HeliTrigger::NextTaskGenerator)
      .field("CompleteOnReach", &HeliTrigger::CompleteOnReach);
  c.op("Triggered", &HeliTrigger::Triggered)
      .op("ParkHeli", &HeliTrigger::ParkHeli)
      .op("EnablenextTask", &HeliTrigger::EnablenextTask);
}

UD_REGISTER_COMPONENT(HeliTrigger)
