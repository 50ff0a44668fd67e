// A level's opening: the start-engine button and the flight camera are put
// aside and the opening cutscene is shown; a cage or water-tank mission
// equips the helicopter a second later.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class LevelStartMechanism : public ud::Component {
  UD_COMPONENT(LevelStartMechanism)

  ud::ObjectRef Cutscene;
  bool isAttachCage = false;
  bool isAttachWaterTank = false;  // ignored when isAttachCage is set

  void AttachCage();
  void AttachWaterTank();

  void onStart() override;
  static void describe(ud::ClassBuilder<LevelStartMechanism>& c);
};
