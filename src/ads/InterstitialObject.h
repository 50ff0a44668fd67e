// One interstitial ad unit. For now a plain unit with a loaded flag and no
// ads SDK behind it: a request loads nothing.
#pragma once

#include <atomic>
#include <string>

class InterstitialObject {
 public:
  std::string advertisementID;
  std::atomic<bool> loaded{false};

  void RequestInterstitial();
  bool IsLoaded() const { return loaded.load(); }
  // A shown unit reports itself not loaded until it has loaded again.
  void Show();
};
