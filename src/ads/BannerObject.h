// One banner ad unit (the top banner). For now a plain unit with its flags and
// no ads SDK behind it: a request loads nothing, so the manager never finds
// it loaded. The ads SDK's events set the flags from its own thread, hence
// atomics.
#pragma once

#include <atomic>
#include <string>

#include "ads/AdPositions.h"

class BannerObject {
 public:
  std::string advertisementID;
  std::atomic<bool> isBannerLoaded{false};
  std::atomic<bool> isBannerShown{false};

  // Requests the banner; it stays hidden until shown.
  void RequestBanner(BannerAdPosition position);
  void Show(BannerAdPosition position);
  void Hide();
};
