// One rewarded-video ad unit, for one ad-unit identifier: requests and loads
// the ad, shows it with the caller's reward callback, reloads itself when it
// is closed, and retries failed loads and failed shows (six times in a row at
// most, 10 s of game time apart).
//
// Threads: the SDK raises the events on its own thread. The handlers there
// touch only the retry counter (an atomic) and the log. The reward reaches
// the callback on the main thread, through the frame queue, in the frame
// after the SDK's reward event (the callback changes scene objects: the fuel
// panel refuels and closes). New requests and retry sequences are handed
// over the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/core/Sequence.h"

class RewardedVideoObject : public std::enable_shared_from_this<RewardedVideoObject> {
 public:
  std::string advertisementID;
  // The current SDK ad; a request replaces it (the old one is not
  // destroyed). Main thread.
  std::shared_ptr<ud::ads::RewardedAd> rewardBasedVideo;
  // The callback of the last show; kept after use. Main thread.
  std::function<void()> receivedAction;
  std::atomic<std::int32_t> rewardedAdCounter{0};
  std::int32_t rewardedAdMaxCount = 5;

  void SetAdvertisementIDTo(std::string id) { advertisementID = std::move(id); }
  ud::ads::AdRequest CreateAdRequest() const;
  void RequestRewardBasedVideo();
  bool IsLoaded() const;
  // Not loaded: nothing is shown and the earlier callback stays.
  void Show(std::function<void()> _action);

  // SDK events (the SDK's thread).
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const ud::ads::AdError& args);
  void HandleRewardedAdFailedToShow(const ud::ads::AdError& args);
  void HandleUserEarnedReward(const ud::ads::Reward& reward);
  void HandleRewardedAdClosed();

  // The retry: 10 s of game time, then a full request. Run by the ad manager.
  ud::Sequence sendRequest();
};
