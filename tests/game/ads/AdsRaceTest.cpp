// The game's ad layer on the threaded SDK, as the game runs it on a device:
// loads, shows, closes and rewards raised on the SDK's thread while the frame
// loop shows and hides banners, shows interstitials and asks for rewarded
// ads; the analytics check completing on its worker. Every reward must reach
// its caller on the main thread. Built with -fsanitize=thread this is the
// race check of the units' hand-overs (the sanitizer tree of the platform
// covers the SDK's own threads in tests/platform/ads).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../missions/ComponentTestUtil.h"
#include "ads/AdManager.h"
#include "ads/CustomAnalytics.h"
#include "platform/ads/Sdk.h"
#include "platform/analytics/SimulatedAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/store/Store.h"
#include "platform/threads/Threads.h"

namespace adstest {
namespace {

using namespace std::chrono_literals;

TEST(AdsRace, LoadsShowsAndRewardsRaceTheFrameLoop) {
  comptest::resetGameStatics();
  std::mutex linesMutex;
  std::vector<std::string> lines, errorLines;
  const ud::LogSinkId sink = ud::addLogSink([&](const ud::LogLine& l) {
    std::lock_guard lock(linesMutex);
    (l.level == ud::LogLevel::Error ? errorLines : lines).push_back(l.text);
  });
  {
    ud::MainThreadQueue queue;
    ud::SimulatedAnalytics analytics;
    ud::ScopedAnalyticsBackend scope(analytics);
    ud::Engine::Options eo;
    eo.mainQueue = &queue;
    auto engine = std::make_unique<ud::Engine>(eo);
    ud::ads::Sdk::Options so;
    so.showSeconds = 0.03;
    so.initSeconds = 0.01;
    so.network = ud::ads::NetworkMode::Flaky;
    so.seed = 5;
    auto sdk = std::make_unique<ud::ads::Sdk>(*engine, so);

    engine->beginBuild();
    ud::GameObject& o = engine->createObject("AdManager");
    AdManager& m = o.addComponent<AdManager>();
    m.waitForRewardedAds = 0.2f;
    m.useFirebase = true;
    m.enableSmartBanner = m.enableMediumBanner = m.enableInterstitial = true;
    m.enableRewardedVideo = m.enableRewardedInterstitial = true;
    m.Android_arrayOfBannerID = {"b0", "b1"};
    m.Android_arrayOfMediumBannerID = {"m0", "m1"};
    m.Android_arrayOfInterstitialID = {"i0", "i1"};
    m.Android_arrayOfRewardedVideoID = {"v0", "v1"};
    m.Android_arrayOfRewardedInterstitialID = {"r0", "r1"};
    engine->endBuild();
    engine->activate(o);

    const std::thread::id mainThread = std::this_thread::get_id();
    int rewards = 0;  // main thread only
    bool offMain = false;
    auto reward = [&] {
      ++rewards;
      offMain |= std::this_thread::get_id() != mainThread;
    };
    const auto end = std::chrono::steady_clock::now() + 60s;
    int frame = 0;
    while ((rewards < 6 || AdManager::arrayOfInititials.size() < 8) &&
           std::chrono::steady_clock::now() < end) {
      ++frame;
      engine->frame(1.0 / 60.0);
      if (frame % 5 == 0) AdManager::CheckRewardedAds(reward);
      if (frame % 7 == 0) AdManager::ShowInterstitial();
      if (frame % 3 == 0) AdManager::ShowSmartBanner();
      if (frame % 4 == 0) AdManager::HideBanner();
      if (frame % 6 == 0) AdManager::ShowMediumBanner();
      if (frame % 9 == 0) AdManager::HideMediumBanner();
      (void)AdManager::isInterstitialAvailable();
      // The player taps a banner now and then: its opening and close come on
      // the SDK's thread.
      if (frame % 23 == 0)
        for (const ud::ads::BannerState& b : sdk->banners()) sdk->clickBanner(b.ad);
      // Events read "FireBaseDB" while the analytics worker may be writing it.
      if (frame % 2 == 0) CustomAnalytics::EventMessage("race_event");
      if (frame % 50 == 0) sdk->closeFullScreen();
      if (frame % 13 == 0)
        sdk->setViewerChoice(frame % 39 == 0 ? ud::ads::ViewerChoice::Close
                                             : ud::ads::ViewerChoice::Watch);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(rewards, 6);
    EXPECT_GE(AdManager::arrayOfInititials.size(), 8u);
    EXPECT_FALSE(offMain);
    EXPECT_EQ(engine->store().getInt("FireBaseDB", -1), 0);
    EXPECT_GT(analytics.count("race_event"), 0u);
    sdk.reset();  // joins the SDK's thread before the units and the engine go
    analytics.stop();
    engine.reset();
  }
  ud::removeLogSink(sink);
  comptest::resetGameStatics();
  std::lock_guard lock(linesMutex);
  EXPECT_TRUE(errorLines.empty()) << errorLines.front();
  int retries = 0;
  for (const std::string& l : lines)
    retries += l == "HandleFailedToReceiveAd event received with message: Network error" ||
               l == "HandleRewardedAdFailedToLoad event received with message: Network error";
  EXPECT_GT(retries, 0);
}

}  // namespace
}  // namespace adstest
