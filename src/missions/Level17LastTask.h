// Final task of the fire level: the cutscene camera films the water falling
// on the burning building; the fire goes out at 5 s and the level completes
// at 6 s.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

class Level17LastTask : public ud::Component {
  UD_COMPONENT(Level17LastTask)

  ud::ObjectRef CutsceneCam;
  ud::ObjectRef buildingFire;

  ud::Sequence startTask();

  void onStart() override;
  static void describe(ud::ClassBuilder<Level17LastTask>& c);
};
