#include "ads/RewardedVideoObject.h"

#include <utility>

// No ads SDK yet: a request loads nothing, and a shown video never reports
// the reward, so the action is kept but never called.
void RewardedVideoObject::RequestRewardBasedVideo() {}

void RewardedVideoObject::Show(std::function<void()> _action) {
  loaded = false;
  action_ = std::move(_action);
}
