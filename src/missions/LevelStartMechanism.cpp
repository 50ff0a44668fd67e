/*
 * Prepares the opening in onStart and, after a delay, passes at most one equipment request on to
 * HeliManager. The delayed calls go by method name, using the same names that describe registers.
 */
#include "missions/LevelStartMechanism.h"

#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "flight/UIController.h"
#include "platform/core/FieldCodecs.h"

void LevelStartMechanism::onStart() {
  UIController::Instance->DisableStartEngineBtn();
  GameManager::Instance->HeliCam->setActive(false);
  Cutscene->setActive(true);
  // With both flags set the cage is chosen; with neither, no delayed call is made and the
  // helicopter gets no equipment from here.
  if (isAttachCage)
    invoke("AttachCage", 1.0);
  else if (isAttachWaterTank)
    invoke("AttachWaterTank", 1.0);
}

void LevelStartMechanism::AttachCage() {
  HeliManager::Instance->AttachCage();
}

void LevelStartMechanism::AttachWaterTank() {
  HeliManager::Instance->AttachWaterTank();
}

void LevelStartMechanism::describe(ud::ClassBuilder<LevelStartMechanism>& c) {
  c.field("Cutscene", &LevelStartMechanism::Cutscene)
      .field("isAttachCage", &LevelStartMechanism::isAttachCage)
      .field("isAttachWaterTank", &LevelStartMechanism::isAttachWaterTank);
  c.op("AttachCage", &LevelStartMechanism::AttachCage)
      .op("AttachWaterTank", &LevelStartMechanism::AttachWaterTank);
}

UD_REGISTER_COMPONENT(LevelStartMechanism)
