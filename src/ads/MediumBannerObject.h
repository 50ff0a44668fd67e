// One medium-rectangle banner unit. For now a plain unit with its flags and
// no ads SDK behind it (see BannerObject).
#pragma once

#include <atomic>
#include <string>

#include "ads/AdPositions.h"

class MediumBannerObject {
 public:
  std::string advertisementID;
  std::atomic<bool> isBannerLoaded{false};
  std::atomic<bool> isBannerShown{false};

  void RequestMediumBanner(MediumBannerAdPosition position);
  void ShowMediumBanner(MediumBannerAdPosition position);
  void HideMediumBanner();
};
