// A trigger zone on the player helicopter. It reacts by the other object's
// tag while the level is live (helicopter not destroyed; level not completed,
// over or paused): "Ground" and "Building" destroy the helicopter, "Pickable"
// picks the item and saves the revive point, "Stopper" shows the next
// tutorial hint, "HeliTrigger" parks on a landing pad.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class CollideTrigger : public ud::Component {
  UD_COMPONENT(CollideTrigger)

  void onTriggerEnter(ud::Collider& other) override;
};
