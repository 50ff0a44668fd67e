#include "ads/RewardedInterstitialObject.h"

#include <utility>

#include "ads/AdUnitSupport.h"

std::shared_ptr<ud::ads::RewardedInterstitialAd>
RewardedInterstitialObject::rewardBasedInterstitial() const {
  std::lock_guard lock(heldMutex_);
  return held_;
}

void RewardedInterstitialObject::hold(std::shared_ptr<ud::ads::RewardedInterstitialAd> ad) {
  std::shared_ptr<ud::ads::RewardedInterstitialAd> dropped;
  {
    std::lock_guard lock(heldMutex_);
    dropped = std::exchange(held_, std::move(ad));
  }
  // `dropped` goes here, off the lock.
}

ud::ads::AdRequest RewardedInterstitialObject::CreateAdRequest() const {
  return adunits::createAdRequest();
}

void RewardedInterstitialObject::RequestAndLoadRewardedInterstitialAd() {
  std::weak_ptr<RewardedInterstitialObject> unit = weak_from_this();
  ud::ads::RewardedInterstitialAd::load(advertisementID, CreateAdRequest(),
                                        [unit](std::shared_ptr<ud::ads::RewardedInterstitialAd> ad,
                                               std::optional<ud::ads::AdError> error) {
                                          if (auto u = unit.lock())
                                            u->loaded(std::move(ad), std::move(error));
                                        });
}

void RewardedInterstitialObject::loaded(std::shared_ptr<ud::ads::RewardedInterstitialAd> ad,
                                        std::optional<ud::ads::AdError> error) {
  // An error leaves the unit empty for good: no retry, no line.
  if (error || !ad) return;
  // The events are bound before the ad is held: once the main thread sees
  // it, it may show it, and its dismissal must find the handlers there.
  std::weak_ptr<RewardedInterstitialObject> unit = weak_from_this();
  ad->onPresented([] {});
  ad->onDismissed([unit] {
    if (auto u = unit.lock()) u->hold(nullptr);
  });
  ad->onFailedToPresent([unit](const ud::ads::AdError&) {
    if (auto u = unit.lock()) u->hold(nullptr);
  });
  hold(std::move(ad));
}

void RewardedInterstitialObject::Show(std::function<void()> _action) {
  std::shared_ptr<ud::ads::RewardedInterstitialAd> ad = rewardBasedInterstitial();
  if (!ad) return;
  receivedAction = std::move(_action);
  ad->show([unit = weak_from_this()](const ud::ads::Reward&) {
    adunits::onMainThread(unit, [](RewardedInterstitialObject& u) {
      if (std::function<void()> action = u.receivedAction) action();
    });
  });
}
