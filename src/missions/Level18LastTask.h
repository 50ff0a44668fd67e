// Final task of the bomb level: the bomb appears at 1 s, explodes at 3 s and
// the level completes at 4.5 s.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

class Level18LastTask : public ud::Component {
  UD_COMPONENT(Level18LastTask)

  ud::ObjectRef Bomb;
  ud::ObjectRef BlastParticles;

  ud::Sequence startTask();

  void onStart() override;
  static void describe(ud::ClassBuilder<Level18LastTask>& c);
};
