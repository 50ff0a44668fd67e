/*
 * Turns a collider's entry into a call to the subscribers of CheckpointActivated.
 */
#include "missions/Checkpoint.h"

#include "platform/log/Log.h"

void Checkpoint::onTriggerEnter(ud::Collider&) {
  ud::log("Activate");
  if (!CheckpointActivated.empty()) CheckpointActivated.invoke();
}

UD_REGISTER_COMPONENT(Checkpoint)
