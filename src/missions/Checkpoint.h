// One checkpoint of a chain: any object entering its volume activates it.
#pragma once

#include "missions/CallbackList.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class Checkpoint : public ud::Component {
  UD_COMPONENT(Checkpoint)

  CallbackList CheckpointActivated;

  void onTriggerEnter(ud::Collider& other) override;
};
