// The single, long-lived owner of every advertisement. When the app starts it
// initialises the ads SDK and runs the analytics SDK's dependency check,
// creates one ad unit per configured identifier for each format, and keeps
// the units in shared lists. The rest of the game calls only its static
// operations; each picks the first unit of its list that qualifies (loaded
// to show, shown to hide), so older units win. The stored "RemoveAds" flag
// (1) switches every show, hide and availability query off; it is read at
// every call.
//
// The first manager created is the one: it marks its object to survive
// scene loads; a later one (its scene entered again) destroys its object at
// once and takes no part. The units are plain objects; their retry waits run
// as timed sequences on this manager's object.
//
// Threads: every operation here runs on the main thread, and the unit lists
// are read and extended only there. The SDK's initialisation callback only
// queues the setup for the next frame; the analytics check completes on a
// worker thread, which writes "FireBaseDB" (the store takes one other
// thread's writes) and the log.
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
#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

namespace ud {
class Store;
}

class AdManager : public ud::Component {
  UD_COMPONENT(AdManager)

  // An action without arguments, called at most once when the player has
  // earned the reward (on the main thread).
  using RewardCallback = std::function<void()>;

  // --- configuration (designer values) ---
  // Seconds of game time from the start to the delayed start-up step.
  float waitForRewardedAds = 0.0f;
  bool enableTestAds = false;
  bool useFirebase = false;
  bool enableSmartBanner = false;
  bool enableMediumBanner = false;
  bool enableInterstitial = false;
  bool enableRewardedInterstitial = false;
  bool enableRewardedVideo = false;
  std::string android_AppID;
  std::vector<std::string> Android_arrayOfBannerID;
  std::vector<std::string> Android_arrayOfInterstitialID;
  std::vector<std::string> Android_arrayOfMediumBannerID;
  std::vector<std::string> Android_arrayOfRewardedInterstitialID;
  std::vector<std::string> Android_arrayOfRewardedVideoID;

  // The ad network's public test identifiers.
  static constexpr const char* kTestAppID = "ca-app-pub-3940256099942544~3347511713";
  static constexpr const char* kTestBannerID = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialID = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";

  // --- shared state, one copy for the run ---
  // The first manager created.
  static inline ud::Single<AdManager> instance{"AdManager.instance"};
  // Copy of android_AppID. The SDK's initialisation takes no identifier.
  inline static std::string appID;
  // Identifiers in use per format: the lists of the manager created last
  // (copies taken when it was created), and the units made from them, in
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

  // --- steps ---
  void onCreated() override;
  void onStart() override;
  // The run's manager goes when the application ends: the shared lists go
  // with it, so a process that plays another run starts that one empty.
  void onDestroyed() override;

  // --- instance operations ---
  void RemoveAds();  // stores 1 under "RemoveAds"
  void AllowAds();   // stores 0 under "RemoveAds"
  void InitializeAds();
  // The SDK's initialisation is complete (its thread): queues the setup of
  // the banner, medium-banner and interstitial units for the next frame.
  void HandleInitCompleteAction(const ud::ads::InitializationStatus& status);
  // Switches the analytics SDK's data collection on (any thread).
  void InitializeFirebase();
  // The delayed start-up step: rewarded units, and the start-up banner.
  void WaitToInitializeRewardedAds();

  // --- static operations ---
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

  // The completion of the analytics dependency check (a worker thread): the
  // result goes to "FireBaseDB" in `store` and to the log.
  static void HandleDependencyStatus(ud::Store& store, ud::DependencyStatus status);

  static void describe(ud::ClassBuilder<AdManager>& c);

 private:
  // What HandleInitCompleteAction does, for a manager reached by handle:
  // the SDK's callback holds a handle, not the component, and the handle is
  // read only on the main thread, when the queued setup runs.
  static void queueSetup(ud::Ref<AdManager> manager);
  // The queued setup (main thread).
  void setUpAfterInitialization();

  bool isInstance_ = false;  // this is the run's manager
};
