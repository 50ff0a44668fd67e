// One banner ad unit: the top banner in the SDK's smart-banner size, for one
// ad-unit identifier. The ad manager creates it, sets the identifier,
// requests it once, and from then on reads the two flags and calls show and
// hide.
//
// The SDK raises the four events on its own thread and the handlers run
// there: they only set the flags (atomics, read by the manager on the main
// thread) and write their log line. The view itself is touched only on the
// main thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ads/AdPositions.h"
#include "platform/ads/Ads.h"

class BannerObject : public std::enable_shared_from_this<BannerObject> {
 public:
  std::string advertisementID;
  // The current view; replaced by each request.
  std::shared_ptr<ud::ads::BannerView> bannerView;
  // The SDK has reported a loaded banner since the last close.
  std::atomic<bool> isBannerLoaded{false};
  // Shown by this unit and not hidden since.
  std::atomic<bool> isBannerShown{false};

  void SetAdvertisementIDTo(std::string id) { advertisementID = std::move(id); }
  ud::ads::AdRequest CreateAdRequest() const;
  // A new view, loading and hidden: it stays invisible, also once loaded,
  // until the manager shows it.
  void RequestBanner(BannerAdPosition bannerAdPosition);
  bool IsLoaded() const { return isBannerLoaded.load(); }
  bool IsShowing() const { return isBannerShown.load(); }
  // The position is ignored: the view stays where its request put it.
  void Show(BannerAdPosition bannerAdPosition);
  void Hide();

  // SDK events (the SDK's thread).
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const ud::ads::AdError& args);
  void HandleAdOpened();
  void HandleAdClosed();
};
