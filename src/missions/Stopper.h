// The tutorial's gate (tagged "Stopper", with a box volume): the first time
// the helicopter reaches it, the climb/dive hint is shown. It does not halt
// the helicopter.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class Tutorial;

class Stopper : public ud::Component {
  UD_COMPONENT(Stopper)

  ud::Ref<Tutorial> Tut;

  void StopHeli();
  static void describe(ud::ClassBuilder<Stopper>& c);
};
