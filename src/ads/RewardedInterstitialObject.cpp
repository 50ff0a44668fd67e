#include "ads/RewardedInterstitialObject.h"

#include <utility>

// No ads SDK yet: a load finds nothing, and a shown ad never reports the
// reward, so the action is kept but never called.
void RewardedInterstitialObject::RequestAndLoadRewardedInterstitialAd() {}

void RewardedInterstitialObject::Show(std::function<void()> _action) {
  loaded = false;
  action_ = std::move(_action);
}
