#include "ads/AdManager.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"
#include "platform/store/Store.h"

namespace {

// Index of the first unit that qualifies, or -1. Older units win.
template <class Unit, class Pred>
int firstWhere(const std::vector<std::shared_ptr<Unit>>& units, Pred pred) {
  for (std::size_t i = 0; i < units.size(); ++i)
    if (pred(*units[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool AdManager::isAdsRemoved() {
  return ud::engine().store().getInt("RemoveAds") == 1;
}

void AdManager::SetupBanners(BannerAdPosition bannerAdPosition) {
  for (std::size_t i = 0; i < arrayOfBannerID.size(); ++i) {
    auto unit = std::make_shared<BannerObject>();
    unit->advertisementID = arrayOfBannerID[i];
    unit->RequestBanner(bannerAdPosition);
    arrayOfBanners.push_back(std::move(unit));
    ud::log("Setting Up Banner Ad at " + ud::toText(i));
  }
}

void AdManager::SetupMediumBanners(MediumBannerAdPosition mediumBannerAdPosition) {
  for (std::size_t i = 0; i < arrayOfMediumBannerID.size(); ++i) {
    auto unit = std::make_shared<MediumBannerObject>();
    unit->advertisementID = arrayOfMediumBannerID[i];
    unit->RequestMediumBanner(mediumBannerAdPosition);
    arrayOfMediumBanners.push_back(std::move(unit));
    ud::log("Setting Up Medium Banner Ad at " + ud::toText(i));
  }
}

void AdManager::RequestInterstitialAds() {
  for (std::size_t i = 0; i < arrayOfInterstitialID.size(); ++i) {
    auto unit = std::make_shared<InterstitialObject>();
    unit->advertisementID = arrayOfInterstitialID[i];
    unit->RequestInterstitial();
    arrayOfInititials.push_back(std::move(unit));
    ud::log("Requesting Interstitial Ad of index " + ud::toText(i));
  }
}

void AdManager::RequestRewardBasedVideoAds() {
  for (std::size_t i = 0; i < arrayOfRewardedVideoID.size(); ++i) {
    auto unit = std::make_shared<RewardedVideoObject>();
    unit->advertisementID = arrayOfRewardedVideoID[i];
    unit->RequestRewardBasedVideo();
    arrayOfRewardedVideo.push_back(std::move(unit));
    ud::log("Requesting Rewarded Ad of index " + ud::toText(i));
  }
}

void AdManager::RequestRewardedInterstitialAds() {
  for (std::size_t i = 0; i < arrayOfRewardedInterstitialID.size(); ++i) {
    auto unit = std::make_shared<RewardedInterstitialObject>();
    unit->advertisementID = arrayOfRewardedInterstitialID[i];
    unit->RequestAndLoadRewardedInterstitialAd();
    arrayOfRewardedInterstitial.push_back(std::move(unit));
  }
}

void AdManager::ShowSmartBanner() {
  ShowBanner(BannerAdPosition::TOP);
}

void AdManager::ShowBanner(BannerAdPosition bannerAdPosition) {
  if (isAdsRemoved()) return;
  HideBanner();
  int i = firstWhere(arrayOfBanners, [](const BannerObject& b) { return b.isBannerLoaded.load(); });
  if (i < 0) {
    ud::log("Not A single Banner Ad Loaded Yet!");
    return;
  }
  arrayOfBanners[i]->Show(bannerAdPosition);
  ud::log("Showing Banner Ad at " + ud::toText(i));
}

void AdManager::HideBanner() {
  if (isAdsRemoved()) return;
  int i = firstWhere(arrayOfBanners, [](const BannerObject& b) { return b.isBannerShown.load(); });
  if (i < 0) return;
  arrayOfBanners[i]->Hide();
  ud::log("Hiding Banner Ad at " + ud::toText(i));
}

void AdManager::ShowMediumBanner() {
  ShowMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
}

void AdManager::ShowMediumBanner(MediumBannerAdPosition mediumBannerAdPosition) {
  if (isAdsRemoved()) return;
  HideMediumBanner();
  int i = firstWhere(arrayOfMediumBanners,
                     [](const MediumBannerObject& b) { return b.isBannerLoaded.load(); });
  if (i < 0) {
    ud::log("Not A single Medium Banner Ad Loaded Yet!");
    return;
  }
  arrayOfMediumBanners[i]->ShowMediumBanner(mediumBannerAdPosition);
  ud::log("Showing Medium Banner Ad at " + ud::toText(i));
}

void AdManager::HideMediumBanner() {
  if (isAdsRemoved()) return;
  int i = firstWhere(arrayOfMediumBanners,
                     [](const MediumBannerObject& b) { return b.isBannerShown.load(); });
  if (i < 0) return;
  arrayOfMediumBanners[i]->HideMediumBanner();
  ud::log("Hiding Medium Banner Ad at " + ud::toText(i));
}

bool AdManager::isInterstitialAvailable() {
  if (isAdsRemoved()) return false;
  int i = firstWhere(arrayOfInititials, [](const InterstitialObject& u) { return u.IsLoaded(); });
  if (i < 0) return false;
  ud::log(" Loaded Status of interstial Ad at " + ud::toText(i) + " is " +
          ud::toText(arrayOfInititials[i]->IsLoaded()));
  return true;
}

void AdManager::ShowInterstitial() {
  if (isAdsRemoved()) return;
  int i = firstWhere(arrayOfInititials, [](const InterstitialObject& u) { return u.IsLoaded(); });
  if (i < 0) {
    ud::log("Not A single Interstitial Ad Loaded Yet!");
    return;
  }
  arrayOfInititials[i]->Show();
  RequestInterstitialAds();
  ud::log("Showing interstial Ad of " + ud::toText(i));
}

bool AdManager::isRewardedVideoAvailable() {
  if (isAdsRemoved()) return false;
  int i =
      firstWhere(arrayOfRewardedVideo, [](const RewardedVideoObject& u) { return u.IsLoaded(); });
  if (i < 0) return false;
  ud::log(" Loaded Status of Rewarded Ad at " + ud::toText(i) + " is " +
          ud::toText(arrayOfRewardedVideo[i]->IsLoaded()));
  return true;
}

void AdManager::ShowRewardBasedVideo(RewardCallback rc) {
  if (isAdsRemoved()) return;
  int i =
      firstWhere(arrayOfRewardedVideo, [](const RewardedVideoObject& u) { return u.IsLoaded(); });
  if (i < 0) {
    ud::log("Not A single rewarded video Ad Loaded Yet!");
    return;
  }
  arrayOfRewardedVideo[i]->Show(std::move(rc));
  RequestRewardBasedVideoAds();
  ud::log("Showing Rewarded Ad of " + ud::toText(i));
}

bool AdManager::isRewardedInterstitialAvailable() {
  if (isAdsRemoved()) return false;
  return firstWhere(arrayOfRewardedInterstitial,
                    [](const RewardedInterstitialObject& u) { return u.IsLoaded(); }) >= 0;
}

void AdManager::ShowRewardedInterstitial(RewardCallback rc) {
  if (isAdsRemoved()) return;
  int i = firstWhere(arrayOfRewardedInterstitial,
                     [](const RewardedInterstitialObject& u) { return u.IsLoaded(); });
  if (i < 0) {
    // The interstitials' text: the rewarded kind has no line of its own.
    ud::log("Not A single Interstitial Ad Loaded Yet!");
    return;
  }
  arrayOfRewardedInterstitial[i]->Show(std::move(rc));
  RequestRewardedInterstitialAds();
}

void AdManager::CheckRewardedAds(RewardCallback action) {
  if (isRewardedVideoAvailable()) {
    ShowRewardBasedVideo(std::move(action));
  } else if (isRewardedInterstitialAvailable()) {
    ShowRewardedInterstitial(std::move(action));
  } else {
    RequestRewardBasedVideoAds();
    RequestRewardedInterstitialAds();
  }
}

// The configuration fields, start-up and the ads SDK come with the ads work;
// the static operations above already serve every caller.
void AdManager::describe(ud::ClassBuilder<AdManager>&) {}

UD_REGISTER_COMPONENT(AdManager)
