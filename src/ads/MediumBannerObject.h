// One medium-rectangle banner unit (300 x 250, at the bottom), for one
// ad-unit identifier. The same design as BannerObject: handlers on the SDK's
// thread set the atomic flags and log; the view is touched only on the main
// thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ads/AdPositions.h"
#include "platform/ads/Ads.h"

class MediumBannerObject : public std::enable_shared_from_this<MediumBannerObject> {
 public:
  std::string advertisementID;
  std::shared_ptr<ud::ads::BannerView> mediumBannerView;
  std::atomic<bool> isBannerLoaded{false};
  std::atomic<bool> isBannerShown{false};

  void SetAdvertisementIDTo(std::string id) { advertisementID = std::move(id); }
  ud::ads::AdRequest CreateAdRequest() const;
  // BOTTOM_LEFT puts the rectangle at the bottom left, anything else at the
  // bottom right; it stays hidden until shown.
  void RequestMediumBanner(MediumBannerAdPosition mediumBannerAdPosition);
  bool IsMediumBannerLoaded() const { return isBannerLoaded.load(); }
  bool IsMediumBannerShowing() const { return isBannerShown.load(); }
  void ShowMediumBanner(MediumBannerAdPosition mediumBannerAdPosition);
  void HideMediumBanner();

  // SDK events (the SDK's thread).
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const ud::ads::AdError& args);
  void HandleAdOpened();
  void HandleAdClosed();
};
