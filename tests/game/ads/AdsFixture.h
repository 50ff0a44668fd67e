// The ads tests' fixture: an engine with a main-thread queue, the simulated
// ads SDK in its deterministic mode (every event raised on this thread at the
// input phase of the frame it falls due in), the log and the SDK's "ad"
// records captured, and the game's run-wide statics reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../missions/ComponentTestUtil.h"
#include "ads/AdManager.h"
#include "platform/ads/Sdk.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/store/Store.h"
#include "platform/threads/Threads.h"

namespace adstest {

using ud::ads::NetworkMode;
using ud::ads::ViewerChoice;

constexpr double kFrame = 1.0 / 60.0;

inline void resetAdStatics() {
  comptest::resetGameStatics();
  AdManager::appID.clear();
}

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() : analyticsScope_(analytics) {
    resetAdStatics();
    sink_ = ud::addLogSink([this](const ud::LogLine& line) {
      (line.level == ud::LogLevel::Error ? errors : logs).push_back(line.text);
    });
    ud::Engine::Options eo;
    eo.mainQueue = &queue_;
    engine_ = std::make_unique<ud::Engine>(eo);
    engine_->setTrace([this](const nlohmann::json& r) {
      if (r.value("kind", "") == "ad") {
        ad.push_back(r);
        if (onAdRecord) onAdRecord(r);
      }
    });
    ud::ads::Sdk::Options so;
    so.deterministic = true;
    so.seed = 1;
    sdk_ = std::make_unique<ud::ads::Sdk>(*engine_, so);
  }
  ~AdsTest() override {
    // The SDK goes first: it owes nothing to units or managers after this.
    sdk_.reset();
    engine_.reset();
    ud::removeLogSink(sink_);
    resetAdStatics();
  }
  // No test expects error lines unless it says so.
  void TearDown() override {
    if (expectErrors) return;
    for (const std::string& e : errors) ADD_FAILURE() << "error line: " << e;
  }

  ud::Engine& engine() { return *engine_; }
  ud::ads::Sdk& sdk() { return *sdk_; }
  ud::Store& store() { return engine_->store(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

  // A manager built as a scene file builds it: `fill` sets the designer
  // values before its created step runs.
  AdManager& manager(const std::function<void(AdManager&)>& fill = {},
                     const std::string& name = "AdManager") {
    engine_->beginBuild();
    ud::GameObject& o = engine_->createObject(name);
    AdManager& m = o.addComponent<AdManager>();
    if (fill) fill(m);
    engine_->endBuild();
    engine_->activate(o);
    return m;
  }
  // A manager with nothing to set up, to run the units' retries; its start
  // and the SDK's initialisation are over when this returns, and the log is
  // cleared.
  AdManager& quietManager() {
    AdManager& m = manager();
    seconds(0.3);
    logs.clear();
    ad.clear();
    return m;
  }

  // The "ad" records of one kind (and format, when given).
  std::vector<nlohmann::json> records(const std::string& what,
                                      const std::string& format = "") const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& r : ad)
      if (r["what"] == what && (format.empty() || r["format"] == format)) out.push_back(r);
    return out;
  }
  int count(const std::string& what, const std::string& format = "") const {
    return static_cast<int>(records(what, format).size());
  }
  int logCount(const std::string& line) const {
    return static_cast<int>(std::count(logs.begin(), logs.end(), line));
  }
  bool logged(const std::string& line) const { return logCount(line) > 0; }
  // The log lines that are in `wanted`, in order (the others filtered out).
  std::vector<std::string> linesAmong(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const std::string& l : logs)
      if (std::find(wanted.begin(), wanted.end(), l) != wanted.end()) out.push_back(l);
    return out;
  }

  ud::RecordingAnalytics analytics;
  std::vector<std::string> logs;
  std::vector<std::string> errors;
  std::vector<nlohmann::json> ad;
  std::function<void(const nlohmann::json&)> onAdRecord;
  bool expectErrors = false;

 private:
  ud::ScopedAnalyticsBackend analyticsScope_;
  ud::MainThreadQueue queue_;
  std::unique_ptr<ud::Engine> engine_;
  std::unique_ptr<ud::ads::Sdk> sdk_;
  ud::LogSinkId sink_ = -1;
};

}  // namespace adstest
