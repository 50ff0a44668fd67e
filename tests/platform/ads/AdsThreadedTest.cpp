// The simulated ads SDK in its threaded mode, as the game runs it: events on
// the SDK's thread, the frame loop on this one. Under ThreadSanitizer these
// tests are the race check of the SDK and of handlers written the way the
// game's ad units write them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ads/Sdk.h"
#include "platform/core/Engine.h"
#include "platform/threads/Threads.h"

namespace ud::ads {
namespace {

using namespace std::chrono_literals;

// A thread-safe trace sink, like the driver's.
struct TraceLog {
  std::mutex mutex;
  std::vector<Json> records;
  std::vector<std::thread::id> threads;
  void add(const Json& r) {
    std::lock_guard lock(mutex);
    records.push_back(r);
    threads.push_back(std::this_thread::get_id());
  }
};

class AdsThreaded : public ::testing::Test {
 protected:
  MainThreadQueue queue;
  std::unique_ptr<Engine> engine;
  TraceLog traceLog;
  std::unique_ptr<Sdk> sdk;
  const std::thread::id mainThread = std::this_thread::get_id();

  void SetUp() override {
    Engine::Options o;
    o.mainQueue = &queue;
    engine = std::make_unique<Engine>(o);
  }
  void startSdk(bool withSink = true, double showSeconds = 0.05) {
    Sdk::Options so;
    so.showSeconds = showSeconds;
    so.initSeconds = 0.01;
    if (withSink) so.trace = [this](const Json& r) { traceLog.add(r); };
    sdk = std::make_unique<Sdk>(*engine, so);
  }
  void TearDown() override {
    sdk.reset();
    engine.reset();
  }

  // Plays frames (with a little real time each) until `done` holds; gives up
  // after a generous while so a broken SDK fails instead of hanging.
  bool frameUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->frame(1.0 / 60.0);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

TEST_F(AdsThreaded, EventsArriveOnTheSdksThread) {
  startSdk();
  std::atomic<bool> initialised{false}, loaded{false};
  std::thread::id initThread, loadThread;  // written before the flag, read after
  initialize([&](const InitializationStatus&) {
    initThread = std::this_thread::get_id();
    initialised = true;
  });
  auto ad = InterstitialAd::create("i");
  ad->onLoaded([&] {
    loadThread = std::this_thread::get_id();
    loaded = true;
  });
  ad->load(AdRequest::Builder().build());
  ASSERT_TRUE(frameUntil([&] { return initialised && loaded; }));
  EXPECT_NE(initThread, mainThread);
  EXPECT_NE(loadThread, mainThread);
  EXPECT_TRUE(ad->isLoaded());
}

TEST_F(AdsThreaded, FrameQueueActionsRunOnTheMainThreadAtAFrameStart) {
  startSdk();
  std::thread::id actionThread;
  std::int64_t actionFrame = -1;  // main thread only
  bool actionInFrame = false;
  bool inFrame = false;
  auto ad = InterstitialAd::create("i");
  ad->onLoaded([&] {
    runOnMainThread([&] {
      actionThread = std::this_thread::get_id();
      actionFrame = engine->time().frame;
      actionInFrame = inFrame;
    });
  });
  ad->load(AdRequest::Builder().build());
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (actionFrame < 0 && std::chrono::steady_clock::now() < end) {
    inFrame = true;
    engine->frame(1.0 / 60.0);
    inFrame = false;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GE(actionFrame, 1);
  EXPECT_EQ(actionThread, mainThread);
  EXPECT_TRUE(actionInFrame);
}

TEST_F(AdsThreaded, RecordsFromTheSdksThreadReachTheEngineTraceOnTheMainThread) {
  std::vector<Json> records;
  std::vector<std::thread::id> threads;
  engine->setTrace([&](const Json& r) {
    records.push_back(r);
    threads.push_back(std::this_thread::get_id());
  });
  startSdk(/*withSink=*/false);
  auto ad = InterstitialAd::create("i");
  ad->load(AdRequest::Builder().build());
  ASSERT_TRUE(frameUntil([&] {
    for (const Json& r : records)
      if (r["what"] == "loaded") return true;
    return false;
  }));
  for (auto id : threads) EXPECT_EQ(id, mainThread);
}

TEST_F(AdsThreaded, StoppingWithEventsOwedDropsThemQuietly) {
  startSdk(true, 5.0);
  sdk->setNetworkMode(NetworkMode::Slow);
  std::atomic<int> raised{0};
  auto a = RewardedAd::create("slow");
  a->onLoaded([&] { ++raised; });
  a->load(AdRequest::Builder().build());
  EXPECT_GE(sdk->pending(), 1u);
  sdk.reset();
  EXPECT_EQ(raised, 0);
  // The ad outlives its SDK and stays silent.
  a->load(AdRequest::Builder().build());
  a->show();
  EXPECT_FALSE(a->isLoaded());
}

TEST_F(AdsThreaded, SwitchingToDeterministicHandsOwedEventsToTheFrameLoop) {
  startSdk();
  sdk->setNetworkMode(NetworkMode::Slow);  // 3 to 5 s: still owed when we switch
  std::thread::id loadThread;
  std::atomic<bool> loaded{false};
  auto ad = InterstitialAd::create("i");
  ad->onLoaded([&] {
    loadThread = std::this_thread::get_id();
    loaded = true;
  });
  ad->load(AdRequest::Builder().build());
  sdk->setDeterministic(true);
  for (int i = 0; i < 6 * 60 && !loaded; ++i) engine->frame(1.0 / 60.0);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(loadThread, mainThread);
}

// Ad units as the game writes them: flags are atomics set by handlers on the
// SDK's thread; a closed ad is replaced from its own handler; the reward and
// anything that touches game state go through the frame queue.
struct Unit {
  std::string id;
  std::shared_ptr<RewardedAd> ad;
  std::atomic<int> loads{0};
  int* rewardsOnMain = nullptr;  // main-thread state
  void request() {
    ad = RewardedAd::create(id);
    ad->onLoaded([this] { ++loads; });
    ad->onFailedToLoad([this](const AdError&) { runOnMainThread([this] { request(); }); });
    ad->onFailedToShow([this](const AdError&) { runOnMainThread([this] { request(); }); });
    ad->onUserEarnedReward(
        [this](const Reward&) { runOnMainThread([this] { ++*rewardsOnMain; }); });
    ad->onClosed([this] { runOnMainThread([this] { request(); }); });
    ad->load(AdRequest::Builder().addExtra("npa", "1").build());
  }
};

TEST_F(AdsThreaded, LoadsShowsAndRewardsRaceTheFrameLoop) {
  startSdk(true, 0.02);
  int rewardsOnMain = 0;
  std::atomic<int> closes{0};
  std::vector<std::unique_ptr<Unit>> units;
  for (int i = 0; i < 4; ++i) {
    units.push_back(std::make_unique<Unit>());
    units.back()->id = "rewarded-" + std::to_string(i);
    units.back()->rewardsOnMain = &rewardsOnMain;
    units.back()->request();
  }
  // Interstitials that replace themselves on the SDK's thread, as the game's do.
  struct Inter {
    std::mutex mutex;  // the ad pointer is swapped on the SDK's thread
    std::shared_ptr<InterstitialAd> ad;
  };
  auto inter = std::make_shared<Inter>();
  std::function<void()> requestInter = [&, inter] {
    auto next = InterstitialAd::create("interstitial");
    next->onClosed([&] {
      ++closes;
      requestInter();
    });
    next->onFailedToLoad([&](const AdError&) { requestInter(); });
    std::shared_ptr<InterstitialAd> old;
    {
      std::lock_guard lock(inter->mutex);
      old = std::exchange(inter->ad, next);
    }
    if (old) old->destroy();
    next->load(AdRequest::Builder().build());
  };
  requestInter();
  auto banner = BannerView::create("banner", AdSize::smartBanner(), AdPosition::Top);
  std::atomic<int> bannerLoads{0};
  banner->onLoaded([&] { ++bannerLoads; });
  banner->load(AdRequest::Builder().build());

  int frame = 0;
  const bool done = frameUntil([&] {
    ++frame;
    // The main thread reads the flags and shows whatever is ready.
    for (auto& u : units)
      if (u->ad->isLoaded()) u->ad->show();
    std::shared_ptr<InterstitialAd> i;
    {
      std::lock_guard lock(inter->mutex);
      i = inter->ad;
    }
    if (i->isLoaded()) i->show();
    if (frame % 7 == 0) banner->show();
    if (frame % 11 == 0) banner->hide();
    (void)sdk->banners();
    if (auto f = sdk->fullScreen(); f && frame % 97 == 0) sdk->closeFullScreen();
    if (frame % 17 == 0)
      sdk->setNetworkMode(frame % 34 == 0 ? NetworkMode::Fill : NetworkMode::Flaky);
    if (frame % 19 == 0)
      sdk->setViewerChoice(frame % 95 == 0 ? ViewerChoice::Close : ViewerChoice::Watch);
    return rewardsOnMain >= 8 && closes >= 4 && bannerLoads >= 1;
  });
  EXPECT_TRUE(done) << "rewards " << rewardsOnMain << ", interstitial closes " << closes;
  sdk.reset();  // joins the SDK's thread before the units go

  std::lock_guard lock(traceLog.mutex);
  bool offMain = false;
  for (auto id : traceLog.threads) offMain |= id != mainThread;
  EXPECT_TRUE(offMain) << "events were traced from the SDK's thread";
  for (const Json& r : traceLog.records)
    if (r["format"] == "rewarded" && r["what"] != "create") {
      EXPECT_EQ(r["extras"], (Json{{"npa", "1"}}));
    }
}

}  // namespace
}  // namespace ud::ads
