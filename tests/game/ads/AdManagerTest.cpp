// The ad manager over real units on the simulated SDK: start-up (test
// identifiers, the single instance, the queued setup, the delayed rewarded
// step), selection of the first qualifying unit, the fresh sets appended
// after a show, and the remove-ads flag.
#include "ads/AdManager.h"

#include "AdsFixture.h"

namespace adstest {
namespace {

// Drives AdManager through its static functions and checks the outcome against the static unit
// lists, the lines gathered in logs and the calls recorded by the simulated SDK. The start-up
// tests let a manager build its units from the designer values. Most selection tests begin with a
// quiet manager and push units made by the helpers, whose place in the list is the index that the
// log lines name. Loads settle as simulated time passes, so time must be advanced between a
// request and a show that expects a loaded unit.
class AdManagerTest : public AdsTest {
 protected:
  // Units whose load is settled by the network mode at their request: with
  // `fills` false the load fails (and the unit retries 10 s later).
  std::shared_ptr<InterstitialObject> interstitial(bool fills) {
    sdk().setNetworkMode(fills ? NetworkMode::Fill : NetworkMode::NoFill);
    auto u = std::make_shared<InterstitialObject>();
    // The size is read before the push, so the number is the unit's own index: the second unit
    // made is "interstitial-1", which a test later compares with the unit named in the SDK's show
    // record.
    u->advertisementID = "interstitial-" + std::to_string(AdManager::arrayOfInititials.size());
    u->RequestInterstitial();
    // The unit goes straight into the list while arrayOfInterstitialID is left alone, so a set
    // appended after a show comes from whatever identifiers the test has set.
    AdManager::arrayOfInititials.push_back(u);
    // Back to filling, so that the choice made for this one unit does not carry over to units
    // requested later, such as the fresh set after a show.
    sdk().setNetworkMode(NetworkMode::Fill);
    return u;
  }
  std::shared_ptr<RewardedVideoObject> video(bool fills) {
    sdk().setNetworkMode(fills ? NetworkMode::Fill : NetworkMode::NoFill);
    auto u = std::make_shared<RewardedVideoObject>();
    u->advertisementID = "video";
    u->RequestRewardBasedVideo();
    AdManager::arrayOfRewardedVideo.push_back(u);
    sdk().setNetworkMode(NetworkMode::Fill);
    return u;
  }
  std::shared_ptr<RewardedInterstitialObject> rewardedInterstitial(bool fills) {
    sdk().setNetworkMode(fills ? NetworkMode::Fill : NetworkMode::NoFill);
    auto u = std::make_shared<RewardedInterstitialObject>();
    u->advertisementID = "ri";
    u->RequestAndLoadRewardedInterstitialAd();
    AdManager::arrayOfRewardedInterstitial.push_back(u);
    sdk().setNetworkMode(NetworkMode::Fill);
    return u;
  }
  std::shared_ptr<BannerObject> banner(bool fills) {
    sdk().setNetworkMode(fills ? NetworkMode::Fill : NetworkMode::NoFill);
    auto u = std::make_shared<BannerObject>();
    u->advertisementID = "banner";
    // The view keeps the position given here; the test that later shows at BOTTOM still finds it
    // at the top.
    u->RequestBanner(BannerAdPosition::TOP);
    AdManager::arrayOfBanners.push_back(u);
    sdk().setNetworkMode(NetworkMode::Fill);
    return u;
  }
  std::shared_ptr<MediumBannerObject> medium(bool fills) {
    sdk().setNetworkMode(fills ? NetworkMode::Fill : NetworkMode::NoFill);
    auto u = std::make_shared<MediumBannerObject>();
    u->advertisementID = "medium";
    u->RequestMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
    AdManager::arrayOfMediumBanners.push_back(u);
    sdk().setNetworkMode(NetworkMode::Fill);
    return u;
  }
  // Lets the loads asked for so far settle, then forgets the log.
  void settle() {
    // Long enough for a load to succeed or fail, and far short of the 10 s retry, so a unit made
    // to fail is still not loaded when the test goes on. The log is cleared afterwards because the
    // load handlers write lines of their own, and many tests compare the whole log.
    seconds(0.6);
    logs.clear();
  }
  // Writes the stored flag directly, so a test can set it before there is any manager.
  void removeAds() { store().setInt("RemoveAds", 1); }

  // The designer values of the game's manager.
  static void designer(AdManager& m) {
    // Longer than a load takes, so the banners requested at start-up have loaded by the time the
    // delayed step looks for one to show.
    m.waitForRewardedAds = 2.0f;
    m.enableTestAds = true;
    m.useFirebase = true;
    m.enableSmartBanner = m.enableMediumBanner = m.enableInterstitial = true;
    m.enableRewardedInterstitial = m.enableRewardedVideo = true;
    m.android_AppID = "app";
    // Two identifiers for each format, so that a full set is two units and index 1 appears in the
    // lines. The short names make it plain whether a list was replaced by the test identifiers.
    m.Android_arrayOfBannerID = {"b0", "b1"};
    m.Android_arrayOfMediumBannerID = {"m0", "m1"};
    m.Android_arrayOfInterstitialID = {"i0", "i1"};
    m.Android_arrayOfRewardedVideoID = {"v0", "v1"};
    m.Android_arrayOfRewardedInterstitialID = {"ri0", "ri1"};
  }
};

// --- start-up --------------------------------------------------------------------

TEST_F(AdManagerTest, TestAdsReplaceEveryIdentifierButTheRewardedInterstitials) {
  AdManager& m = manager(designer);
  const std::string banner = "ca-app-pub-3940256099942544/6300978111";
  EXPECT_EQ(m.android_AppID, "ca-app-pub-3940256099942544~3347511713");
  // Replacement keeps the length of the list: two identifiers go in and two copies of the same
  // test identifier come out. Banners and medium banners share one.
  EXPECT_EQ(m.Android_arrayOfBannerID, std::vector<std::string>({banner, banner}));
  EXPECT_EQ(m.Android_arrayOfMediumBannerID, std::vector<std::string>({banner, banner}));
  EXPECT_EQ(m.Android_arrayOfInterstitialID,
            std::vector<std::string>(2, "ca-app-pub-3940256099942544/1033173712"));
  EXPECT_EQ(m.Android_arrayOfRewardedVideoID,
            std::vector<std::string>(2, "ca-app-pub-3940256099942544/5224354917"));
  // This list keeps its designer values even though enableTestAds is on.
  EXPECT_EQ(m.Android_arrayOfRewardedInterstitialID, std::vector<std::string>({"ri0", "ri1"}));
  // The statics take the replaced lists.
  EXPECT_EQ(AdManager::appID, m.android_AppID);
  EXPECT_EQ(AdManager::arrayOfInterstitialID, m.Android_arrayOfInterstitialID);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitialID, std::vector<std::string>({"ri0", "ri1"}));
  // The test itself advances no time, so the replacement, the copies in the statics and the
  // instance are all in place once the helper returns.
  EXPECT_EQ(AdManager::instance.get(), &m);
}

TEST_F(AdManagerTest, WithoutTestAdsTheConfiguredIdentifiersStay) {
  // enableTestAds is not set here, so the test relies on it being off by default.
  manager([](AdManager& m) {
    m.android_AppID = "app";
    m.Android_arrayOfInterstitialID = {"i0", "i1"};
  });
  EXPECT_EQ(AdManager::appID, "app");
  EXPECT_EQ(AdManager::arrayOfInterstitialID, std::vector<std::string>({"i0", "i1"}));
}

TEST_F(AdManagerTest, StartUpQueuesTheSetupAndRunsTheDelayedStepLater) {
  manager(designer);
  frames(1);  // the start step: the SDK starts, the delayed step is due in 2 s
  EXPECT_EQ(count("initialize"), 1);
  // The lists are still empty although the SDK has been started, because the setup waits until
  // initialisation has completed.
  EXPECT_TRUE(AdManager::arrayOfBanners.empty());
  seconds(0.2);  // initialised; the setup ran on the main thread a frame later
  EXPECT_EQ(AdManager::arrayOfBanners.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfMediumBanners.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfInititials.size(), 2u);
  // About 0.2 s have passed, well inside the 2 s wait, so the rewarded units are not made with the
  // others.
  EXPECT_TRUE(AdManager::arrayOfRewardedVideo.empty());
  // The order matters as well as the presence: banners, medium banners, interstitials, and the
  // completion line after all of them. Picking out the named lines keeps other log output from
  // disturbing the comparison.
  EXPECT_EQ(linesAmong({"Setting Up Banner Ad at 0", "Setting Up Banner Ad at 1",
                        "Setting Up Medium Banner Ad at 0", "Setting Up Medium Banner Ad at 1",
                        "Requesting Interstitial Ad of index 0",
                        "Requesting Interstitial Ad of index 1", "Initialization Complete "}),
            std::vector<std::string>(
                {"Setting Up Banner Ad at 0", "Setting Up Banner Ad at 1",
                 "Setting Up Medium Banner Ad at 0", "Setting Up Medium Banner Ad at 1",
                 "Requesting Interstitial Ad of index 0", "Requesting Interstitial Ad of index 1",
                 "Initialization Complete "}));
  // Units are made with the test identifiers.
  EXPECT_EQ(AdManager::arrayOfInititials[1]->advertisementID,
            "ca-app-pub-3940256099942544/1033173712");
  // Brings the total to about 2.2 s, just past the 2 s wait of the delayed step.
  seconds(2.0);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 2u);
  EXPECT_EQ(logCount("Requesting Rewarded Ad of index 1"), 1);
  // The banners had loaded: the start-up banner is the first one.
  EXPECT_EQ(logCount("Showing Banner Ad at 0"), 1);
  EXPECT_TRUE(AdManager::arrayOfBanners[0]->IsShowing());
  // Two banners and two medium banners exist by now, but each was hidden at its request; the SDK
  // lists the views on screen, so one entry means a single banner was shown.
  ASSERT_EQ(sdk().banners().size(), 1u);
  EXPECT_EQ(sdk().banners()[0].position, ud::ads::AdPosition::Top);
}

TEST_F(AdManagerTest, WithNoWaitTheStartUpBannerFindsNoUnitAndIsNotTriedAgain) {
  manager([](AdManager& m) {
    designer(m);
    // With no wait, the delayed step comes before any banner has had time to load.
    m.waitForRewardedAds = 0.0f;
  });
  // Leaves ample time for the banners to load after the failed attempt; still finding one line and
  // nothing on screen shows that a finished load does not trigger the show.
  seconds(3);
  EXPECT_EQ(logCount("Not A single Banner Ad Loaded Yet!"), 1);
  EXPECT_FALSE(logged("Showing Banner Ad at 0"));
  EXPECT_TRUE(sdk().banners().empty());
}

TEST_F(AdManagerTest, ASecondManagerRemovesItselfAndMakesNoUnits) {
  AdManager& first = manager(designer);
  seconds(3);
  const std::size_t banners = AdManager::arrayOfBanners.size();
  manager(
      [](AdManager& m) {
        designer(m);
        // With test identifiers off, "x" reaches the static list unchanged and can be told apart
        // from the first manager's entries.
        m.enableTestAds = false;
        m.Android_arrayOfInterstitialID = {"x"};
      },
      "AdManager2");
  EXPECT_EQ(AdManager::instance.get(), &first);
  // The identifier statics refer to the newcomer's lists.
  EXPECT_EQ(AdManager::arrayOfInterstitialID, std::vector<std::string>({"x"}));
  // Outlasts the newcomer's own 2 s wait, so a delayed step run by it would have shown up as more
  // than two rewarded videos.
  seconds(3);
  EXPECT_EQ(engine().find("AdManager2"), nullptr);
  EXPECT_NE(engine().find("AdManager"), nullptr);
  EXPECT_EQ(count("initialize"), 1);
  // The newcomer has replaced the identifier lists but added no units: the banner count is the one
  // taken before it was made.
  EXPECT_EQ(AdManager::arrayOfBanners.size(), banners);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 2u);
}

TEST_F(AdManagerTest, TheManagerSurvivesSceneLoads) {
  manager(designer);
  engine().setLoaders(
      [](ud::Engine&, const std::string&) -> ud::Result<std::unique_ptr<ud::Engine::ScenePlan>> {
        // The next scene is built empty, so a manager found after the load can only be the one
        // carried over.
        struct Empty : ud::Engine::ScenePlan {
          ud::Status build(ud::Engine&) override { return {}; }
        };
        return std::unique_ptr<ud::Engine::ScenePlan>(std::make_unique<Empty>());
      },
      {});
  frames(1);
  // The scene changes before the setup has made any unit, so the two banners found below show that
  // the setup still took place.
  engine().loadScene("Next");
  seconds(0.5);
  ASSERT_NE(engine().find("AdManager"), nullptr);
  EXPECT_TRUE(AdManager::instance);
  EXPECT_EQ(AdManager::arrayOfBanners.size(), 2u);
}

TEST_F(AdManagerTest, TheRunsSharedStateEndsWithItsManager) {
  manager(designer);
  seconds(3);
  ASSERT_EQ(AdManager::arrayOfBanners.size(), 2u);
  // The application ends (in a process that may play another run).
  engine().destroy(*engine().find("AdManager"));
  // The destruction takes effect as the frame runs, so the statics are read after it.
  frames(1);
  EXPECT_FALSE(AdManager::instance);
  // The lists are statics and would outlive the manager object. If they were not emptied with it,
  // the next run would add its two banners to the old two and hold four.
  EXPECT_TRUE(AdManager::arrayOfBanners.empty());
  EXPECT_TRUE(AdManager::arrayOfRewardedVideo.empty());
  EXPECT_TRUE(AdManager::arrayOfInterstitialID.empty());
  EXPECT_TRUE(AdManager::appID.empty());
  // The next run's manager starts from nothing.
  manager(designer, "AdManager2");
  seconds(3);
  EXPECT_EQ(AdManager::arrayOfBanners.size(), 2u);
  // The log was not cleared between the runs, so two lines mean one setup in each.
  EXPECT_EQ(logCount("Setting Up Banner Ad at 0"), 2);
}

TEST_F(AdManagerTest, RemovedAdsSkipTheSdkButRewardedUnitsAreStillMade) {
  // Set before the manager is made, because the start-up steps already depend on it.
  removeAds();
  manager(designer);
  seconds(3);
  EXPECT_EQ(count("initialize"), 0);
  EXPECT_TRUE(AdManager::arrayOfBanners.empty());
  EXPECT_TRUE(AdManager::arrayOfInititials.empty());
  // The delayed step makes its units whatever the flag says, unlike the setup that follows the
  // SDK's initialisation.
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 2u);
  EXPECT_FALSE(logged("Not A single Banner Ad Loaded Yet!"));  // the show returned silently
  // Never shown, only requested again.
  bool called = false;
  AdManager::CheckRewardedAds([&] { called = true; });
  seconds(2);
  EXPECT_FALSE(called);
  // With the flag set, the call takes the path for nothing available: each rewarded list grows by
  // one set, from 2 to 4, and the callback is not run.
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 4u);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 4u);
  EXPECT_EQ(count("show", "rewarded"), 0);
}

TEST_F(AdManagerTest, RemoveAdsAndAllowAdsWriteTheFlag) {
  AdManager& m = manager();
  m.RemoveAds();
  EXPECT_EQ(store().getInt("RemoveAds", -1), 1);
  EXPECT_TRUE(AdManager::isAdsRemoved());
  m.AllowAds();
  // The default of -1 tells a stored 0 from a missing key, so this shows that AllowAds writes a
  // zero and does not delete the entry.
  EXPECT_EQ(store().getInt("RemoveAds", -1), 0);
  EXPECT_FALSE(AdManager::isAdsRemoved());
  store().setInt("RemoveAds", 2);
  EXPECT_FALSE(AdManager::isAdsRemoved());  // exactly 1
}

// --- selection ---------------------------------------------------------------------

TEST_F(AdManagerTest, WithNothingLoadedEveryShowSaysSo) {
  quietManager();
  AdManager::ShowSmartBanner();
  AdManager::ShowMediumBanner();
  AdManager::ShowInterstitial();
  AdManager::ShowRewardBasedVideo([] {});
  AdManager::ShowRewardedInterstitial([] {});
  AdManager::HideBanner();
  AdManager::HideMediumBanner();
  // Seven calls give five lines. The two hides are silent, and a missing rewarded interstitial is
  // reported with the same text as a missing interstitial, which is why that line appears twice.
  EXPECT_EQ(logs, std::vector<std::string>({
                      "Not A single Banner Ad Loaded Yet!",
                      "Not A single Medium Banner Ad Loaded Yet!",
                      "Not A single Interstitial Ad Loaded Yet!",
                      "Not A single rewarded video Ad Loaded Yet!",
                      "Not A single Interstitial Ad Loaded Yet!",
                  }));
  EXPECT_FALSE(AdManager::isInterstitialAvailable());
  EXPECT_FALSE(AdManager::isRewardedVideoAvailable());
  EXPECT_FALSE(AdManager::isRewardedInterstitialAvailable());
  EXPECT_TRUE(AdManager::arrayOfInititials.empty());
}

TEST_F(AdManagerTest, TheFirstLoadedInterstitialIsShownAndAFreshSetAppended) {
  quietManager();
  // These differ from the names the helper gives, so the appended units can be told from the two
  // made here.
  AdManager::arrayOfInterstitialID = {"a", "b"};
  auto first = interstitial(false);
  auto second = interstitial(true);
  settle();
  ASSERT_FALSE(first->IsLoaded());
  ASSERT_TRUE(second->IsLoaded());
  AdManager::ShowInterstitial();
  EXPECT_FALSE(second->IsLoaded());  // shown: not loaded until it loads again
  ASSERT_EQ(AdManager::arrayOfInititials.size(), 4u);
  EXPECT_EQ(AdManager::arrayOfInititials[2]->advertisementID, "a");
  EXPECT_EQ(AdManager::arrayOfInititials[3]->advertisementID, "b");
  // The fresh set is requested before the show is logged. The request indices count within the
  // identifier list, while the 1 in the last line is the shown unit's place in the unit list.
  EXPECT_EQ(logs, std::vector<std::string>({"Requesting Interstitial Ad of index 0",
                                            "Requesting Interstitial Ad of index 1",
                                            "Showing interstial Ad of 1"}));
  ASSERT_EQ(count("show", "interstitial"), 1);
  EXPECT_EQ(records("show", "interstitial")[0]["unit"], "interstitial-1");
}

TEST_F(AdManagerTest, AfterKShowsTheListHoldsKPlusOneSets) {
  manager([](AdManager& m) {
    m.enableInterstitial = true;
    m.Android_arrayOfInterstitialID = {"a", "b"};
  });
  seconds(1);
  // A short show of 0.2 s plus a load of at most 0.6 s fits into the one second given to each
  // round, so the unit at index 0 is loaded again before the next show.
  sdk().setShowSeconds(0.2);
  for (int k = 1; k <= 3; ++k) {
    AdManager::ShowInterstitial();
    seconds(1);
    // One set comes from start-up and one from each show, with two units to a set: 4 after the
    // first show, 6 after the second, 8 after the third. Old units are not removed.
    EXPECT_EQ(AdManager::arrayOfInititials.size(), static_cast<std::size_t>((k + 1) * 2));
  }
  // The shown unit reloaded itself when closed and, being oldest, won again.
  EXPECT_EQ(logCount("Showing interstial Ad of 0"), 3);
}

TEST_F(AdManagerTest, ShowBannerHidesTheShownOneFirst) {
  quietManager();
  auto b = banner(true);
  settle();
  // Shown through the unit itself, which writes no manager line, so the log below holds just what
  // ShowBanner did.
  b->Show(BannerAdPosition::TOP);
  AdManager::ShowBanner(BannerAdPosition::BOTTOM);
  EXPECT_EQ(logs, std::vector<std::string>({"Hiding Banner Ad at 0", "Showing Banner Ad at 0"}));
  EXPECT_TRUE(b->IsShowing());
  // The position argument does not move the banner.
  ASSERT_EQ(sdk().banners().size(), 1u);
  EXPECT_EQ(sdk().banners()[0].position, ud::ads::AdPosition::Top);
}

TEST_F(AdManagerTest, HideWithNothingShownMakesNoCallAndNoLine) {
  quietManager();
  banner(true);
  medium(true);
  settle();
  // The requests have already hidden their views, so the count is not zero here and the check has
  // to compare against it.
  const int hides = count("hide");
  AdManager::HideBanner();
  AdManager::HideMediumBanner();
  EXPECT_EQ(count("hide"), hides);
  EXPECT_TRUE(logs.empty());
}

TEST_F(AdManagerTest, OnlyTheFirstShownBannerIsHidden) {
  quietManager();
  auto a = banner(true);
  auto b = banner(true);
  settle();
  // Both are shown on the units themselves, because ShowBanner hides a shown banner before it
  // shows one and would not leave two on screen.
  a->Show(BannerAdPosition::TOP);
  b->Show(BannerAdPosition::TOP);
  AdManager::HideBanner();
  EXPECT_FALSE(a->IsShowing());
  EXPECT_TRUE(b->IsShowing());
  EXPECT_EQ(logs, std::vector<std::string>({"Hiding Banner Ad at 0"}));
}

TEST_F(AdManagerTest, MediumBannersShowAtTheBottomLeft) {
  quietManager();
  // A failed unit at index 0 makes the selection pass over it, so the lines below name index 1.
  medium(false);
  auto loaded = medium(true);
  settle();
  AdManager::ShowMediumBanner();
  EXPECT_EQ(logs, std::vector<std::string>({"Showing Medium Banner Ad at 1"}));
  ASSERT_EQ(sdk().banners().size(), 1u);
  EXPECT_EQ(sdk().banners()[0].position, ud::ads::AdPosition::BottomLeft);
  EXPECT_EQ(sdk().banners()[0].size, ud::ads::AdSize::mediumRectangle());
  AdManager::HideMediumBanner();
  EXPECT_FALSE(loaded->IsMediumBannerShowing());
  EXPECT_TRUE(sdk().banners().empty());
  EXPECT_EQ(logs.back(), "Hiding Medium Banner Ad at 1");
}

TEST_F(AdManagerTest, AvailabilityNamesTheFirstLoadedUnit) {
  quietManager();
  video(false);
  video(true);
  interstitial(false);
  interstitial(true);
  settle();
  EXPECT_TRUE(AdManager::isRewardedVideoAvailable());
  EXPECT_TRUE(AdManager::isInterstitialAvailable());
  // The texts are compared character for character, including the leading space and the spelling,
  // so a change of wording in the manager has to be made here too.
  EXPECT_EQ(logs, std::vector<std::string>({" Loaded Status of Rewarded Ad at 1 is True",
                                            " Loaded Status of interstial Ad at 1 is True"}));
}

TEST_F(AdManagerTest, ARewardedVideoComesBeforeARewardedInterstitial) {
  quietManager();
  AdManager::arrayOfRewardedVideoID = {"v"};
  AdManager::arrayOfRewardedInterstitialID = {"ri"};
  video(true);
  auto ri = rewardedInterstitial(true);
  settle();
  AdManager::CheckRewardedAds([] {});
  EXPECT_EQ(count("show", "rewarded"), 1);
  EXPECT_EQ(count("show", "rewarded_interstitial"), 0);
  EXPECT_TRUE(ri->IsLoaded());
  // Just the format that was shown gets a fresh set: one video plus one identifier makes 2, while
  // the rewarded interstitials stay at 1.
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 1u);
  EXPECT_EQ(logs.back(), "Showing Rewarded Ad of 0");
}

TEST_F(AdManagerTest, ARewardedInterstitialIsTheFallback) {
  quietManager();
  // Both identifier lists are filled, so an unwanted video request would show up as a second video
  // unit.
  AdManager::arrayOfRewardedVideoID = {"v"};
  AdManager::arrayOfRewardedInterstitialID = {"ri"};
  video(false);
  rewardedInterstitial(true);
  settle();
  AdManager::CheckRewardedAds([] {});
  EXPECT_EQ(count("show", "rewarded_interstitial"), 1);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 1u);  // no video request
  EXPECT_TRUE(logs.empty());                              // no success line
}

TEST_F(AdManagerTest, CheckRewardedAdsWithNothingLoadedOnlyRequests) {
  quietManager();
  AdManager::arrayOfRewardedVideoID = {"video"};
  AdManager::arrayOfRewardedInterstitialID = {"ri"};
  bool rewarded = false;
  AdManager::CheckRewardedAds([&] { rewarded = true; });
  // Gives the units just requested time to load. The callback still does not run, because the call
  // that found nothing is not resumed when a load arrives.
  seconds(1);
  EXPECT_FALSE(rewarded);
  ASSERT_EQ(AdManager::arrayOfRewardedVideo.size(), 1u);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 1u);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo[0]->advertisementID, "video");
  // The first line is checked and not the whole log, since the loads that finish during that
  // second may add lines.
  EXPECT_EQ(logs.front(), "Requesting Rewarded Ad of index 0");
  EXPECT_EQ(count("show"), 0);
}

TEST_F(AdManagerTest, EmptyIdentifierListsAppendNothing) {
  quietManager();
  // The quiet manager leaves the identifier lists empty, and a set has one unit for each
  // identifier, so nothing is requested. Finding no rewarded unit writes no line here either.
  AdManager::CheckRewardedAds([] {});
  AdManager::SetupBanners(BannerAdPosition::TOP);
  AdManager::RequestInterstitialAds();
  EXPECT_TRUE(AdManager::arrayOfRewardedVideo.empty());
  EXPECT_TRUE(AdManager::arrayOfRewardedInterstitial.empty());
  EXPECT_TRUE(AdManager::arrayOfBanners.empty());
  EXPECT_TRUE(logs.empty());
}

TEST_F(AdManagerTest, RemovedAdsShowAndHideNothingSilently) {
  quietManager();
  auto shown = medium(true);
  auto i = interstitial(true);
  auto v = video(true);
  settle();
  // Shown before the flag is set, because the hide is refused as well as the show once ads are
  // removed.
  shown->ShowMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
  removeAds();
  AdManager::ShowMediumBanner();
  AdManager::HideMediumBanner();
  AdManager::ShowInterstitial();
  AdManager::ShowSmartBanner();
  AdManager::ShowRewardBasedVideo([] {});
  EXPECT_TRUE(shown->IsMediumBannerShowing());  // stays on screen
  EXPECT_EQ(sdk().banners().size(), 1u);
  // The flag alone decides this answer: both units are loaded, as the checks on i and v confirm.
  EXPECT_FALSE(AdManager::isInterstitialAvailable());
  EXPECT_FALSE(AdManager::isRewardedVideoAvailable());
  EXPECT_TRUE(i->IsLoaded());
  EXPECT_TRUE(v->IsLoaded());
  EXPECT_EQ(count("show", "interstitial"), 0);
  EXPECT_TRUE(logs.empty());
  // Read at every call: allowed again, the next show goes through.
  store().setInt("RemoveAds", 0);
  AdManager::ShowInterstitial();
  EXPECT_EQ(count("show", "interstitial"), 1);
}

}  // namespace
}  // namespace adstest
