// The zone rescued victims settle in (inside the cage): a "Victim" entering
// switches to its "Idle" animation and from then on rides with the zone's
// parent.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class IdleVictim : public ud::Component {
  UD_COMPONENT(IdleVictim)

  void onTriggerEnter(ud::Collider& other) override;
};
