/*
 * Keeps a pool of ad units for each ad kind and decides when they are requested, shown and hidden.
 * onCreated settles the identifiers and lets one manager become the instance; onStart then starts
 * the ads SDK, whose completion is queued to the main thread before banners and interstitials are
 * set up, while rewarded units wait for a separate timer. A show operation takes the first loaded
 * unit of its pool, and the kinds other than banners request a new batch straight after. The
 * stored "RemoveAds" value is read afresh by the show, hide and availability operations.
 */
#include "ads/AdManager.h"

#include <utility>

#include "ads/AdUnitSupport.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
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

// Overwrites each entry but keeps the list's length, so test ads make as many units as the
// configured ones would.
void useTestIdentifier(std::vector<std::string>& ids, const char* test) {
  for (std::string& id : ids) id = test;
}

}  // namespace

void adunits::startUnitSequence(ud::Sequence sequence) {
  // No manager: one error line names AdManager.instance, and the retry is lost.
  AdManager::instance->startSequence(std::move(sequence));
}

// --- start-up -------------------------------------------------------------------

void AdManager::onCreated() {
  // This has to come before the copies below: the requests read the copies, so a later swap would
  // leave the configured identifiers in use.
  if (enableTestAds) {
    android_AppID = kTestAppID;
    useTestIdentifier(Android_arrayOfBannerID, kTestBannerID);
    // Medium rectangles use the banner test identifier.
    useTestIdentifier(Android_arrayOfMediumBannerID, kTestBannerID);
    useTestIdentifier(Android_arrayOfInterstitialID, kTestInterstitialID);
    useTestIdentifier(Android_arrayOfRewardedVideoID, kTestRewardedVideoID);
    // Rewarded interstitials keep their configured identifiers.
  }
  appID = android_AppID;
  arrayOfBannerID = Android_arrayOfBannerID;
  arrayOfMediumBannerID = Android_arrayOfMediumBannerID;
  arrayOfInterstitialID = Android_arrayOfInterstitialID;
  arrayOfRewardedVideoID = Android_arrayOfRewardedVideoID;
  arrayOfRewardedInterstitialID = Android_arrayOfRewardedInterstitialID;
  ud::engine().dontDestroyOnLoad(gameObject());
  // A second manager destroys its own object and leaves before isInstance_ is set, which is what
  // tells the two apart in onDestroyed.
  if (instance) {
    ud::engine().destroy(gameObject());
    return;
  }
  instance.set(this);
  isInstance_ = true;
}

void AdManager::onDestroyed() {
  // A duplicate stops here, so its removal does not empty the lists and pools.
  if (!isInstance_) return;
  appID.clear();
  for (auto* ids : {&arrayOfBannerID, &arrayOfMediumBannerID, &arrayOfInterstitialID,
                    &arrayOfRewardedVideoID, &arrayOfRewardedInterstitialID})
    ids->clear();
  // Clearing drops the pool's share of each unit; a unit lives on only while something else still
  // holds it.
  arrayOfBanners.clear();
  arrayOfMediumBanners.clear();
  arrayOfInititials.clear();
  arrayOfRewardedVideo.clear();
  arrayOfRewardedInterstitial.clear();
}

void AdManager::onStart() {
  // A later manager removed itself: it initialises nothing.
  if (instance.get() != this) return;
  // With ads removed the SDK is not started here, so no banners or interstitials are set up.
  // AllowAds only changes the stored value; InitializeAds has to run as well before those units
  // exist.
  if (!isAdsRemoved()) InitializeAds();
  if (useFirebase) {
    // The check completes on a worker thread, which writes "FireBaseDB" into
    // this engine's store.
    ud::Store& store = ud::engine().store();
    // The callback holds a plain reference, so the store must outlive the check.
    ud::analyticsBackend().checkDependencies(
        [&store](ud::DependencyStatus status) { HandleDependencyStatus(store, status); });
  }
  // The delay is independent of the SDK's completion, so either may come first. The name is the
  // one describe registers for this method; rename both together.
  invoke("WaitToInitializeRewardedAds", waitForRewardedAds);
}

void AdManager::RemoveAds() {
  // Only the stored value changes: units already made stay in their pools.
  ud::engine().store().setInt("RemoveAds", 1);
}

void AdManager::AllowAds() {
  ud::engine().store().setInt("RemoveAds", 0);
}

void AdManager::InitializeAds() {
  const ud::Ref<AdManager> self(this);
  // The SDK's callback is this manager's HandleInitCompleteAction, reached
  // through a handle (it runs on the SDK's thread).
  ud::ads::initialize([self](const ud::ads::InitializationStatus&) { queueSetup(self); });
}

void AdManager::HandleInitCompleteAction(const ud::ads::InitializationStatus&) {
  queueSetup(ud::Ref<AdManager>(this));
}

void AdManager::queueSetup(ud::Ref<AdManager> manager) {
  // The handle is resolved inside the queued call, on the main thread. A manager destroyed in the
  // meantime gives null there, and the setup is skipped.
  ud::ads::runOnMainThread([manager] {
    if (AdManager* m = manager.get()) m->setUpAfterInitialization();
  });
}

void AdManager::setUpAfterInitialization() {
  // Each setup call appends its units, so running InitializeAds twice makes a second set: two
  // banner identifiers would then give four banner units.
  if (enableSmartBanner) SetupBanners(BannerAdPosition::TOP);
  if (enableMediumBanner) SetupMediumBanners(MediumBannerAdPosition::BOTTOM_LEFT);
  if (enableInterstitial) RequestInterstitialAds();
  ud::log("Initialization Complete ");
}

void AdManager::InitializeFirebase() {
  ud::analyticsBackend().setCollectionEnabled(true);
}

void AdManager::HandleDependencyStatus(ud::Store& store, ud::DependencyStatus status) {
  // The stored value is 0 for ready and 1 for not ready, the reverse of a usual flag. The store
  // comes in as a parameter because this runs on a worker thread, away from the manager.
  if (status == ud::DependencyStatus::Available) {
    store.setInt("FireBaseDB", 0);
    // InitializeFirebase, without the component (this runs on a worker).
    ud::analyticsBackend().setCollectionEnabled(true);
    ud::log("Firebase is all set to use");
    ud::log("Firebase Status == " + ud::toText(store.getInt("FireBaseDB")));
  } else {
    store.setInt("FireBaseDB", 1);
    ud::logError("FirebaseApp is Not Ready to use");
    ud::logError(std::string("Could not resolve all Firebase dependencies: ") +
                 ud::dependencyStatusName(status));
  }
}

void AdManager::WaitToInitializeRewardedAds() {
  // Rewarded units are made whatever the remove-ads flag says; only showing
  // is blocked.
  if (enableRewardedVideo) RequestRewardBasedVideoAds();
  if (enableRewardedInterstitial) RequestRewardedInterstitialAds();
  // If no banner has loaded by now, ShowBanner logs that and returns; nothing here tries again
  // later.
  if (enableSmartBanner) ShowSmartBanner();
}

// --- static operations -------------------------------------------------------------

bool AdManager::isAdsRemoved() {
  // Only the value 1 removes ads; any other number leaves them on.
  return ud::engine().store().getInt("RemoveAds") == 1;
}

void AdManager::SetupBanners(BannerAdPosition bannerAdPosition) {
  for (std::size_t i = 0; i < arrayOfBannerID.size(); ++i) {
    auto unit = std::make_shared<BannerObject>();
    // The identifier must be set before the request, which is given only a position.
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
    // The index counts identifiers, not pool places: with two identifiers, a second batch logs 0
    // and 1 again although its units sit at 2 and 3.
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
  // The current banner goes before the search starts, so when none is loaded the call ends with no
  // banner showing.
  HideBanner();
  int i = firstWhere(arrayOfBanners, [](const BannerObject& b) { return b.IsLoaded(); });
  if (i < 0) {
    ud::log("Not A single Banner Ad Loaded Yet!");
    return;
  }
  arrayOfBanners[i]->Show(bannerAdPosition);
  ud::log("Showing Banner Ad at " + ud::toText(i));
}

void AdManager::HideBanner() {
  if (isAdsRemoved()) return;
  // Stopping at the first showing unit is enough, because ShowBanner hides the current one before
  // it shows another.
  int i = firstWhere(arrayOfBanners, [](const BannerObject& b) { return b.IsShowing(); });
  if (i < 0) return;
  arrayOfBanners[i]->Hide();
  ud::log("Hiding Banner Ad at " + ud::toText(i));
}

void AdManager::ShowMediumBanner() {
  ShowMediumBanner(MediumBannerAdPosition::BOTTOM_LEFT);
}

void AdManager::ShowMediumBanner(MediumBannerAdPosition mediumBannerAdPosition) {
  if (isAdsRemoved()) return;
  // Only the medium pool is touched, so a medium banner can be up together with a smart banner.
  HideMediumBanner();
  int i = firstWhere(arrayOfMediumBanners,
                     [](const MediumBannerObject& b) { return b.IsMediumBannerLoaded(); });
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
                     [](const MediumBannerObject& b) { return b.IsMediumBannerShowing(); });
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
  // A new batch is requested only after a unit was shown; the early returns above request nothing.
  // Appending leaves earlier places unchanged, so i still names the shown unit in the log line
  // below. With two identifiers and units 0 and 1 in the pool, showing unit 0 adds units 2 and 3.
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
  // On this return and the one below, rc is dropped without being called, so a caller cannot count
  // on hearing back.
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
  // Unlike the other availability checks, this one logs nothing.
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
  // The callback is moved into the unit and must not be used after this line.
  arrayOfRewardedInterstitial[i]->Show(std::move(rc));
  RequestRewardedInterstitialAds();
}

// Offers a rewarded video first and a rewarded interstitial only when no video is loaded, so
// action goes to at most one unit. With neither available it requests a batch of both kinds and
// drops action; the caller has to ask again once something has loaded.
void AdManager::CheckRewardedAds(RewardCallback action) {
  // This is also false when ads are removed, as is the check below, so that case ends in the last
  // branch.
  if (isRewardedVideoAvailable()) {
    ShowRewardBasedVideo(std::move(action));
  } else if (isRewardedInterstitialAvailable()) {
    ShowRewardedInterstitial(std::move(action));
  } else {
    RequestRewardBasedVideoAds();
    RequestRewardedInterstitialAds();
  }
}

// Ties names to members as plain strings, so renaming a member does not rename its entry. The
// working lists and the pools are not listed, since onCreated and the requests fill them at run
// time.
void AdManager::describe(ud::ClassBuilder<AdManager>& c) {
  c.field("waitForRewardedAds", &AdManager::waitForRewardedAds);
  c.field("enableTestAds", &AdManager::enableTestAds);
  c.field("useFirebase", &AdManager::useFirebase);
  c.field("enableSmartBanner", &AdManager::enableSmartBanner);
  c.field("enableMediumBanner", &AdManager::enableMediumBanner);
  c.field("enableInterstitial", &AdManager::enableInterstitial);
  c.field("enableRewardedInterstitial", &AdManager::enableRewardedInterstitial);
  c.field("enableRewardedVideo", &AdManager::enableRewardedVideo);
  c.field("android_AppID", &AdManager::android_AppID);
  c.field("Android_arrayOfBannerID", &AdManager::Android_arrayOfBannerID);
  c.field("Android_arrayOfInterstitialID", &AdManager::Android_arrayOfInterstitialID);
  c.field("Android_arrayOfMediumBannerID", &AdManager::Android_arrayOfMediumBannerID);
  c.field("Android_arrayOfRewardedInterstitialID",
          &AdManager::Android_arrayOfRewardedInterstitialID);
  c.field("Android_arrayOfRewardedVideoID", &AdManager::Android_arrayOfRewardedVideoID);
  c.op("RemoveAds", &AdManager::RemoveAds);
  c.op("AllowAds", &AdManager::AllowAds);
  c.op("InitializeAds", &AdManager::InitializeAds);
  c.op("InitializeFirebase", &AdManager::InitializeFirebase);
  c.op("WaitToInitializeRewardedAds", &AdManager::WaitToInitializeRewardedAds);
  c.single(instance);
}

UD_REGISTER_COMPONENT(AdManager)
