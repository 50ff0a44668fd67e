// Hands the on-screen sliders to the helicopter in play before the first
// frame, and forwards the hold-to-turn buttons to it.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Slider;
}

class HeliInputController : public ud::Component {
  UD_COMPONENT(HeliInputController)

  ud::Ref<ud::Slider> Throttle;
  ud::Ref<ud::Slider> Up_downHandle;

  void onStart() override;

  void Rotate_Left(bool status);
  void Rotate_Right(bool status);

  static void describe(ud::ClassBuilder<HeliInputController>& c);
};
