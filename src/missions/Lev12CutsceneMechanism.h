// The opening of the victims' level: the cage is shown, its door opens, the
// victims run in one by one (0.2 s apart), the door closes, the screen fades
// and the briefing is typed at the end. Lasts 7 s + 0.2 s per victim +
// resetDelay.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

class Lev12CutsceneMechanism : public ud::Component {
  UD_COMPONENT(Lev12CutsceneMechanism)

  std::string message;
  float resetDelay = 0.0f;
  ud::ObjectRef DestPoint;
  std::vector<ud::ObjectRef> Victims;  // each with an animator that has a "Run" trigger

  ud::Sequence startCutscene();

  void onStart() override;
  static void describe(ud::ClassBuilder<Lev12CutsceneMechanism>& c);
};
