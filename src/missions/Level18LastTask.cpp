/*
 * Plays the bomb scene as one timed sequence from onStart, then completes the level.
 */
#include "missions/Level18LastTask.h"

#include "core/GameManager.h"
#include "platform/core/FieldCodecs.h"

void Level18LastTask::onStart() {
  startSequence(startTask());
}

ud::Sequence Level18LastTask::startTask() {
  co_await ud::wait(1.0);
  GameManager::Instance->HeliCamStatus(false);
  Bomb->setActive(true);
  co_await ud::wait(2.0);
  // The blast is shown and the bomb hidden with no wait between them, so one replaces the other in
  // the same step.
  BlastParticles->setActive(true);
  Bomb->setActive(false);
  co_await ud::wait(1.5);
  GameManager::Instance->LevelComplete();
}

void Level18LastTask::describe(ud::ClassBuilder<Level18LastTask>& c) {
  c.field("Bomb", &Level18LastTask::Bomb).field("BlastParticles", &Level18LastTask::BlastParticles);
}

UD_REGISTER_COMPONENT(Level18LastTask)
