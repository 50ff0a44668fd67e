// The single, long-lived owner of every advertisement. The rest of the game
// calls only its static operations; each picks the first unit of its list
// that qualifies (loaded to show, shown to hide), so older units win. The
// stored "RemoveAds" flag (1) switches every show, hide and availability
// query off; it is read at every call.
//
// In this build the unit lists stay empty (the ads SDK comes later), so every
// show logs its "Not A single ... Loaded Yet!" line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdPositions.h"
#include "ads/BannerObject.h"
#include "ads/InterstitialObject.h"
#include "ads/MediumBannerObject.h"
#include "ads/RewardedInterstitialObject.h"
#include "ads/RewardedVideoObject.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class AdManager : public ud::Component {
  UD_COMPONENT(AdManager)

  // An action without arguments, called at most once when the player has
  // earned the reward.
  using RewardCallback = std::function<void()>;

  // Identifiers in use per format, and the units made from them, in
  // creation order. Units are appended and never removed for the run.
  inline static std::vector<std::string> arrayOfBannerID;
  inline static std::vector<std::string> arrayOfMediumBannerID;
  inline static std::vector<std::string> arrayOfInterstitialID;
  inline static std::vector<std::string> arrayOfRewardedVideoID;
  inline static std::vector<std::string> arrayOfRewardedInterstitialID;
  inline static std::vector<std::shared_ptr<BannerObject>> arrayOfBanners;
  inline static std::vector<std::shared_ptr<MediumBannerObject>> arrayOfMediumBanners;
  inline static std::vector<std::shared_ptr<InterstitialObject>> arrayOfInititials;
  inline static std::vector<std::shared_ptr<RewardedVideoObject>> arrayOfRewardedVideo;
  inline static std::vector<std::shared_ptr<RewardedInterstitialObject>>
      arrayOfRewardedInterstitial;

  static bool isAdsRemoved();

  // Creating a set of units: one per identifier of the format, requested and
  // appended.
  static void SetupBanners(BannerAdPosition bannerAdPosition);
  static void SetupMediumBanners(MediumBannerAdPosition mediumBannerAdPosition);
  static void RequestInterstitialAds();
  static void RequestRewardBasedVideoAds();
  static void RequestRewardedInterstitialAds();

  static void ShowSmartBanner();
  static void ShowBanner(BannerAdPosition bannerAdPosition);
  static void HideBanner();
  static void ShowMediumBanner();
  static void ShowMediumBanner(MediumBannerAdPosition mediumBannerAdPosition);
  static void HideMediumBanner();
  static bool isInterstitialAvailable();
  static void ShowInterstitial();
  static bool isRewardedVideoAvailable();
  static void ShowRewardBasedVideo(RewardCallback rc);
  static bool isRewardedInterstitialAvailable();
  static void ShowRewardedInterstitial(RewardCallback rc);
  // Shows a rewarded video, else a rewarded interstitial, else requests both
  // kinds again; the caller learns of success only through `action`.
  static void CheckRewardedAds(RewardCallback action);

  static void describe(ud::ClassBuilder<AdManager>& c);
};
