// The mode-selection screen. For now only the run-wide game-mode code that
// every per-level analytics event ends with: empty until a mode is chosen in
// this run, then "mode_0" (stunt) or "mode_1" (rescue). Not persisted.
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class ModeSelection : public ud::Component {
  UD_COMPONENT(ModeSelection)

  inline static std::string gameMode;

  static void describe(ud::ClassBuilder<ModeSelection>& c);
};
