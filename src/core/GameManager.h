// The referee of one level in the "GamePlay" scene: the completed, over and
// paused flags every in-level component reads, the game-over and
// level-complete panels with the coin reward and the unlock of the next
// level, and the buttons of the pause, game-over and level-complete panels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

namespace ud {
class Text;
}
class LevelManager;
class SplashLoading;

class GameManager : public ud::Component {
  UD_COMPONENT(GameManager)

  ud::ObjectRef pnLevelComplete;
  ud::ObjectRef pnGamePlay;
  ud::ObjectRef pnGameOver;
  ud::ObjectRef pnPause;
  ud::ObjectRef nextButton;
  ud::ObjectRef pnPleaseWait;
  ud::Ref<LevelManager> levelManager;  // looked up in the scene when left empty
  bool isCompleted = false;
  bool isOver = false;
  bool isPaused = false;
  // A load is on its way (next, replay, home): a second tap, on the same
  // button or another, starts nothing more.
  bool isLeaving = false;
  static inline ud::Single<GameManager> Instance{"GameManager.Instance"};
  ud::Ref<ud::Text> completeRewardText;
  // Why the level was lost, shown on the game-over panel ("" : nothing said).
  ud::Ref<ud::Text> gameOverReasonText;
  std::string overReason;
  std::vector<std::int32_t> CompleteReward;
  ud::ObjectRef HeliCam;
  ud::Ref<SplashLoading> loadingPanel;
  float FuelConsumeFactor = 0.0f;
  // Seconds of flight in this level: game time from the engine's start while
  // the tank is in use, neither paused nor over. A completed level keeps its best in the store.
  float levelTime = 0.0f;

  void onCreated() override;
  void onStart() override;
  void onFrame() override;

  // The store key of a level's best time, in tenths of a second (absent
  // until the level is first completed).
  static std::string BestTimeKey(std::int32_t level);

  void GameOver(float delay);
  void LateOver();
  void LevelComplete();
  void btn_Next();
  void btn_Replay();
  void btn_MainMenu();
  void btn_pause();
  void btn_resume();
  void btn_moreFun() {}
  void LoadingSettings(std::string sceneToLoad, std::string loadingText);
  void HeliCamStatus(bool stat);
  void ShowAds();

  // The unlock rule of a completed level: LevelUnlock + 1 when the completed
  // level is the highest unlocked one and not the last, else unchanged.
  static std::int32_t UnlockAfterComplete(std::int32_t level, std::int32_t levelUnlock,
                                          std::int32_t levelCount);

  static void describe(ud::ClassBuilder<GameManager>& c);

 private:
  ud::Sequence waitGameOver();
  ud::Sequence waitlevelComplete();
  ud::Sequence lateMenuGo();
  // Number of levels: the length of the level manager's Levels list.
  std::int32_t LevelCount() const;
  // "<prefix><level>_of_<mode code>".
  static std::string LevelEvent(const std::string& prefix);
};
