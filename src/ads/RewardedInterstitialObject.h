// One rewarded-interstitial ad unit. For now a plain unit with a loaded flag
// and no ads SDK behind it: a load finds nothing and nothing is ever earned.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class RewardedInterstitialObject {
 public:
  std::string advertisementID;
  std::atomic<bool> loaded{false};

  void RequestAndLoadRewardedInterstitialAd();
  bool IsLoaded() const { return loaded.load(); }
  // `_action` is called at most once, when the player has earned the reward.
  void Show(std::function<void()> _action);

 private:
  std::function<void()> action_;
};
