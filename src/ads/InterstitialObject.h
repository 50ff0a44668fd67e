// One interstitial ad unit, for one ad-unit identifier: requests and loads
// the ad, reports whether it is loaded, shows it, reloads itself when it is
// closed and retries failed loads (six times in a row at most, 10 s of game
// time apart).
//
// Threads: the SDK raises the events on its own thread. The handlers there
// touch only the retry counter (an atomic) and the log; a new request (which
// replaces `interstitial`, read on the main thread) and a retry sequence are
// handed to the main thread's frame queue, in the order the steps are
// written.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/core/Sequence.h"

namespace ud {
class Workers;
}

class InterstitialObject : public std::enable_shared_from_this<InterstitialObject> {
 public:
  InterstitialObject();
  ~InterstitialObject();
  InterstitialObject(const InterstitialObject&) = delete;
  InterstitialObject& operator=(const InterstitialObject&) = delete;

  std::string advertisementID;
  // The current SDK ad; each request destroys the old one. Main thread.
  std::shared_ptr<ud::ads::InterstitialAd> interstitial;
  // Retries started since the last successful load.
  std::atomic<std::int32_t> interstitialAdCounter{0};
  std::int32_t interstitialAdMaxCount = 5;

  void SetAdvertisementIDTo(std::string id) { advertisementID = std::move(id); }
  ud::ads::AdRequest CreateAdRequest() const;
  void RequestInterstitial();
  // The SDK ad's own loaded state (cleared by the SDK when it is shown).
  bool IsLoaded() const;
  void Show();

  // SDK events (the SDK's thread).
  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const ud::ads::AdError& args);
  void HandleOnAdOpened();
  void HandleOnAdClosed();

  // The retry: 10 s of game time, then a full request. Run by the ad manager.
  ud::Sequence sendInterstitalRequest();
  // Requests again after 10000 ms of real time on a worker's delay (the
  // request itself is handed to the main thread). Nothing calls it.
  void button1_Click();

 private:
  std::unique_ptr<ud::Workers> clickDelay_;  // made by the first click
};
