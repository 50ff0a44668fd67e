// Shared pieces of the mission, screen and ads tests: a fixture that owns an engine
// (in-memory store, media system for animators), records every log and error
// line, resets the run-wide statics of the game, and builds small scenes in
// code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/CustomAnalytics.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/media/Media.h"
#include "platform/store/Store.h"
#include "ui/DontDestroyOnLoad.h"
#include "ui/ModeSelection.h"

namespace comptest {

constexpr double kFrame = 1.0 / 60.0;

inline void resetGameStatics() {
  ModeSelection::gameMode.clear();
  DontDestroyOnLoad::created = false;
  CustomAnalytics::ConsentValue = -1;
  AdManager::arrayOfBannerID.clear();
  AdManager::arrayOfMediumBannerID.clear();
  AdManager::arrayOfInterstitialID.clear();
  AdManager::arrayOfRewardedVideoID.clear();
  AdManager::arrayOfRewardedInterstitialID.clear();
  AdManager::arrayOfBanners.clear();
  AdManager::arrayOfMediumBanners.clear();
  AdManager::arrayOfInititials.clear();
  AdManager::arrayOfRewardedVideo.clear();
  AdManager::arrayOfRewardedInterstitial.clear();
}

class ComponentTest : public ::testing::Test {
 protected:
  ComponentTest() : analyticsScope_(analytics) {
    resetGameStatics();
    sink_ = ud::addLogSink([this](const ud::LogLine& line) {
      (line.level == ud::LogLevel::Error ? errors : logs).push_back(line.text);
    });
    engine_ = std::make_unique<ud::Engine>(ud::Engine::Options{});
    engine_->addSystem(&media_);
  }
  ~ComponentTest() override {
    engine_.reset();
    ud::removeLogSink(sink_);
    resetGameStatics();
  }

  ud::Engine& engine() { return *engine_; }
  double now() const { return engine_->time().gameTime; }
  void frame() { engine_->frame(frameLength); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // From now on the engine refuses every scene load and notes its name in
  // `loads`, so a test sees what a screen asked for.
  std::vector<std::string> loads;
  void recordLoads() {
    engine().setLoaders(
        [this](ud::Engine&,
               const std::string& name) -> ud::Result<std::unique_ptr<ud::Engine::ScenePlan>> {
          loads.push_back(name);
          return ud::fail("test loader");
        },
        nullptr);
  }
  // Runs frames until game time reaches `t` (within the engine's tolerance).
  void runUntil(double t) {
    while (now() < t - 1e-6) frame();
  }

  ud::GameObject& object(const std::string& name, ud::GameObject* parent = nullptr) {
    return engine_->createObject(name, parent);
  }
  // An object switched off before its components are created, as a scene
  // file loads an inactive object.
  ud::GameObject& hiddenObject(const std::string& name, ud::GameObject* parent = nullptr) {
    engine_->beginBuild();
    ud::GameObject& o = engine_->createObject(name, parent);
    o.setActive(false);
    engine_->endBuild();
    engine_->activate(o);
    return o;
  }
  // An object built as a loader builds it: `fill` sets its components and
  // fields before any of them is created.
  template <class Fill>
  ud::GameObject& built(const std::string& name, Fill fill, ud::GameObject* parent = nullptr) {
    engine_->beginBuild();
    ud::GameObject& o = engine_->createObject(name, parent);
    fill(o);
    engine_->endBuild();
    engine_->activate(o);
    return o;
  }
  template <class T>
  T& add(const std::string& name, ud::GameObject* parent = nullptr) {
    return object(name, parent).addComponent<T>();
  }

  int logCount(const std::string& line) const {
    return static_cast<int>(std::count(logs.begin(), logs.end(), line));
  }
  bool logged(const std::string& line) const { return logCount(line) > 0; }
  std::string errorText() const {
    std::string out;
    for (const std::string& e : errors) out += e + "\n";
    return out;
  }

  // Real time per frame. Tests of trigger contacts use 0.02 s, so that every
  // frame runs exactly one physics step at the frame's own game time.
  double frameLength = kFrame;
  ud::RecordingAnalytics analytics;
  std::vector<std::string> logs;
  std::vector<std::string> errors;

 private:
  ud::ScopedAnalyticsBackend analyticsScope_;
  ud::MediaSystem media_;  // outlives the engine
  std::unique_ptr<ud::Engine> engine_;
  ud::LogSinkId sink_ = -1;
};

}  // namespace comptest
