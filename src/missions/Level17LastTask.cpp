/*
 * Runs the final scene as one sequence from onStart: camera switch and water at once, then the
 * fire's end and the level's completion after the waits.
 */
#include "missions/Level17LastTask.h"

#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "flight/TolvikHelicopter.h"
#include "missions/ComponentOf.h"
#include "platform/core/FieldCodecs.h"

void Level17LastTask::onStart() {
  startSequence(startTask());
}

// Does not look at the level state: LevelComplete ignores a level that is
// already over.
ud::Sequence Level17LastTask::startTask() {
  GameManager::Instance->HeliCamStatus(false);
  CutsceneCam->setActive(true);
  // Without a TolvikHelicopter on the current helicopter, componentOf ends the sequence here, and
  // the steps below, LevelComplete included, are not reached.
  componentOf<TolvikHelicopter>(*HeliManager::Instance->CurrentHeli).ThrowWater();
  co_await ud::wait(5.0);
  buildingFire->setActive(false);
  co_await ud::wait(1.0);
  GameManager::Instance->LevelComplete();
}

void Level17LastTask::describe(ud::ClassBuilder<Level17LastTask>& c) {
  c.field("CutsceneCam", &Level17LastTask::CutsceneCam)
      .field("buildingFire", &Level17LastTask::buildingFire);
}

UD_REGISTER_COMPONENT(Level17LastTask)
