/*
 * Walks CheckpointsList by index: onStart hides the whole list and makes entry 0 current, and an
 * activation of the current checkpoint comes back through the subscribed callback to advance
 * CheckpointId. SetCurrentCheckpoint moves the subscription, the arrow's target and the shown
 * object together. After the last entry the subscription is dropped and the arrow hidden.
 */
#include "missions/CheckpointController.h"

#include "missions/Checkpoint.h"
#include "missions/LookAtTargetController.h"
#include "platform/core/FieldCodecs.h"

void CheckpointController::onStart() {
  if (CheckpointsList.empty()) return;
  for (const ud::Ref<Checkpoint>& cp : CheckpointsList) cp->gameObject().setActive(false);
  CheckpointId = 0;
  SetCurrentCheckpoint(CheckpointsList[0]);
}

void CheckpointController::SetCurrentCheckpoint(ud::Ref<Checkpoint> checkpoint) {
  if (Checkpoint* current = CurrentCheckpoint.get()) {
    current->gameObject().setActive(false);
    // When the chain advances, this runs inside the old checkpoint's own invoke(), which loops
    // over a copy, so removing the entry does not disturb that loop. Left in place, it would let a
    // passed checkpoint advance the chain again.
    current->CheckpointActivated.remove(subscription());
  }
  Checkpoint& next = *checkpoint;
  CurrentCheckpoint = checkpoint;
  // The checkpoint may outlive this controller; the call checks first.
  ud::Ref<CheckpointController> self(this);
  next.CheckpointActivated.add(subscription(), [self] {
    if (CheckpointController* c = self.get()) c->CheckpointActivated();
  });
  Arrow->Target = next.gameObject();
  next.gameObject().setActive(true);
}

void CheckpointController::CheckpointActivated() {
  ++CheckpointId;
  // With 3 checkpoints, ids 1 and 2 select the next entry and id 3 falls through to the ending.
  if (CheckpointId >= 0 && static_cast<std::size_t>(CheckpointId) < CheckpointsList.size()) {
    SetCurrentCheckpoint(CheckpointsList[static_cast<std::size_t>(CheckpointId)]);
    return;
  }
  // Past the last one: the chain is done. CurrentCheckpoint keeps naming it.
  Checkpoint& last = *CurrentCheckpoint;
  last.gameObject().setActive(false);
  last.CheckpointActivated.remove(subscription());
  Arrow->gameObject().setActive(false);
}

void CheckpointController::describe(ud::ClassBuilder<CheckpointController>& c) {
  c.field("CheckpointsList", &CheckpointController::CheckpointsList)
      .field("Arrow", &CheckpointController::Arrow)
      .field("CurrentCheckpoint", &CheckpointController::CurrentCheckpoint)
      .field("CheckpointId", &CheckpointController::CheckpointId);
  c.op("CheckpointActivated", &CheckpointController::CheckpointActivated);
}

UD_REGISTER_COMPONENT(CheckpointController)
