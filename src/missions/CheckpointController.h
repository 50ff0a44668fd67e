// A chain of checkpoints passed in order, one shown at a time, with an arrow
// that points at the current one. Passing the last hides it and the arrow.
#pragma once

#include <cstdint>
#include <vector>

#include "missions/CallbackList.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class Checkpoint;
class LookAtTargetController;

class CheckpointController : public ud::Component {
  UD_COMPONENT(CheckpointController)

  std::vector<ud::Ref<Checkpoint>> CheckpointsList;
  ud::Ref<LookAtTargetController> Arrow;
  ud::Ref<Checkpoint> CurrentCheckpoint;
  std::int32_t CheckpointId = 0;

  void SetCurrentCheckpoint(ud::Ref<Checkpoint> checkpoint);
  void CheckpointActivated();

  void onStart() override;
  static void describe(ud::ClassBuilder<CheckpointController>& c);

 private:
  CallbackList::Key subscription() const { return {this, "CheckpointActivated"}; }
};
