/*
 * Schedules the removal of its own object once, handing the delay to the engine.
 */
#include "missions/DestroyinSeconds.h"

#include "platform/core/Engine.h"

void DestroyinSeconds::onStart() {
  ud::engine().destroy(gameObject(), 10.0);
}

UD_REGISTER_COMPONENT(DestroyinSeconds)
