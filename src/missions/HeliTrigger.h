// A landing pad (tagged "HeliTrigger", with a box volume). On arrival it
// stops the helicopter, covers the screen, sets the helicopter down at Pos
// under cover (1 s) and then completes the level or shows the next task
// (2 s). It fires once.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class HeliTrigger : public ud::Component {
  UD_COMPONENT(HeliTrigger)

  ud::ObjectRef Renderer;           // the pad's marker
  ud::ObjectRef Pos;                // where the helicopter is set down
  ud::ObjectRef NextTaskGenerator;  // the next task, when the level goes on
  bool CompleteOnReach = false;

  void Triggered();
  void ParkHeli();
  void EnablenextTask();
  static void describe(ud::ClassBuilder<HeliTrigger>& c);
};
