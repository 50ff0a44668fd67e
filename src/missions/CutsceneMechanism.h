// A briefing cutscene before a flight: types the briefing, fades the screen,
// brings the flight camera back, offers the start-engine button and shows the
// destination. Lasts 6 s + resetDelay; runs once, when its object is first
// shown.
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

class CutsceneMechanism : public ud::Component {
  UD_COMPONENT(CutsceneMechanism)

  std::string message;
  float resetDelay = 0.0f;  // how long the typed text stays; also lengthens the cutscene
  ud::ObjectRef DestPoint;

  ud::Sequence startCutscene();

  void onStart() override;
  static void describe(ud::ClassBuilder<CutsceneMechanism>& c);
};
