/*
 * Runs a level from start to exit on a few shared flags. GameOver waits out a delay before
 * LateOver sets isOver, while LevelComplete sets isCompleted at once, so a win during that delay
 * beats the pending loss. The sequence of either ending reports an event, switches panels and
 * schedules the ads; a win also updates the best time, the unlock and the coins. The exit buttons
 * share isLeaving and end in LoadingSettings, which hands the target scene to the splash panel.
 * The level number travels between scenes through Preferences.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cmath>

#include "ads/AdManager.h"
#include "ads/CustomAnalytics.h"
#include "core/CoinManager.h"
#include "core/LevelManager.h"
#include "core/Preferences.h"
#include "flight/FuelController.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"
#include "platform/store/Store.h"
#include "platform/widgets/Text.h"
#include "ui/ModeSelection.h"
#include "ui/SplashLoading.h"

void GameManager::describe(ud::ClassBuilder<GameManager>& c) {
  c.field("pnLevelComplete", &GameManager::pnLevelComplete);
  c.field("pnGamePlay", &GameManager::pnGamePlay);
  c.field("pnGameOver", &GameManager::pnGameOver);
  c.field("pnPause", &GameManager::pnPause);
  c.field("nextButton", &GameManager::nextButton);
  c.field("pnPleaseWait", &GameManager::pnPleaseWait);
  c.field("levelManager", &GameManager::levelManager);
  c.field("isCompleted", &GameManager::isCompleted);
  c.field("isOver", &GameManager::isOver);
  c.field("isPaused", &GameManager::isPaused);
  c.field("completeRewardText", &GameManager::completeRewardText);
  c.field("gameOverReasonText", &GameManager::gameOverReasonText);
  c.field("overReason", &GameManager::overReason);
  c.field("CompleteReward", &GameManager::CompleteReward);
  c.field("HeliCam", &GameManager::HeliCam);
  c.field("loadingPanel", &GameManager::loadingPanel);
  c.field("levelTime", &GameManager::levelTime);
  c.field("FuelConsumeFactor", &GameManager::FuelConsumeFactor);
  c.single(Instance);

  c.field("isLeaving", &GameManager::isLeaving);
  // GameOver and the end sequences name LateOver and ShowAds as strings in their invoke calls, so
  // a rename has to change those strings too.
  c.op("GameOver", &GameManager::GameOver);
  c.op("LateOver", &GameManager::LateOver);
  c.op("LevelComplete", &GameManager::LevelComplete);
  c.op("btn_Next", &GameManager::btn_Next);
  c.op("btn_Replay", &GameManager::btn_Replay);
  c.op("btn_MainMenu", &GameManager::btn_MainMenu);
  c.op("btn_pause", &GameManager::btn_pause);
  c.op("btn_resume", &GameManager::btn_resume);
  c.op("btn_moreFun", &GameManager::btn_moreFun);
  c.op("HeliCamStatus", &GameManager::HeliCamStatus);
  c.op("ShowAds", &GameManager::ShowAds);

  c.check([](const GameManager& g) -> ud::Status {
    if (g.CompleteReward.empty()) return ud::fail("CompleteReward must hold at least one reward");
    // An empty levelManager passes as long as the scene holds one, because onStart looks it up.
    if (!g.levelManager && !LevelManager::FindInScene(g))
      return ud::fail("levelManager is empty and the scene holds no LevelManager");
    return {};
  });
}

std::int32_t GameManager::UnlockAfterComplete(std::int32_t level, std::int32_t levelUnlock,
                                              std::int32_t levelCount) {
  // With 10 levels and 4 unlocked, completing level 4 gives 5, and replaying level 2 leaves 4.
  // With all 10 unlocked, completing level 10 leaves 10.
  if (level == levelUnlock && levelUnlock < levelCount) return levelUnlock + 1;
  return levelUnlock;
}

std::string GameManager::LevelEvent(const std::string& prefix) {
  // The level is read at the moment of the call: "playing_level_" on level 3 gives
  // "playing_level_3_of_" followed by the game mode.
  return prefix + ud::toText(Preferences::Instance().Level()) + "_of_" + ModeSelection::gameMode;
}

std::int32_t GameManager::LevelCount() const {
  return static_cast<std::int32_t>(levelManager->Levels.size());
}

void GameManager::onCreated() {
  Instance.set(this);
  CustomAnalytics::EventMessage(LevelEvent("playing_level_"));
}

void GameManager::onStart() {
  // Time scale and listener pause belong to the engine, not to this component. waitlevelComplete
  // leaves the listener paused, so a level has to clear it when it starts.
  ud::engine().setTimeScale(1.0);
  ud::engine().app().listenerPaused = false;
  pnPleaseWait->setActive(false);
  // The helicopter's instance exists once HeliManager's earlier start step has switched it on. The
  // rate is copied here so that btn_resume can hand it back to the FuelController.
  FuelConsumeFactor = TolvikHelicopter::Instance->FuelConsumeFactor;
  if (!levelManager) levelManager = ud::engine().findComponent<LevelManager>();
}

void GameManager::onFrame() {
  // The clock runs from the engine's start while the tank is in use.
  const FuelController* fuel = FuelController::Instance.get();
  if (fuel && fuel->isConsume && !isOver && !isCompleted && !isPaused)
    levelTime += static_cast<float>(ud::time().delta);
}

std::string GameManager::BestTimeKey(std::int32_t level) {
  return "best_time_level_" + ud::toText(level);
}

void GameManager::GameOver(float delay) {
  if (isPaused) return;
  pnGamePlay->setActive(false);
  // A further call before the delay ends can schedule LateOver again; its isOver test lets just
  // the first run act.
  invoke("LateOver", delay);
}

void GameManager::LateOver() {
  if (isOver) return;
  isOver = true;
  ud::log("Game Over Fun");
  // A level completed while the game over was pending stays completed.
  if (!isCompleted) startSequence(waitGameOver());
}

ud::Sequence GameManager::waitGameOver() {
  CustomAnalytics::EventMessage(LevelEvent("failed_at_level_"));
  // The reason label is optional. overReason is read here, after the delay, so text set while the
  // game over was pending still shows.
  if (ud::Text* reason = gameOverReasonText.get()) reason->setText(overReason);
  pnGameOver->setActive(true);
  pnGamePlay->setActive(false);
  invoke("ShowAds", 1.5);
  // Nothing is awaited above, and without this co_return the function would not be a coroutine.
  co_return;
}

void GameManager::LevelComplete() {
  if (isPaused || isCompleted) return;
  // Set before anything is paid, so a second call returns above and neither the reward nor the
  // sequence happens twice.
  isCompleted = true;
  ud::log("Level Complete Fun");
  if (isOver) return;  // the game-over sequence already ran: no panel, no reward
  startSequence(waitlevelComplete());
  UIController::Instance->HideHeliControls();
  if (CompleteReward.empty()) {
    reportError("CompleteReward is empty: no reward paid");
    return;
  }
  // The index relies on range leaving out its upper end: three rewards give 0, 1 or 2.
  const int index = ud::engine().random().range(0, static_cast<int>(CompleteReward.size()));
  const std::int32_t reward = CompleteReward[static_cast<std::size_t>(index)];
  completeRewardText->setText(ud::toText(reward));
  CoinManager::Instance->UpdateCoins(reward);
}

ud::Sequence GameManager::waitlevelComplete() {
  ud::log("Level Complete");
  CustomAnalytics::EventMessage(LevelEvent("completed_level_"));
  const std::int32_t levels = LevelCount();
  Preferences& prefs = Preferences::Instance();
  const std::int32_t unlock = UnlockAfterComplete(prefs.Level(), prefs.LevelUnlock(), levels);
  // The best time, in tenths of a second; a stored value out of range (not
  // above 0) counts as none, so a damaged store is mended by the next win.
  ud::Store& store = ud::engine().store();
  const std::string key = BestTimeKey(prefs.Level());
  // A levelTime of 83.46 seconds becomes 835 tenths and replaces a stored 850, but not a stored
  // 820. A time under 0.05 seconds rounds to 0 and is stored as 1, since 0 would read back as no
  // time at all.
  const auto tenths = static_cast<std::int32_t>(std::lround(levelTime * 10.0f));
  const std::int32_t best = store.getInt(key, 0);
  if (best <= 0 || tenths < best) store.setInt(key, std::max(tenths, 1));
  // Each Preferences setter saves all ten keys, so an unchanged unlock is not written.
  if (unlock != prefs.LevelUnlock()) prefs.SetLevelUnlock(unlock);
  pnGamePlay->setActive(false);
  pnLevelComplete->setActive(true);
  // The last level has no successor, so its panel offers no next button.
  if (Preferences::Instance().Level() >= levels) nextButton->setActive(false);
  invoke("ShowAds", 1.5);
  co_await ud::wait(2.0);
  ud::engine().app().listenerPaused = true;
}

void GameManager::btn_pause() {
  // isOver turns true only in LateOver, after GameOver's delay; isDestroyed also refuses a pause
  // for a destroyed helicopter during that gap.
  if (isOver || isPaused || isCompleted || TolvikHelicopter::Instance->isDestroyed) return;
  invoke("ShowAds", 0.0);
  CustomAnalytics::EventMessage(LevelEvent("pauses_level_"));
  isPaused = true;
  pnGamePlay->setActive(false);
  pnPause->setActive(true);
}

void GameManager::btn_resume() {
  AdManager::HideMediumBanner();
  ud::engine().setTimeScale(1.0);
  CustomAnalytics::EventMessage(LevelEvent("resumes_level_"));
  isPaused = false;
  FuelController& fuel = *FuelController::Instance;
  // The flag and the rate copied in onStart are in place before UseFuel is called. The clock in
  // onFrame needs isConsume as well, besides a cleared isPaused.
  fuel.isConsume = true;
  fuel.ConsumeFactor = FuelConsumeFactor;
  fuel.UseFuel();
  pnGamePlay->setActive(true);
  pnPause->setActive(false);
}

void GameManager::btn_Next() {
  if (isLeaving) return;
  // No code in this class sets the flag back, so once one exit button has been taken the others
  // stay dead for this component.
  isLeaving = true;
  Preferences& prefs = Preferences::Instance();
  // The new level must be stored before the load, because LevelManager picks its content from the
  // stored number. The event below then carries the new number: leaving level 3 reports 4. On the
  // last level the number stays, and the same level loads again.
  if (prefs.Level() < LevelCount()) prefs.SetLevel(prefs.Level() + 1);
  pnPleaseWait->setActive(true);
  ud::engine().setTimeScale(1.0);
  CustomAnalytics::EventMessage(LevelEvent("going_to_next_level"));
  LoadingSettings("GamePlay", "Preparing The Next Mission ! Please Wait !");
}

void GameManager::btn_Replay() {
  if (isLeaving) return;
  isLeaving = true;
  ud::engine().setTimeScale(1.0);
  pnPleaseWait->setActive(true);
  CustomAnalytics::EventMessage(LevelEvent("restarting_level_"));
  // The stored level is left alone, so loading the active scene again brings back the same level.
  LoadingSettings(ud::engine().activeScene(), "Restarting The Game ! Please Wait !");
}

void GameManager::btn_MainMenu() {
  if (isLeaving) return;
  isLeaving = true;
  ud::engine().setTimeScale(1.0);
  startSequence(lateMenuGo());
  CustomAnalytics::EventMessage("clicked_home_to_return");
}

ud::Sequence GameManager::lateMenuGo() {
  pnPleaseWait->setActive(true);
  // Keeps the please-wait panel up for half a second before the splash panel takes over.
  co_await ud::wait(0.5);
  LoadingSettings("MainMenu", "Redirecting To Main Menu ! Please Wait !");
}

void GameManager::LoadingSettings(std::string sceneToLoad, std::string loadingText) {
  SplashLoading& panel = *loadingPanel;
  // Both strings are set before the panel is switched on, so they are in place when its own code
  // starts.
  panel.sceneToLoad = std::move(sceneToLoad);
  panel.loadingText = std::move(loadingText);
  panel.gameObject().setActive(true);
}

void GameManager::ShowAds() {
  AdManager::ShowMediumBanner();
  AdManager::ShowInterstitial();
}

void GameManager::HeliCamStatus(bool stat) {
  HeliCam->setActive(stat);
}

UD_REGISTER_COMPONENT(GameManager)
