// A small gameplay level built in code, the way a designer wires the scene:
// the level referee with its panels, one level, the spawner with one
// helicopter and its markers, the flight panel with its sliders, the fuel
// panel, the chase camera, coins and sounds. Tests change what they need,
// call go() to switch everything on, and run frames of 0.02 s (one physics
// step each).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "core/LevelManager.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "flight/FollowTargetCamera.h"
#include "flight/FuelController.h"
#include "flight/HeliInputController.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/store/Store.h"
#include "platform/widgets/Widgets.h"
#include "ui/Fader.h"
#include "ui/SplashLoading.h"

namespace gametest {

// An engine with an in-memory store, the log captured and analytics
// recorded. Objects made before go() stay inert until go() switches every
// root on, so designer fields are set before any created step runs.
class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;
  // Unless a test expects some, no error line may be written.
  void TearDown() override;
  bool expectErrors = false;

  ud::Engine& engine() { return *engine_; }
  ud::Store& store() { return engine_->store(); }

  ud::GameObject& object(const std::string& name, ud::GameObject* parent = nullptr);
  ud::GameObject& inactive(const std::string& name, ud::GameObject* parent = nullptr);
  void go();
  // Ends this engine and starts another, with its own empty store.
  void newEngine();

  // Frames of 0.02 s: each runs exactly one physics step.
  void step(int n = 1);
  void seconds(double s);

  int logged(const std::string& line) const;
  int events(const std::string& name) const { return static_cast<int>(analytics_.count(name)); }
  const std::vector<std::string>& errors() const { return errors_; }
  // The error lines that contain `part`.
  int errorsWith(const std::string& part) const;

 private:
  void makeEngine();

  std::unique_ptr<ud::Engine> engine_;
  ud::RecordingAnalytics analytics_;
  std::unique_ptr<ud::ScopedAnalyticsBackend> scopedAnalytics_;
  ud::LogSinkId sink_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
  bool building_ = true;
};

// The level: references as a designer wires them.
class LevelTest : public GameTest {
 protected:
  LevelTest();

  ud::GameObject* root = nullptr;
  // Referee and panels.
  GameManager* game = nullptr;
  ud::GameObject *pnLevelComplete, *pnGamePlay, *pnGameOver, *pnPause, *nextButton, *pnPleaseWait;
  ud::Text* rewardText = nullptr;
  SplashLoading* loading = nullptr;
  // Levels.
  LevelManager* levels = nullptr;
  std::vector<ud::GameObject*> levelRoots;
  // Spawner and helicopter.
  HeliManager* spawner = nullptr;
  ud::GameObject *heliObject, *heliBody, *mainCamTarget, *startCamTarget, *revive;
  ud::GameObject *cage, *cageDoor, *waterTank, *waterParticles;
  TolvikHelicopter* heli = nullptr;
  ud::GameObject* camera = nullptr;
  FollowTargetCamera* follow = nullptr;
  // Flight panel.
  UIController* ui = nullptr;
  ud::GameObject *controls, *startEngineBtn;
  ud::Slider *throttle, *upDown;
  HeliInputController* input = nullptr;
  // Fuel.
  FuelController* fuel = nullptr;
  ud::GameObject *fuelPanel, *fuelBG, *cancelBtn;
  ud::Image* fuelBar = nullptr;
  ud::Text* prompt = nullptr;
  // Coins and sound.
  CoinManager* coins = nullptr;
  ud::Text* coinsText = nullptr;
  SoundManager* sounds = nullptr;
  // Screen transitions.
  Fader* fader = nullptr;
  ud::Image* fadeImg = nullptr;

  // Engine start, the 3 s wait and the climb from y = 0 to the start height:
  // leaves the helicopter in controlled flight.
  void startAndClimb();
};

}  // namespace gametest
