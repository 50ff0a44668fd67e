// One rewarded-interstitial ad unit, for one ad-unit identifier: loaded in
// one call, held until it is dismissed or fails to present, shown once with
// the caller's reward callback. It never reloads and never retries; the ad
// manager appends fresh units instead. It writes no log lines.
//
// Threads: the SDK's load callback and the dismissed and failed-to-present
// events run on the SDK's thread and set or clear the held ad, a single
// reference the main thread reads (under the unit's own lock: a shared
// pointer is not one word). The reward reaches the callback on the main
// thread through the frame queue, in the frame after the SDK's reward.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ads/Ads.h"

class RewardedInterstitialObject : public std::enable_shared_from_this<RewardedInterstitialObject> {
 public:
  std::string advertisementID;
  // The callback of the last show; kept after use. Main thread.
  std::function<void()> receivedAction;

  void SetAdvertisementIDTo(std::string id) { advertisementID = std::move(id); }
  ud::ads::AdRequest CreateAdRequest() const;
  void RequestAndLoadRewardedInterstitialAd();
  bool IsLoaded() const { return rewardBasedInterstitial() != nullptr; }
  void Show(std::function<void()> _action);

  // The loaded ad, held from its load until it is dismissed or fails to
  // present; empty otherwise. Any thread.
  std::shared_ptr<ud::ads::RewardedInterstitialAd> rewardBasedInterstitial() const;

 private:
  void hold(std::shared_ptr<ud::ads::RewardedInterstitialAd> ad);

  // The SDK's answer to the load (the SDK's thread).
  void loaded(std::shared_ptr<ud::ads::RewardedInterstitialAd> ad,
              std::optional<ud::ads::AdError> error);

  mutable std::mutex heldMutex_;
  std::shared_ptr<ud::ads::RewardedInterstitialAd> held_;
};
