/*
 * Keeps one rewarded ad on hand: a request creates an SDK ad, ties its events to this unit and
 * loads it, Show presents it, and its closing starts the next request. Failed loads and failed
 * shows go to one shared retry rule, which is given sendRequest as the way to try again.
 */
#include "ads/RewardedVideoObject.h"

#include <utility>

#include "ads/AdUnitSupport.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

ud::ads::AdRequest RewardedVideoObject::CreateAdRequest() const {
  return adunits::createAdRequest();
}

void RewardedVideoObject::RequestRewardBasedVideo() {
  rewardBasedVideo = ud::ads::RewardedAd::create(advertisementID);
  // Weak, because the unit owns the ad and the ad's callbacks hold this pointer: a strong one
  // would keep both alive. An event that arrives after the unit is gone finds nothing to lock and
  // is dropped.
  std::weak_ptr<RewardedVideoObject> unit = weak_from_this();
  rewardBasedVideo->onLoaded([unit] {
    if (auto u = unit.lock()) u->HandleRewardedAdLoaded();
  });
  rewardBasedVideo->onFailedToLoad([unit](const ud::ads::AdError& e) {
    if (auto u = unit.lock()) u->HandleRewardedAdFailedToLoad(e);
  });
  rewardBasedVideo->onFailedToShow([unit](const ud::ads::AdError& e) {
    if (auto u = unit.lock()) u->HandleRewardedAdFailedToShow(e);
  });
  rewardBasedVideo->onUserEarnedReward([unit](const ud::ads::Reward& r) {
    if (auto u = unit.lock()) u->HandleUserEarnedReward(r);
  });
  rewardBasedVideo->onClosed([unit] {
    if (auto u = unit.lock()) u->HandleRewardedAdClosed();
  });
  // Last, so that an answer on the SDK's thread finds its handlers in place.
  rewardBasedVideo->load(CreateAdRequest());
}

bool RewardedVideoObject::IsLoaded() const {
  return rewardBasedVideo && rewardBasedVideo->isLoaded();
}

void RewardedVideoObject::Show(std::function<void()> _action) {
  if (!IsLoaded()) return;
  receivedAction = std::move(_action);
  rewardBasedVideo->show();
}

void RewardedVideoObject::HandleRewardedAdLoaded() {
  // A load ends the run of failures, so a failed show after it counts from zero.
  rewardedAdCounter = 0;
  ud::log("HandleRewardedAdLoaded event received");
}

void RewardedVideoObject::HandleRewardedAdFailedToLoad(const ud::ads::AdError& args) {
  adunits::retryRule(*this, rewardedAdCounter, rewardedAdMaxCount,
                     &RewardedVideoObject::sendRequest);
  ud::log("HandleRewardedAdFailedToLoad event received with message: " + args.text());
}

void RewardedVideoObject::HandleRewardedAdFailedToShow(const ud::ads::AdError& args) {
  adunits::retryRule(*this, rewardedAdCounter, rewardedAdMaxCount,
                     &RewardedVideoObject::sendRequest);
  ud::log("HandleRewardedAdFailedToShow event received with message: " + args.text());
}

void RewardedVideoObject::HandleUserEarnedReward(const ud::ads::Reward& reward) {
  // The callback and its line, on the main thread; the line after the
  // callback has returned.
  adunits::onMainThread(weak_from_this(), [reward](RewardedVideoObject& u) {
    // A copy: the callback may show this unit again, which replaces it.
    if (std::function<void()> action = u.receivedAction) action();
    ud::log("HandleRewardedAdRewarded event received for " + ud::toText(reward.amount) + " " +
            reward.type);
  });
}

void RewardedVideoObject::HandleRewardedAdClosed() {
  // The request replaces rewardBasedVideo, which IsLoaded and Show read without a lock.
  adunits::onMainThread(weak_from_this(), [](RewardedVideoObject& u) {
    u.RequestRewardBasedVideo();
    ud::log("HandleRewardedAdClosed event received");
  });
}

ud::Sequence RewardedVideoObject::sendRequest() {
  // Held across the wait, so the unit still exists when the request is made.
  const std::shared_ptr<RewardedVideoObject> self = shared_from_this();
  co_await ud::wait(10.0);
  self->RequestRewardBasedVideo();
}
