// One rewarded-interstitial ad unit, for one ad-unit identifier: loaded in
// one call, held until it is dismissed or fails to present, shown once with
// the caller's reward callback. It never reloads and never retries; the ad
// manager appends fresh units instead. It writes no log lines.
//
// Threads: the SDK's load callback and the dismissed and failed-to-present
// events run on the SDK's thread and set or clear the held ad, an atomic
// reference the main thread reads. The reward reaches the callback on the
// main thread through the frame queue, in the frame after the SDK's reward.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/Ads.h"

class RewardedInterstitialObject : public std::enable_shared_from_this<RewardedInterstitialObject> {
 public:
  std::string advertisementID;
  // The loaded ad, held from its load until it is dismissed or fails to
  // present.
  std::atomic<std::shared_ptr<ud::ads::RewardedInterstitialAd>> rewardBasedInterstitial;
  // The callback of the last show; kept after use. Main thread.
  std::function<void()> receivedAction;

  void SetAdvertisementIDTo(std::string id) { advertisementID = std::move(id); }
  ud::ads::AdRequest CreateAdRequest() const;
  void RequestAndLoadRewardedInterstitialAd();
  bool IsLoaded() const { return rewardBasedInterstitial.load() != nullptr; }
  void Show(std::function<void()> _action);

 private:
  // The SDK's answer to the load (the SDK's thread).
  void loaded(std::shared_ptr<ud::ads::RewardedInterstitialAd> ad,
              std::optional<ud::ads::AdError> error);
};
