// The level-selection screen ("LevelSelection"): one button per level, in
// level order (button i is level i + 1). Levels 1 to LevelUnlock respond;
// those above show a lock. The stored mode picks which of the two mode
// objects is shown. A level button stores its level and moves on to the
// helicopter shop through a loading panel.
#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Button;
}

class LevelSelection : public ud::Component {
  UD_COMPONENT(LevelSelection)

  std::vector<ud::Ref<ud::Button>> levels;  // each has a child "lock" holding an image
  ud::SpriteName lockSprite;                // every lock, unless multipleLocks
  bool multipleLocks = false;
  std::vector<ud::SpriteName> multipleLockSprite;  // by level index, with multipleLocks
  ud::ObjectRef RescueMode;                        // shown while the stored mode is rescue
  ud::ObjectRef StuntMode;                         // shown while the stored mode is stunt
  ud::ObjectRef heliLoading;                       // loading panel to the helicopter shop
  ud::ObjectRef modeLoading;                       // loading panel to the mode selection

  void onStart() override;

  // Bound on each level button with its level number as the argument.
  void btnSelectLevel(int levelNum);
  void btn_back();
  void btnUnlockAllLevel();

  static void describe(ud::ClassBuilder<LevelSelection>& c);

 private:
  void PlaySound();
  void lockLevel(ud::Button& button, std::size_t index);
  void showBestTimes();
};
