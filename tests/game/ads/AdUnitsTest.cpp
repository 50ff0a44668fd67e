// The five ad units on the simulated SDK: requests and their "npa" extra,
// banners hidden after their request, the handlers' flags and lines, the
// retry rule, reload on close, and the reward reaching the caller on the
// main thread in the frame after the SDK's reward.
#include <map>
#include <optional>
#include <thread>

#include "AdsFixture.h"

namespace adstest {
namespace {

// Exercises ad units one at a time, outside the manager's lists. The constructor first puts a
// quiet manager in place, because a unit's retry runs on the manager instance. Each test requests
// an ad, advances simulated time so that the SDK's events arrive, and then reads the unit's flags,
// the log lines and the SDK's records. Where the moment of an event matters, onAdRecord looks at
// the state as the record is raised.
class AdUnitsTest : public AdsTest {
 protected:
  AdUnitsTest() { quietManager(); }

  template <class Unit>
  std::shared_ptr<Unit> make(const std::string& id) {
    // The unit has an identifier but no ad until a request is made, and since the manager's lists
    // do not hold it, the test has to keep the pointer.
    auto u = std::make_shared<Unit>();
    u->advertisementID = id;
    return u;
  }
};

// --- requests ----------------------------------------------------------------------

TEST_F(AdUnitsTest, NpaOnlyWhenGdprReadsExactlyOne) {
  struct Case {
    std::optional<int> gdpr;
    // The empty optional stands for a key that is missing from the store, as opposed to one
    // holding 0.
    bool npa;
  } cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    if (c.gdpr)
      store().setInt("GDPR", *c.gdpr);
    else
      store().deleteAll();
    // Starts each case with no records, so that the five loads counted below belong to this case
    // alone.
    ad.clear();
    auto b = make<BannerObject>("b");
    b->RequestBanner(BannerAdPosition::TOP);
    auto m = make<MediumBannerObject>("m");
    m->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
    auto i = make<InterstitialObject>("i");
    i->RequestInterstitial();
    auto v = make<RewardedVideoObject>("v");
    v->RequestRewardBasedVideo();
    auto ri = make<RewardedInterstitialObject>("ri");
    ri->RequestAndLoadRewardedInterstitialAd();
    // Without consent value 1 the extras must be empty, not hold a zero; with it, the value is the
    // string "1", not a number.
    const nlohmann::json want = c.npa ? nlohmann::json{{"npa", "1"}} : nlohmann::json::object();
    ASSERT_EQ(count("load"), 5);
    for (const nlohmann::json& r : records("load"))
      EXPECT_EQ(r["extras"], want) << r["format"] << " with GDPR " << c.gdpr.value_or(-99);
    EXPECT_EQ(nlohmann::json(b->CreateAdRequest().extras()), want);
    // Lets the loads settle before the units go out of scope at the end of the pass, so they do
    // not run on into the next case.
    seconds(0.6);
  }
}

// --- banners -----------------------------------------------------------------------

TEST_F(AdUnitsTest, ABannerIsHiddenRightAfterItsRequestAndStaysHiddenOnceLoaded) {
  auto b = make<BannerObject>("b");
  b->RequestBanner(BannerAdPosition::TOP);
  EXPECT_FALSE(b->IsShowing());
  // The test has not called Hide, so this one call comes from the request.
  EXPECT_EQ(count("hide", "banner"), 1);
  ASSERT_EQ(count("create", "banner"), 1);
  EXPECT_EQ(records("create", "banner")[0]["size"], "smart");
  EXPECT_EQ(records("create", "banner")[0]["position"], "top");
  seconds(0.6);
  EXPECT_TRUE(b->IsLoaded());
  EXPECT_EQ(logs, std::vector<std::string>({"HandleAdLoaded event received"}));
  // Loaded but hidden: the SDK lists the views on screen, and there are none.
  EXPECT_TRUE(sdk().banners().empty());
}

TEST_F(AdUnitsTest, BannerPositions) {
  make<BannerObject>("b")->RequestBanner(BannerAdPosition::BOTTOM);
  make<MediumBannerObject>("m")->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_RIGHT);
  make<MediumBannerObject>("m")->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
  // The units above are temporaries; the test needs just the creation records, which stand in the
  // order of the requests.
  const auto creates = records("create");
  ASSERT_EQ(creates.size(), 3u);
  EXPECT_EQ(creates[0]["position"], "bottom");
  EXPECT_EQ(creates[1]["position"], "bottom_right");
  EXPECT_EQ(creates[1]["size"], "300x250");
  EXPECT_EQ(creates[2]["position"], "bottom_left");
}

TEST_F(AdUnitsTest, ShowTwiceMakesTwoCallsAndHideWhenNotShownMakesNone) {
  auto b = make<BannerObject>("b");
  b->RequestBanner(BannerAdPosition::TOP);
  seconds(0.6);
  // The request has already made one hide call, so later counts are compared with this value and
  // not with zero.
  const int hides = count("hide");
  b->Hide();
  EXPECT_EQ(count("hide"), hides);
  b->Show(BannerAdPosition::TOP);
  b->Show(BannerAdPosition::TOP);
  // Show does not look at whether the banner is already on screen, whereas Hide does, as the
  // unchanged count above shows.
  EXPECT_EQ(count("show", "banner"), 2);
  EXPECT_TRUE(b->IsShowing());
  b->Hide();
  EXPECT_EQ(count("hide"), hides + 1);
  EXPECT_FALSE(b->IsShowing());
}

TEST_F(AdUnitsTest, ANewRequestDestroysTheOldView) {
  auto m = make<MediumBannerObject>("m");
  m->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
  // Keeps hold of the old view, so that it can still be examined after the unit has replaced it.
  auto first = m->mediumBannerView;
  // Made before the first load has settled, so without the destruction both views could report a
  // load and the line would appear twice.
  m->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
  EXPECT_TRUE(first->destroyed());
  EXPECT_NE(m->mediumBannerView, first);
  seconds(0.6);
  EXPECT_EQ(logCount("HandleAdLoaded event received"), 1);  // the old view stays silent
}

TEST_F(AdUnitsTest, ALoadFailureLogsItsMessageAndLeavesAnEarlierLoadStanding) {
  auto b = make<BannerObject>("b");
  b->RequestBanner(BannerAdPosition::TOP);
  seconds(0.6);
  sdk().setNetworkMode(NetworkMode::NoFill);
  // Loads the existing view directly. Another RequestBanner would make a new view and would not
  // show what a failure does to a load that had already succeeded.
  b->bannerView->load(b->CreateAdRequest());  // the SDK's own refresh of the view
  seconds(0.6);
  EXPECT_TRUE(b->IsLoaded());
  EXPECT_EQ(logs.back(), "HandleFailedToReceiveAd event received with message: No fill");
  // A banner is not retried.
  seconds(15);
  // 15 s is longer than the 10 s retry wait of the full-screen units, so the two loads are the
  // request and the refresh, with no retry among them.
  EXPECT_EQ(count("load", "banner"), 2);
}

TEST_F(AdUnitsTest, TappingABannerOpensItAndItsCloseClearsBothFlags) {
  auto b = make<BannerObject>("b");
  b->RequestBanner(BannerAdPosition::TOP);
  seconds(0.6);
  b->Show(BannerAdPosition::TOP);
  // The click is addressed by the view's serial and must be accepted; otherwise the missing open
  // and close lines would say nothing about the handlers.
  ASSERT_TRUE(sdk().clickBanner(b->bannerView->serial()));
  seconds(1);
  EXPECT_FALSE(b->IsLoaded());
  EXPECT_FALSE(b->IsShowing());
  EXPECT_EQ(logs, std::vector<std::string>({"HandleAdLoaded event received",
                                            "HandleAdOpened event received",
                                            "HandleAdClosed event received"}));
}

TEST_F(AdUnitsTest, MediumBannerHandlersWriteTheSameLines) {
  auto m = make<MediumBannerObject>("m");
  sdk().setNetworkMode(NetworkMode::NoFill);
  m->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
  seconds(0.6);
  EXPECT_FALSE(m->IsMediumBannerLoaded());
  EXPECT_EQ(logs, std::vector<std::string>(
                      {"HandleFailedToReceiveAd event received with message: No fill"}));
}

// --- the retry rule -----------------------------------------------------------------

TEST_F(AdUnitsTest, SixRetriesInARowThenTheSeventhFailureOnlyLogs) {
  sdk().setNetworkMode(NetworkMode::NoFill);
  auto i = make<InterstitialObject>("i");
  std::vector<int> counterAtFailure;  // read as each failure is raised
  // The record is raised before the unit's own handler counts the failure, so the first failure
  // reads 0 and the seventh reads 6.
  onAdRecord = [&](const nlohmann::json& r) {
    if (r["what"] == "failed") counterAtFailure.push_back(i->interstitialAdCounter);
  };
  i->RequestInterstitial();
  // One round is at most 0.5 s for the failure plus the 10 s wait. Six rounds take up to 63 s, and
  // the seventh failure falls within the remaining 10.5 s.
  seconds(7 * 10.5);
  EXPECT_EQ(counterAtFailure, std::vector<int>({0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(i->interstitialAdCounter, 6);
  EXPECT_EQ(count("load"), 7);
  EXPECT_EQ(logCount("HandleFailedToReceiveAd event received with message: No fill"), 7);
  // Three times the retry wait, so an eighth request would have been seen. The first request and
  // six retries make seven.
  seconds(30);
  EXPECT_EQ(count("load"), 7);
  // Each retry is a full request: the failed ad is destroyed and a new one made.
  EXPECT_EQ(count("create"), 7);
  // One fewer than the creations: a failed ad is destroyed by the retry that replaces it, and the
  // last one has no successor.
  EXPECT_EQ(count("destroy"), 6);
}

TEST_F(AdUnitsTest, ARetryWaitsTenSecondsOfGameTime) {
  sdk().setNetworkMode(NetworkMode::NoFill);
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  // The wait starts at the failure, not at the request, so the failure is confirmed before the
  // time is measured.
  seconds(0.5);
  ASSERT_EQ(count("failed"), 1);
  // At 10.0 s after the request the wait is still running; the half second that follows takes it
  // past the end.
  seconds(9.5);
  EXPECT_EQ(count("load"), 1);
  seconds(0.5);
  EXPECT_EQ(count("load"), 2);
  // Paused game: the wait does not run on.
  seconds(0.5);
  // A time scale of 0 stops game time, so 30 s of frames leave the second retry exactly where it
  // was.
  engine().setTimeScale(0);
  seconds(30);
  EXPECT_EQ(count("load"), 2);
  engine().setTimeScale(1);
  seconds(10.5);
  EXPECT_EQ(count("load"), 3);
}

TEST_F(AdUnitsTest, ASuccessfulLoadResetsTheCounter) {
  sdk().setNetworkMode(NetworkMode::NoFill);
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  // 21.5 s in all: the failures fall within 0.5 s, 11 s and 21.5 s of the request.
  seconds(2 * 10.5 + 0.5);  // three failures, the third retry waiting
  EXPECT_EQ(v->rewardedAdCounter, 3);
  sdk().setNetworkMode(NetworkMode::Fill);
  // Covers what is left of the 10 s wait and the load that follows it.
  seconds(11);
  EXPECT_TRUE(v->IsLoaded());
  // Back at zero, so a later row of failures has its full six retries again.
  EXPECT_EQ(v->rewardedAdCounter, 0);
  EXPECT_EQ(logCount("HandleRewardedAdFailedToLoad event received with message: No fill"), 3);
  EXPECT_EQ(logs.back(), "HandleRewardedAdLoaded event received");
}

TEST_F(AdUnitsTest, RetriesNeedTheManagerToRunThem) {
  // Without a manager the retry cannot run: one error line names it.
  expectErrors = true;
  engine().destroy(*engine().find("AdManager"));
  frames(1);
  sdk().setNetworkMode(NetworkMode::NoFill);
  // The request itself works without a manager; the error arises when the failed load tries to
  // start its retry.
  auto i = make<InterstitialObject>("i");
  i->RequestInterstitial();
  seconds(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("AdManager.instance"), std::string::npos) << errors[0];
}

// --- full-screen shows ----------------------------------------------------------------

TEST_F(AdUnitsTest, AClosedInterstitialIsDestroyedAndLoadsAgainAtOnce) {
  auto i = make<InterstitialObject>("i");
  i->RequestInterstitial();
  seconds(0.6);
  // Kept so that the shown ad can be compared with the one that replaces it after the close.
  auto shown = i->interstitial;
  i->Show();
  // The flag drops at the call itself, before any frame has run.
  EXPECT_FALSE(i->IsLoaded());
  seconds(1.0 + 2 * kFrame);  // played to the end and closed; the reload starts a frame later
  EXPECT_TRUE(shown->destroyed());
  EXPECT_NE(i->interstitial, shown);
  // The reload has been requested but has had no time to finish; the 0.6 s below let it.
  EXPECT_FALSE(i->IsLoaded());
  EXPECT_EQ(count("load"), 2);
  seconds(0.6);
  EXPECT_TRUE(i->IsLoaded());
  EXPECT_EQ(
      linesAmong({"HandleAdOpened event received", "HandleAdClosed event received",
                  "HandleAdLoaded event received"}),
      std::vector<std::string>({"HandleAdLoaded event received", "HandleAdOpened event received",
                                "HandleAdClosed event received", "HandleAdLoaded event received"}));
}

TEST_F(AdUnitsTest, ShowWhenNotLoadedDoesNothingAndKeepsTheCallback) {
  auto i = make<InterstitialObject>("i");
  // Show must cope with a unit that has not been given an ad at all, not just with one still
  // loading.
  i->Show();  // no ad yet
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  seconds(0.6);
  int first = 0, second = 0;
  v->Show([&] { ++first; });
  // Shown: not loaded until it has loaded again, so this show does nothing.
  ASSERT_FALSE(v->IsLoaded());
  // An ignored show must leave the stored callback alone. If it were replaced here, the reward for
  // the video now playing would go to the second caller.
  v->Show([&] { ++second; });
  seconds(1.5);
  EXPECT_EQ(count("show"), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // Calls the stored callback by hand to see which one the unit holds: first goes from 1 to 2, so
  // the second was not stored.
  v->receivedAction();
  EXPECT_EQ(first, 2);
}

TEST_F(AdUnitsTest, AWatchedVideoPaysOnTheMainThreadInTheFrameAfterTheReward) {
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  seconds(0.6);
  int calls = 0;
  std::int64_t calledFrame = -1, rewardFrame = -1;
  std::thread::id calledOn;
  // Notes the frame in which the SDK grants the reward, for comparison with the frame in which the
  // caller is paid.
  onAdRecord = [&](const nlohmann::json& r) {
    if (r["what"] == "reward") rewardFrame = engine().time().frame;
  };
  v->Show([&] {
    ++calls;
    calledFrame = engine().time().frame;
    calledOn = std::this_thread::get_id();
    // Puts a marker into the same log as the handlers' lines, so that the order of callback and
    // lines can be checked.
    logs.push_back("(callback)");
  });
  seconds(1.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledFrame, rewardFrame + 1);
  // The test's own thread advances the engine, so it stands for the main thread here.
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  // The line follows the callback; the close reloads the unit, then logs.
  EXPECT_EQ(linesAmong({"(callback)", "HandleRewardedAdRewarded event received for 10 coins",
                        "HandleRewardedAdClosed event received"}),
            std::vector<std::string>({"(callback)",
                                      "HandleRewardedAdRewarded event received for 10 coins",
                                      "HandleRewardedAdClosed event received"}));
  EXPECT_EQ(count("load", "rewarded"), 2);
  EXPECT_TRUE(static_cast<bool>(v->receivedAction));  // kept after use
}

TEST_F(AdUnitsTest, AVideoClosedEarlyPaysNothingAndReloads) {
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  seconds(0.6);
  // Must be set before the show, so that this viewer closes the video instead of watching to the
  // end.
  sdk().setViewerChoice(ViewerChoice::Close);
  bool called = false;
  v->Show([&] { called = true; });
  seconds(1.5);
  EXPECT_FALSE(called);
  EXPECT_EQ(count("load", "rewarded"), 2);
  EXPECT_TRUE(v->IsLoaded());
  EXPECT_TRUE(logged("HandleRewardedAdClosed event received"));
}

TEST_F(AdUnitsTest, TheCloseButtonBeforeTheEndPaysNothing) {
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  seconds(0.6);
  bool called = false;
  v->Show([&] { called = true; });
  // Enough for the video to come on screen, and far from its end. The viewer is left at the
  // default choice, so it is the close call below that ends the show.
  frames(2);
  ASSERT_TRUE(sdk().fullScreen().has_value());
  EXPECT_TRUE(sdk().fullScreen()->rewarded);
  EXPECT_TRUE(sdk().closeFullScreen());
  // Longer than the video would have played, so a reward that came late would still be caught.
  seconds(1.5);
  EXPECT_FALSE(called);
  EXPECT_FALSE(logged("HandleRewardedAdRewarded event received for 10 coins"));
}

TEST_F(AdUnitsTest, AVideoThatFailsToShowRetriesAfterTenSeconds) {
  auto v = make<RewardedVideoObject>("v");
  v->RequestRewardBasedVideo();
  seconds(0.6);
  sdk().setViewerChoice(ViewerChoice::Fail);
  bool called = false;
  v->Show([&] { called = true; });
  seconds(0.5);
  EXPECT_FALSE(called);
  // A failed show counts on the same counter as a failed load, and so uses up one of the six
  // retries.
  EXPECT_EQ(v->rewardedAdCounter, 1);
  EXPECT_EQ(logs.back(),
            "HandleRewardedAdFailedToShow event received with message: The ad failed to show");
  // Unlike a close, which reloads at once, a failed show waits, so the first load is still the
  // only one.
  EXPECT_EQ(count("load", "rewarded"), 1);
  seconds(10);
  EXPECT_EQ(count("load", "rewarded"), 2);
}

TEST_F(AdUnitsTest, ARewardedInterstitialPaysTheFrameAfterAndIsEmptyFromItsDismissal) {
  auto ri = make<RewardedInterstitialObject>("ri");
  ri->RequestAndLoadRewardedInterstitialAd();
  EXPECT_FALSE(ri->IsLoaded());
  seconds(0.6);
  ASSERT_TRUE(ri->IsLoaded());
  int calls = 0;
  std::int64_t calledFrame = -1, rewardFrame = -1, closedFrame = -1;
  onAdRecord = [&](const nlohmann::json& r) {
    if (r["what"] == "reward") rewardFrame = engine().time().frame;
    if (r["what"] == "closed") closedFrame = engine().time().frame;
  };
  ri->Show([&] {
    ++calls;
    calledFrame = engine().time().frame;
    EXPECT_FALSE(ri->IsLoaded());  // dismissed in the reward's own frame
  });
  seconds(1.5);
  EXPECT_EQ(calls, 1);
  // With the reward in frame 80, for example, the callback would run in frame 81.
  EXPECT_EQ(calledFrame, rewardFrame + 1);
  // The ad is dismissed in the frame of the reward and the callback comes one frame later, so the
  // unit is already empty when the caller is paid.
  EXPECT_EQ(closedFrame, rewardFrame);
  EXPECT_FALSE(ri->IsLoaded());
  // It never reloads, and writes no lines.
  seconds(15);
  EXPECT_EQ(count("load", "rewarded_interstitial"), 1);
  EXPECT_TRUE(logs.empty());
}

TEST_F(AdUnitsTest, ARewardedInterstitialThatFailsToLoadOrToPresentStaysEmpty) {
  sdk().setNetworkMode(NetworkMode::NoFill);
  auto empty = make<RewardedInterstitialObject>("ri");
  empty->RequestAndLoadRewardedInterstitialAd();
  // Changed before the first load has settled. The first unit still fails, since the mode was
  // taken at its request, and the second one fills.
  sdk().setNetworkMode(NetworkMode::Fill);
  auto held = make<RewardedInterstitialObject>("ri");
  held->RequestAndLoadRewardedInterstitialAd();
  seconds(0.6);
  EXPECT_FALSE(empty->IsLoaded());
  ASSERT_TRUE(held->IsLoaded());
  sdk().setViewerChoice(ViewerChoice::Fail);
  bool called = false;
  held->Show([&] { called = true; });
  // Longer than the 10 s retry wait of the other full-screen units; the load count below stays at
  // one for each unit, so neither failure leads to another request.
  seconds(15);
  EXPECT_FALSE(held->IsLoaded());
  EXPECT_FALSE(called);
  EXPECT_EQ(count("load"), 2);
  EXPECT_TRUE(logs.empty());
}

}  // namespace
}  // namespace adstest
