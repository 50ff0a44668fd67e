// The guiding arrow: late in every frame it turns toward its target, at once
// or gradually.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class LookAtTargetController : public ud::Component {
  UD_COMPONENT(LookAtTargetController)

  ud::ObjectRef Target;
  bool smooth = true;
  float damping = 6.0f;  // rate of the gradual turn, per second

  void onLateFrame() override;
  static void describe(ud::ClassBuilder<LookAtTargetController>& c);
};
