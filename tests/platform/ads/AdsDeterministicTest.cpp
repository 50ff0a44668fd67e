// The simulated ads SDK in its deterministic mode: everything happens on the
// main thread, at the input phase of the frame in which it falls due.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ads/Sdk.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/threads/Threads.h"

namespace ud::ads {
namespace {

// Steps a simulated ads SDK with fixed frames and checks when its loads and shows raise their
// events. The fixture builds an engine and an SDK from a seed and a network mode. Ads are created
// and given handlers, a request is made, and seconds() then runs enough frames for the answer to
// fall due. Results show up in two lists: events, written by the handlers, and trace, holding the
// SDK's own "ad" records. The closing tests leave the fixture aside to cover names, ads without an
// SDK, and the one-SDK rule.
constexpr double kFrame = 1.0 / 60.0;

class AdsDeterministic : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the SDK goes before the engine it was built on, and
  // the engine before the queue it points to.
  MainThreadQueue queue;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Sdk> sdk;
  std::vector<Json> trace;  // "ad" records
  std::vector<std::string> events;

  void SetUp() override { start(7); }

  void start(std::uint64_t seed, NetworkMode mode = NetworkMode::Fill) {
    // The old SDK has to go first, as a second one can't be constructed while it exists, and
    // make_unique would build the new one before the old was released. It also refers to the
    // engine, which goes next.
    sdk.reset();
    engine.reset();
    trace.clear();
    events.clear();
    Engine::Options o;
    o.mainQueue = &queue;
    engine = std::make_unique<Engine>(o);
    // The trace is connected before the SDK exists, so records from its construction on can be
    // caught. Other kinds of record are dropped.
    engine->setTrace([this](const Json& r) {
      if (r.value("kind", "") == "ad") trace.push_back(r);
    });
    Sdk::Options so;
    so.deterministic = true;
    so.seed = seed;
    so.network = mode;
    sdk = std::make_unique<Sdk>(*engine, so);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
  }
  // Rounding to whole frames keeps floating-point error from losing one: 0.6 seconds becomes 36
  // frames and 1.2 becomes 72.
  void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  double now() const { return engine->time().unscaledTime; }

  std::vector<Json> records(const std::string& what) const {
    std::vector<Json> out;
    for (const Json& r : trace)
      if (r["what"] == what) out.push_back(r);
    return out;
  }

  // Creates a rewarded ad whose handlers all write to the shared events list, so the order across
  // several ads can be compared too. The amount is cut to a whole number, giving texts such as
  // "reward:coins:10".
  std::shared_ptr<RewardedAd> rewarded(const std::string& unit) {
    auto ad = RewardedAd::create(unit);
    ad->onLoaded([this] { events.push_back("loaded"); });
    ad->onFailedToLoad([this](const AdError& e) { events.push_back("failed:" + e.text()); });
    ad->onFailedToShow([this](const AdError&) { events.push_back("failed_to_show"); });
    ad->onOpening([this] { events.push_back("opening"); });
    ad->onUserEarnedReward([this](const Reward& r) {
      events.push_back("reward:" + r.type + ":" + std::to_string(static_cast<int>(r.amount)));
    });
    ad->onClosed([this] { events.push_back("closed"); });
    return ad;
  }
};

TEST_F(AdsDeterministic, LoadsSettleByTheNetworkModeAfterItsLatency) {
  struct Case {
    NetworkMode mode;
    bool fills;
    double minLatency, maxLatency;
  };
  // Each row gives a mode, whether it fills, and the range its latency must lie in. No-fill
  // answers after a fixed 0.3 seconds, so both its bounds are equal.
  for (const Case& c :
       {Case{NetworkMode::Fill, true, 0.2, 0.5}, Case{NetworkMode::NoFill, false, 0.3, 0.3},
        Case{NetworkMode::Slow, true, 3.0, 5.0}}) {
    SCOPED_TRACE(networkModeName(c.mode));
    start(11, c.mode);
    frames(1);
    auto ad = InterstitialAd::create("unit-a");
    double answeredAt = -1;
    std::string error;
    ad->onLoaded([&] { answeredAt = now(); });
    ad->onFailedToLoad([&](const AdError& e) {
      answeredAt = now();
      error = e.text();
    });
    const double loadAt = now();
    ad->load(AdRequest::Builder().build());
    // The wait stops two frames short of the least latency and then runs past the greatest. For
    // Fill that is 10 frames and then 22 more, or about 0.53 seconds against a limit of 0.5.
    seconds(c.minLatency - 2 * kFrame);
    EXPECT_LT(answeredAt, 0) << "answered before the least latency";
    EXPECT_FALSE(ad->isLoaded());
    seconds(c.maxLatency - c.minLatency + 4 * kFrame);
    ASSERT_GE(answeredAt, 0);
    EXPECT_EQ(ad->isLoaded(), c.fills);
    EXPECT_EQ(error, c.fills ? "" : "No fill");
    // Raised at the first frame at or after the due time.
    const double latency = answeredAt - loadAt;
    EXPECT_GE(latency, c.minLatency - 1e-6);
    // An answer that falls due between two frames waits for the next one, so up to one frame is
    // allowed on top of the latency.
    EXPECT_LE(latency, c.maxLatency + kFrame + 1e-6);
    auto done = records(c.fills ? "loaded" : "failed");
    ASSERT_EQ(done.size(), 1u);
    // The trace holds the SDK's own latency, which can differ from the observed one by the wait
    // for the next frame.
    EXPECT_NEAR(done[0]["latency"].get<double>(), latency, kFrame + 1e-6);
    if (!c.fills) {
      EXPECT_EQ(done[0]["code"], 3);
    }
  }
}

TEST_F(AdsDeterministic, FlakyOutcomesRepeatForASeedAndMixSuccessAndFailure) {
  // Runs 24 loads under one seed and returns their outcomes as one string in the order they
  // arrive, such as "L0" or "F3" with its error. Comparing strings therefore checks order as well
  // as results.
  auto outcomes = [this](std::uint64_t seed) {
    start(seed, NetworkMode::Flaky);
    std::string got;
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 24; ++i) {
      auto ad = InterstitialAd::create("flaky-" + std::to_string(i));
      ad->onLoaded([&got, i] { got += "L" + std::to_string(i) + " "; });
      ad->onFailedToLoad(
          [&got, i](const AdError& e) { got += "F" + std::to_string(i) + ":" + e.text() + " "; });
      ad->load(AdRequest::Builder().build());
      ads.push_back(ad);
    }
    seconds(0.6);
    return got;
  };
  const std::string first = outcomes(42);
  // The same seed must give the same string, and a different one another string. The checks
  // between them make sure that the run holds both fills and network errors.
  EXPECT_EQ(outcomes(42), first);
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find("F"), std::string::npos);
  EXPECT_NE(first.find("Network error"), std::string::npos);
  EXPECT_NE(outcomes(43), first);
}

TEST_F(AdsDeterministic, ModeChangesApplyToLoadsStartedLater) {
  auto a = rewarded("a");
  a->load(AdRequest::Builder().build());
  // The switch comes after the first load has started but before it is answered. The first ad
  // still fills, so a load follows the mode that was set when it began.
  sdk->setNetworkMode(NetworkMode::NoFill);
  EXPECT_EQ(sdk->networkMode(), NetworkMode::NoFill);
  auto b = rewarded("b");
  b->load(AdRequest::Builder().build());
  seconds(0.6);
  EXPECT_TRUE(a->isLoaded());
  EXPECT_FALSE(b->isLoaded());
}

TEST_F(AdsDeterministic, ShownRewardedAdRaisesItsEventsByTheViewersChoice) {
  struct Case {
    ViewerChoice choice;
    std::vector<std::string> events;
    bool watched;
  };
  // Watching pays before closing, closing early pays nothing, and a failed show neither opens nor
  // closes.
  for (const Case& c :
       {Case{ViewerChoice::Watch, {"loaded", "opening", "reward:coins:10", "closed"}, true},
        Case{ViewerChoice::Close, {"loaded", "opening", "closed"}, false},
        Case{ViewerChoice::Fail, {"loaded", "failed_to_show"}, false}}) {
    SCOPED_TRACE(viewerChoiceName(c.choice));
    // A fresh start for each choice empties the event and trace lists, so the exact comparisons
    // see a single ad.
    start(3);
    sdk->setViewerChoice(c.choice);
    auto ad = rewarded("r");
    ad->load(AdRequest::Builder().build());
    seconds(0.6);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_FALSE(ad->isLoaded()) << "spent from the show on";
    // An ad runs for one second, so 1.2 seconds takes it past its close.
    seconds(1.2);
    EXPECT_EQ(events, c.events);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_FALSE(sdk->fullScreen());
    auto shows = records("show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["viewer"], viewerChoiceName(c.choice));
    if (c.choice != ViewerChoice::Fail) {
      auto closed = records("closed");
      ASSERT_EQ(closed.size(), 1u);
      EXPECT_EQ(closed[0]["watched"], c.watched);
    }
    // The trace must agree with the handlers: a reward record exists only for the watched ad.
    EXPECT_EQ(records("reward").size(), c.watched ? 1u : 0u);
  }
}

TEST_F(AdsDeterministic, InterstitialWatchedOpensThenClosesWithoutReward) {
  auto ad = InterstitialAd::create("i");
  ad->onOpening([this] { events.push_back("opening"); });
  ad->onClosed([this] { events.push_back("closed"); });
  ad->load(AdRequest::Builder().build());
  seconds(0.6);
  ad->show();
  seconds(1.2);
  // The ad is watched to its end just like a rewarded one, but no reward event or record may
  // appear.
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  EXPECT_TRUE(records("reward").empty());
}

TEST_F(AdsDeterministic, RewardedInterstitialLoadsInOneCallAndPaysThroughItsCallback) {
  std::shared_ptr<RewardedInterstitialAd> held;
  std::vector<std::string> got;
  // No ad object exists before the callback delivers it, so the callback has to store it, and the
  // other handlers can be attached only after that.
  RewardedInterstitialAd::load(
      "ri", AdRequest::Builder().build(),
      [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
        EXPECT_FALSE(error);
        held = std::move(ad);
      });
  seconds(0.6);
  ASSERT_TRUE(held);
  held->onPresented([&] { got.push_back("presented"); });
  held->onDismissed([&] { got.push_back("dismissed"); });
  held->onFailedToPresent([&](const AdError&) { got.push_back("failed"); });
  // The reward arrives through the callback given to show(), between the presented and dismissed
  // handlers set before.
  held->show([&](const Reward& r) { got.push_back("reward " + r.type); });
  seconds(1.2);
  EXPECT_EQ(got, (std::vector<std::string>{"presented", "reward coins", "dismissed"}));

  // A failed load answers with the error and no ad.
  sdk->setNetworkMode(NetworkMode::NoFill);
  std::optional<AdError> failure;
  // It starts as true so that a callback that never ran would fail the check.
  bool gotAd = true;
  RewardedInterstitialAd::load(
      "ri", AdRequest::Builder().build(),
      [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
        gotAd = ad != nullptr;
        failure = error;
      });
  seconds(0.6);
  EXPECT_FALSE(gotAd);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text(), "No fill");
}

TEST_F(AdsDeterministic, ShowingWhatIsNotLoadedFailsToShow) {
  auto a = rewarded("a");
  a->show();  // never loaded
  // The refusal is raised on the next frame, so one has to pass before the handler's entry can be
  // expected.
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"failed_to_show"}));
  EXPECT_EQ(records("show").at(0)["refused"], "not loaded");

  // A second full-screen ad cannot show over the first.
  events.clear();
  auto b = rewarded("b");
  a->load(AdRequest::Builder().build());
  b->load(AdRequest::Builder().build());
  seconds(0.6);
  a->show();
  // The first ad holds the screen, so this show is refused. Its failure lands between the first
  // ad's opening and reward, and the first ad plays on undisturbed.
  b->show();
  EXPECT_TRUE(b->isLoaded()) << "a refused show leaves the ad loaded";
  seconds(1.2);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "loaded", "opening", "failed_to_show",
                                              "reward:coins:10", "closed"}));
}

TEST_F(AdsDeterministic, ClosedAdReloadsFromItsOwnHandler) {
  // As an interstitial unit does: on close, a new ad for the same unit.
  std::shared_ptr<InterstitialAd> current;
  int loads = 0;
  // A std::function held by reference lets the closed handler call the same routine again. That
  // handler destroys the very ad it belongs to and puts another in current, so the SDK has to cope
  // with both while it is raising the event.
  std::function<void()> request = [&] {
    if (current) current->destroy();
    current = InterstitialAd::create("i");
    current->onLoaded([&] { ++loads; });
    current->onClosed([&] { request(); });
    current->load(AdRequest::Builder().build());
  };
  request();
  seconds(0.6);
  ASSERT_TRUE(current->isLoaded());
  // A second reference keeps the shown ad alive after current moves on, so its destroyed state can
  // still be read.
  auto shown = current;
  current->show();
  // The ad closes after one second, and 1.05 leaves the new load less than its least latency of
  // 0.2, so it can't have been answered yet.
  seconds(1.05);
  EXPECT_NE(current, shown);
  EXPECT_TRUE(shown->destroyed());
  EXPECT_FALSE(current->isLoaded()) << "the new ad is still loading";
  seconds(0.6);
  EXPECT_TRUE(current->isLoaded());
  EXPECT_EQ(loads, 2);
}

TEST_F(AdsDeterministic, DestroyedAdRaisesNothingMore) {
  auto ad = rewarded("r");
  ad->load(AdRequest::Builder().build());
  ad->destroy();
  seconds(0.6);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(ad->isLoaded());
  // Destroying the ad must also drop its waiting load, not just silence the handlers. A later load
  // on it queues nothing.
  EXPECT_EQ(sdk->pending(), 0u);
  ad->load(AdRequest::Builder().build());  // ignored
  EXPECT_EQ(sdk->pending(), 0u);
}

TEST_F(AdsDeterministic, DroppedAdStillReportsTheLoadItStarted) {
  bool loaded = false;
  {
    // The only reference held by the test ends with this block while the load is still waiting, so
    // the SDK has to keep the ad and its handler until the answer.
    auto ad = InterstitialAd::create("i");
    ad->onLoaded([&] { loaded = true; });
    ad->load(AdRequest::Builder().build());
  }
  seconds(0.6);
  EXPECT_TRUE(loaded);
}

TEST_F(AdsDeterministic, RequestExtrasGoToTheTrace) {
  auto plainAd = InterstitialAd::create("plain");
  plainAd->load(AdRequest::Builder().build());
  auto npa = InterstitialAd::create("npa");
  npa->load(AdRequest::Builder().addExtra("npa", "1").build());
  seconds(0.6);
  npa->show();
  seconds(1.2);
  for (const Json& r : trace) {
    if (!r.contains("unit")) continue;
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["format"], "interstitial");
    // The extras come with the request, so the create record can't have them yet. Every later
    // record of that ad, down to its close, repeats them.
    if (r["unit"] == "npa" && r["what"] != "create") {
      EXPECT_EQ(r["extras"], (Json{{"npa", "1"}}));
    } else {
      EXPECT_EQ(r["extras"], Json::object());
    }
  }
  std::vector<std::string> whats;
  for (const Json& r : trace)
    if (r.value("unit", "") == "npa") whats.push_back(r["what"]);
  // This is the full life of a shown interstitial in the trace, one record per step and in this
  // order.
  EXPECT_EQ(whats,
            (std::vector<std::string>{"create", "load", "loaded", "show", "opening", "closed"}));
}

TEST_F(AdsDeterministic, CloseButtonEndsTheAdWithoutTheReward) {
  auto ad = rewarded("r");
  ad->load(AdRequest::Builder().build());
  seconds(0.6);
  EXPECT_FALSE(sdk->closeFullScreen()) << "nothing showing";
  ad->show();
  // One frame lets the ad open, which is why opened is already true in the state read next.
  frames(1);
  auto shown = sdk->fullScreen();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->format, Format::Rewarded);
  EXPECT_EQ(shown->unit, "r");
  EXPECT_TRUE(shown->rewarded);
  EXPECT_TRUE(shown->opened);
  EXPECT_DOUBLE_EQ(shown->duration, 1.0);
  seconds(0.5);
  auto later = sdk->fullScreen();
  ASSERT_TRUE(later);
  EXPECT_LT(later->remaining, shown->remaining);
  EXPECT_GT(later->remaining, 0.0);
  // The first call is accepted halfway through the ad. A second one is refused although the closed
  // event hasn't been raised yet.
  EXPECT_TRUE(sdk->closeFullScreen());
  EXPECT_FALSE(sdk->closeFullScreen()) << "already closing";
  seconds(1.0);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
  EXPECT_FALSE(sdk->fullScreen());
  EXPECT_EQ(records("close").size(), 1u);
  // An ad closed by its button counts as not watched, and so the events list has no reward.
  EXPECT_EQ(records("closed").at(0)["watched"], false);
}

TEST_F(AdsDeterministic, BannersAreListedWhileShownAndPlacedOnTheCanvas) {
  auto top = BannerView::create("b", AdSize::smartBanner(), AdPosition::Top);
  auto medium = BannerView::create("m", AdSize::mediumRectangle(), AdPosition::BottomLeft);
  EXPECT_EQ(top->format(), Format::Banner);
  EXPECT_EQ(medium->format(), Format::Medium);
  top->load(AdRequest::Builder().build());
  medium->load(AdRequest::Builder().build());
  EXPECT_TRUE(sdk->banners().empty()) << "hidden until shown";
  top->show();
  ASSERT_EQ(sdk->banners().size(), 1u);
  // A banner is listed as soon as it is shown, even while its load is still waiting, so a reader
  // of the list has to look at loaded.
  EXPECT_FALSE(sdk->banners()[0].loaded);
  seconds(0.6);
  medium->show();
  auto shown = sdk->banners();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].loaded);
  EXPECT_EQ(shown[1].unit, "m");

  // Boxes in screen pixels, y down: the strip across the top, the rectangle
  // in the bottom-left corner, both sized in dp of a 540 dp short side.
  struct Case {
    // Sizes in dp are scaled by the short side over 540. At 1920 x 1080 the scale is 2, so a 50 dp
    // strip is 100 pixels high and the 300 x 250 dp rectangle reaches from 580 to 1080. At 1024 x
    // 768 the scale is about 1.42. A screen of zero size gives the same boxes as 1920 x 1080.
    Vec2 screen;
    ScreenBox strip, box;
  };
  const Case cases[] = {
      {{1920, 1080}, {0, 0, 1920, 100}, {0, 580, 600, 1080}},
      {{1024, 768}, {0, 0, 1024, 71.111115f}, {0, 412.44446f, 426.66669f, 768}},
      {{2560, 1080}, {0, 0, 2560, 100}, {0, 580, 600, 1080}},
      {{1080, 2400}, {0, 0, 1080, 180}, {0, 1900, 600, 2400}},  // portrait: a taller strip
      {{0, 0}, {0, 0, 1920, 100}, {0, 580, 600, 1080}},         // no screen yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
    // The same saved banner states are placed on every screen, as the box depends on the screen
    // size passed in and not on the moment of showing.
    for (auto [got, want] : {std::pair{bannerScreenRect(shown[0], c.screen), c.strip},
                             std::pair{bannerScreenRect(shown[1], c.screen), c.box}}) {
      EXPECT_FLOAT_EQ(got.x0, want.x0);
      EXPECT_FLOAT_EQ(got.y0, want.y0);
      EXPECT_FLOAT_EQ(got.x1, want.x1);
      EXPECT_FLOAT_EQ(got.y1, want.y1);
    }
  }

  top->hide();
  medium->destroy();
  // Hiding and destroying both take a banner off the list, but each leaves a record of its own
  // kind.
  EXPECT_TRUE(sdk->banners().empty());
  EXPECT_EQ(records("hide").size(), 1u);
  EXPECT_EQ(records("destroy").size(), 1u);
}

TEST_F(AdsDeterministic, TappedBannerOpensThenCloses) {
  auto banner = BannerView::create("b", AdSize::smartBanner(), AdPosition::Top);
  banner->onOpening([this] { events.push_back("opening"); });
  banner->onClosed([this] { events.push_back("closed"); });
  banner->load(AdRequest::Builder().build());
  // A tap is refused while the banner is hidden and taken once it is shown. An accepted tap raises
  // opening and, within the second that follows, closed.
  EXPECT_FALSE(sdk->clickBanner(banner->serial())) << "hidden";
  seconds(0.6);
  banner->show();
  EXPECT_TRUE(sdk->clickBanner(banner->serial()));
  seconds(1.0);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(AdsDeterministic, HandlersRunOnTheMainThreadAndTheFrameQueueRunsNextFrame) {
  const auto main = std::this_thread::get_id();
  std::thread::id handlerThread;
  std::int64_t handlerFrame = -1, actionFrame = -1;
  bool initialised = false;
  initialize([&](const InitializationStatus& s) { initialised = s.ready; });
  auto ad = InterstitialAd::create("i");
  ad->onLoaded([&] {
    handlerThread = std::this_thread::get_id();
    handlerFrame = engine->time().frame;
    // The handler is already on the main thread, yet the queued action must not run in place. It
    // waits for the following frame.
    runOnMainThread([&] { actionFrame = engine->time().frame; });
  });
  ad->load(AdRequest::Builder().build());
  seconds(0.6);
  EXPECT_TRUE(initialised);
  EXPECT_EQ(handlerThread, main);
  // Both frame numbers start at -1, so this check makes sure that the handler ran before the two
  // are compared.
  ASSERT_GT(handlerFrame, 0);
  EXPECT_EQ(actionFrame, handlerFrame + 1);
  ASSERT_EQ(records("initialize").size(), 1u);
  EXPECT_EQ(records("initialized").size(), 1u);
}

TEST_F(AdsDeterministic, FailingHandlerWritesAnErrorLineAndTheOthersStillRun) {
  std::vector<std::string> errors;
  // The sink writes to a local list, so it has to be removed before that list goes out of scope.
  LogSinkId sink = addLogSink([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  bool second = false;
  auto ad = InterstitialAd::create("i");
  // Both handlers listen to the same event and the failing one is registered first, so the second
  // can run only if the exception is caught for each handler separately.
  ad->onLoaded([] { throw std::runtime_error("boom"); });
  ad->onLoaded([&] { second = true; });
  ad->load(AdRequest::Builder().build());
  seconds(0.6);
  removeLogSink(sink);
  EXPECT_TRUE(second);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  // The error line names the ad format and the event, which tells a reader which handler failed.
  EXPECT_NE(errors[0].find("ads interstitial loaded handler"), std::string::npos);
}

TEST_F(AdsDeterministic, RunsRepeatExactly) {
  // Plays the same script from a fresh start and returns the whole trace. Equality therefore
  // covers order, latencies and refusals, not only the final outcomes.
  auto play = [this] {
    start(5, NetworkMode::Flaky);
    std::vector<std::shared_ptr<RewardedAd>> ads;
    for (int i = 0; i < 6; ++i) {
      ads.push_back(rewarded(std::string("unit-") += std::to_string(i)));
      ads.back()->load(AdRequest::Builder().addExtra("npa", "1").build());
    }
    seconds(0.6);
    // Under Flaky some ads may have failed, so only loaded ones are shown. They are all shown at
    // once, so those after the first are refused, and that is part of the comparison.
    for (auto& ad : ads)
      if (ad->isLoaded()) ad->show();
    seconds(1.2);
    return trace;
  };
  const auto first = play();
  EXPECT_EQ(play(), first);
}

TEST(AdsNames, ParseExactlyTheirNames) {
  EXPECT_EQ(parseNetworkMode("fill"), NetworkMode::Fill);
  EXPECT_EQ(parseNetworkMode("nofill"), NetworkMode::NoFill);
  EXPECT_EQ(parseNetworkMode("slow"), NetworkMode::Slow);
  EXPECT_EQ(parseNetworkMode("flaky"), NetworkMode::Flaky);
  EXPECT_EQ(parseViewerChoice("watch"), ViewerChoice::Watch);
  EXPECT_EQ(parseViewerChoice("close"), ViewerChoice::Close);
  EXPECT_EQ(parseViewerChoice("fail"), ViewerChoice::Fail);
  // Matching is exact: a capital letter, a space inside or at the end, or a longer word gives no
  // value. The empty text is refused as well.
  for (const char* bad : {"", "Fill", "no fill", "fill ", "watched"}) {
    EXPECT_FALSE(parseNetworkMode(bad)) << bad;
    EXPECT_FALSE(parseViewerChoice(bad)) << bad;
  }
  EXPECT_STREQ(formatName(Format::RewardedInterstitial), "rewarded_interstitial");
  EXPECT_STREQ(positionName(AdPosition::BottomLeft), "bottom_left");
}

// With no SDK running, the calls on an ad must simply do nothing, and the ad must not claim to be
// loaded.
TEST(AdsWithoutSdk, AdsAreInert) {
  auto ad = InterstitialAd::create("i");
  ad->load(AdRequest::Builder().build());
  ad->show();
  EXPECT_FALSE(ad->isLoaded());
  EXPECT_EQ(Sdk::current(), nullptr);
}

TEST(AdsSdk, OnlyOneRunsAtATime) {
  MainThreadQueue queue;
  Engine::Options o;
  o.mainQueue = &queue;
  Engine engine(o);
  Sdk first(engine);
  EXPECT_EQ(Sdk::current(), &first);
  // The second constructor throws, and the first SDK must still be the current one afterwards. A
  // failed attempt may not clear or replace it.
  EXPECT_THROW(Sdk second(engine), std::logic_error);
  EXPECT_EQ(Sdk::current(), &first);
}

}  // namespace
}  // namespace ud::ads
