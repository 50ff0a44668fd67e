// The ad manager's static show, hide and availability operations over its
// unit lists: the lines they log, the first-ready selection, the remove-ads
// flag and the fresh sets requested after a show.
#include "ads/AdManager.h"

#include "../missions/ComponentTestUtil.h"

namespace comptest {
namespace {

class AdManagerTest : public ComponentTest {
 protected:
  template <class Unit>
  static std::shared_ptr<Unit> unit(std::vector<std::shared_ptr<Unit>>& list, bool loaded) {
    auto u = std::make_shared<Unit>();
    u->loaded = loaded;
    list.push_back(u);
    return u;
  }
  static std::shared_ptr<BannerObject> banner(bool loaded, bool shown) {
    auto b = std::make_shared<BannerObject>();
    b->isBannerLoaded = loaded;
    b->isBannerShown = shown;
    AdManager::arrayOfBanners.push_back(b);
    return b;
  }
  void removeAds() { engine().store().setInt("RemoveAds", 1); }
};

TEST_F(AdManagerTest, WithNothingLoadedEveryShowSaysSo) {
  AdManager::ShowSmartBanner();
  AdManager::ShowMediumBanner();
  AdManager::ShowInterstitial();
  AdManager::ShowRewardBasedVideo([] {});
  AdManager::ShowRewardedInterstitial([] {});
  AdManager::HideBanner();
  AdManager::HideMediumBanner();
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

TEST_F(AdManagerTest, CheckRewardedAdsWithNothingLoadedOnlyRequests) {
  AdManager::arrayOfRewardedVideoID = {"video"};
  AdManager::arrayOfRewardedInterstitialID = {"ri"};
  bool rewarded = false;
  AdManager::CheckRewardedAds([&] { rewarded = true; });
  EXPECT_FALSE(rewarded);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 1u);
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 1u);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo[0]->advertisementID, "video");
  EXPECT_EQ(logs, std::vector<std::string>({"Requesting Rewarded Ad of index 0"}));
}

TEST_F(AdManagerTest, CheckRewardedAdsWithEmptyIdentifierListsAppendsNothing) {
  AdManager::CheckRewardedAds([] {});
  EXPECT_TRUE(AdManager::arrayOfRewardedVideo.empty());
  EXPECT_TRUE(AdManager::arrayOfRewardedInterstitial.empty());
  EXPECT_TRUE(logs.empty());
}

TEST_F(AdManagerTest, TheFirstLoadedInterstitialIsShownAndAFreshSetAppended) {
  AdManager::arrayOfInterstitialID = {"a", "b"};
  unit(AdManager::arrayOfInititials, false);
  auto second = unit(AdManager::arrayOfInititials, true);
  AdManager::ShowInterstitial();
  EXPECT_FALSE(second->IsLoaded());  // shown: not loaded until it loads again
  EXPECT_EQ(AdManager::arrayOfInititials.size(), 4u);
  EXPECT_EQ(logs, std::vector<std::string>({"Requesting Interstitial Ad of index 0",
                                            "Requesting Interstitial Ad of index 1",
                                            "Showing interstial Ad of 1"}));
}

TEST_F(AdManagerTest, ShowBannerHidesTheShownOneFirst) {
  banner(true, true);
  AdManager::ShowBanner(BannerAdPosition::TOP);
  EXPECT_EQ(logs, std::vector<std::string>({"Hiding Banner Ad at 0", "Showing Banner Ad at 0"}));
  EXPECT_TRUE(AdManager::arrayOfBanners[0]->isBannerShown);
}

TEST_F(AdManagerTest, AvailabilityNamesTheFirstLoadedUnit) {
  unit(AdManager::arrayOfRewardedVideo, false);
  unit(AdManager::arrayOfRewardedVideo, true);
  EXPECT_TRUE(AdManager::isRewardedVideoAvailable());
  EXPECT_EQ(logs, std::vector<std::string>({" Loaded Status of Rewarded Ad at 1 is True"}));
}

TEST_F(AdManagerTest, ARewardedInterstitialIsTheFallback) {
  AdManager::arrayOfRewardedVideoID = {"video"};
  AdManager::arrayOfRewardedInterstitialID = {"ri"};
  unit(AdManager::arrayOfRewardedVideo, false);
  auto ri = unit(AdManager::arrayOfRewardedInterstitial, true);
  AdManager::CheckRewardedAds([] {});
  EXPECT_FALSE(ri->IsLoaded());
  EXPECT_EQ(AdManager::arrayOfRewardedInterstitial.size(), 2u);
  EXPECT_EQ(AdManager::arrayOfRewardedVideo.size(), 1u);  // no video request
}

TEST_F(AdManagerTest, RemovedAdsShowAndHideNothingSilently) {
  auto shown = std::make_shared<MediumBannerObject>();
  shown->isBannerLoaded = true;
  shown->isBannerShown = true;
  AdManager::arrayOfMediumBanners.push_back(shown);
  unit(AdManager::arrayOfInititials, true);
  removeAds();
  AdManager::ShowMediumBanner();
  AdManager::HideMediumBanner();
  AdManager::ShowInterstitial();
  AdManager::ShowSmartBanner();
  EXPECT_TRUE(shown->isBannerShown);  // stays on screen
  EXPECT_FALSE(AdManager::isInterstitialAvailable());
  EXPECT_TRUE(AdManager::arrayOfInititials[0]->IsLoaded());
  EXPECT_TRUE(logs.empty());
  EXPECT_TRUE(AdManager::isAdsRemoved());
}

}  // namespace
}  // namespace comptest
