// The mode-selection screen: the stunt mode (0) or the rescue mode (1), the
// latter locked until more than ten levels are open. Each button moves on
// through a loading panel.
//
// It also holds the run-wide game-mode code that every per-level analytics
// event ends with: empty until a mode is chosen in this run, then "mode_0"
// (stunt) or "mode_1" (rescue). Not persisted, not restored from the stored
// mode at launch; only the two mode buttons set it.
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Button;
}

class ModeSelection : public ud::Component {
  UD_COMPONENT(ModeSelection)

  inline static std::string gameMode;

  ud::ObjectRef levelLoading;         // loading panel that leads to "LevelSelection"
  ud::ObjectRef mainMenuLoading;      // loading panel that leads to "MainMenu"
  ud::Ref<ud::Button> RescueModeBtn;  // has a child "lock"

  void onStart() override;

  void StuntMode();
  void RescueMode();
  void Back();

  static void describe(ud::ClassBuilder<ModeSelection>& c);

 private:
  void PlaySound();
};
