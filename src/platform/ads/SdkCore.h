// Inside the simulated ads SDK: the clock, the queue of events it owes, the
// thread that raises them, and the state the front end asks about. One lock
// guards all of it; handlers are always called without it, so they may call
// back into the SDK.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ads/Sdk.h"
#include "platform/math/Random.h"

namespace ud {
class Engine;
class MainThreadQueue;
}  // namespace ud

namespace ud::ads::detail {

// One show of a full-screen ad, from show() to closed. Guarded by the core's lock.
struct ShowSession {
  std::shared_ptr<AdBase> ad;
  RewardHandler onReward;  // the rewarded interstitial's callback
  double start = 0;
  double duration = 0;
  bool pays = false;  // a rewarded format
  bool opened = false;
  bool paid = false;
  bool closeRequested = false;  // the close button
  bool closed = false;
};

class Core {
 public:
  Core(Engine& engine, Sdk::Options options);
  ~Core();
  // Joins the thread and drops what is still owed; afterwards every call is ignored.
  void stop();

  // --- ads ---
  std::uint64_t nextSerial();
  void announce(const std::shared_ptr<AdBase>& ad);
  void load(const std::shared_ptr<AdBase>& ad, const AdRequest& request);
  void show(const std::shared_ptr<AdBase>& ad, RewardHandler onReward);
  void setVisible(AdBase& ad, bool visible);
  void destroy(AdBase& ad);
  void initialize(InitCallback done);
  bool post(std::function<void()> action);
  // Runs a handler: a failure writes one error line instead of ending the thread.
  void guarded(const std::string& step, const std::function<void()>& fn);

  // --- settings and front end ---
  void setNetworkMode(NetworkMode mode);
  NetworkMode networkMode() const;
  void setViewerChoice(ViewerChoice choice);
  ViewerChoice viewerChoice() const;
  void setDeterministic(bool on);
  bool deterministic() const;
  void setShowSeconds(double seconds);
  void tick(double now);
  std::vector<BannerState> banners() const;
  std::optional<FullScreenState> fullScreen() const;
  bool closeFullScreen();
  bool clickBanner(std::uint64_t serial);
  std::size_t pending() const;

 private:
  struct Owed {
    double due;
    std::uint64_t order;
    std::function<void()> raise;
  };
  struct Later {
    bool operator()(const Owed& a, const Owed& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };

  double nowLocked() const;
  void owe(double delay, std::function<void()> raise);  // lock held
  void trace(nlohmann::json record);                    // lock held
  nlohmann::json record(const AdBase& ad, const char* what) const;
  bool liveLocked(const AdBase& ad) const;
  void threadLoop();

  // Raisers: each checks, under the lock, that the event is still owed,
  // updates the state, traces, and then calls the handlers without the lock.
  void raiseLoad(const std::shared_ptr<AdBase>& ad, std::optional<AdError> error, double latency);
  void raiseShowFailure(const std::shared_ptr<AdBase>& ad, AdError error);
  void raiseOpening(const std::shared_ptr<ShowSession>& s);
  void raiseReward(const std::shared_ptr<ShowSession>& s);
  void raiseClosed(const std::shared_ptr<ShowSession>& s, bool atEnd);
  void raiseBanner(const std::shared_ptr<AdBase>& ad, Event event);

  Engine& engine_;
  MainThreadQueue* queue_;
  const std::thread::id mainThread_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Sdk::Options options_;
  Random random_;
  bool stopped_ = false;
  double lastTick_ = 0;
  std::uint64_t serials_ = 0;
  std::uint64_t orders_ = 0;
  std::vector<Owed> owed_;  // a heap: the earliest due first
  std::vector<std::weak_ptr<AdBase>> banners_;
  std::shared_ptr<ShowSession> showing_;
  std::thread thread_;
};

// The core of the running SDK, or null.
std::shared_ptr<Core> currentCore();

}  // namespace ud::ads::detail
