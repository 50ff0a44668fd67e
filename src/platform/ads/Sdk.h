// The simulated ads SDK behind Ads.h: its network, its player, its thread.
//
// One Sdk runs at a time, made on the main thread after the engine and
// destroyed before it (it joins the frame loop as an engine system). Ads made
// while it runs belong to it; once it is gone they stay silent.
//
// Network: each load is decided when it starts, by the mode of that moment:
//   fill    succeeds after 0.2 to 0.5 s
//   nofill  fails with "No fill" (code 3) after 0.3 s
//   slow    succeeds after 3 to 5 s
//   flaky   fails with "Network error" (code 2) or succeeds, even odds, after
//           0.2 to 0.5 s
// Latencies and flaky outcomes come from the SDK's own seeded random.
//
// Player: a full-screen ad that is shown plays for `showSeconds`, by the
// viewer's choice of that moment:
//   watch  opening; at the end the reward (rewarded formats), then closed
//   close  opening; closed halfway through, no reward
//   fail   failed to show
// closeFullScreen() (the close button) closes the showing ad at once; a
// reward not yet paid is never paid. An ad counts as not loaded from its
// show on; showing an ad that is not loaded, or while another full-screen ad
// shows, fails to show.
//
// Threaded (the default): a thread of the SDK keeps the clock (real time)
// and raises every event, load callback and reward callback.
// Deterministic: nothing runs off the main thread. The clock is the engine's
// unscaled time, and due events are raised at the input phase of each frame,
// by due time, then in the order they were caused, so a headless run repeats
// exactly.
//
// Trace: every call and event goes to the trace as
//   {"kind":"ad","what":W,"format":F,"unit":U,"ad":N,"extras":{...},...}
// W: initialize, initialized, create, load, loaded (+latency), failed
// (+error, code), show (+viewer, or +refused), hide, destroy, opening,
// reward (+type, amount), closed (+watched), failed_to_show (+error), close
// (the close button), click (a banner tap). "extras" are those of the ad's
// last request. Records are written on the thread that caused them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"

namespace ud::ads {

enum class NetworkMode { Fill, NoFill, Slow, Flaky };
enum class ViewerChoice { Watch, Close, Fail };

// "fill", "nofill", "slow", "flaky"; parsing takes exactly these names.
const char* networkModeName(NetworkMode mode);
std::optional<NetworkMode> parseNetworkMode(std::string_view text);
inline constexpr const char* kNetworkModes = "fill, nofill, slow or flaky";
// "watch", "close", "fail"
const char* viewerChoiceName(ViewerChoice choice);
std::optional<ViewerChoice> parseViewerChoice(std::string_view text);
inline constexpr const char* kViewerChoices = "watch, close or fail";

// A banner on screen, for a front end to draw.
struct BannerState {
  std::uint64_t ad = 0;  // AdBase::serial()
  Format format = Format::Banner;
  std::string unit;
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool loaded = false;  // false: nothing to draw yet
};

// Where a banner sits on a screen of `screen` pixels: a box in pixels, x to
// the right and y down from the top-left corner. The simulated device's
// short side is 540 density-independent pixels (dp), so a 1080-pixel-tall
// screen has 2 pixels per dp. A smart banner spans the screen's width and is
// 32, 50 or 90 dp tall as the screen is up to 400, up to 720 or more dp tall;
// a medium rectangle is 300 x 250 dp. Top banners touch the top edge, the
// others the bottom edge (and their corner's side).
struct ScreenBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
ScreenBox bannerScreenRect(const BannerState& banner, Vec2 screen);

// The full-screen ad on screen: draw it over everything, with the countdown
// and a close control that calls closeFullScreen().
struct FullScreenState {
  std::uint64_t ad = 0;
  Format format = Format::Interstitial;
  std::string unit;
  double duration = 0;    // seconds the ad plays
  double remaining = 0;   // seconds until it ends (0 once over)
  bool rewarded = false;  // pays when watched to the end
  bool opened = false;    // the opening event has been raised
};

class Sdk : public EngineSystem {
 public:
  struct Options {
    // Raise events on the frame loop by the engine's unscaled clock (tick)
    // instead of on the SDK's own thread; always so in a build without
    // threads (kHaveThreads).
    bool deterministic = false;
    NetworkMode network = NetworkMode::Fill;
    ViewerChoice viewer = ViewerChoice::Watch;
    std::uint64_t seed = 0;
    double showSeconds = 1.0;      // how long a full-screen ad plays
    double initSeconds = 0.1;      // until initialize's callback
    Reward reward{"coins", 10.0};  // what a rewarded ad pays
    // Where the "ad" records go. Called from any thread, under the SDK's
    // lock, so it must be thread-safe and must not call the SDK. Empty: the
    // engine's trace, with records from other threads handed to the
    // main-thread queue.
    std::function<void(const nlohmann::json&)> trace;
  };

  explicit Sdk(Engine& engine);
  Sdk(Engine& engine, Options options);
  ~Sdk() override;  // stops the thread; events still owed are dropped
  Sdk(const Sdk&) = delete;
  Sdk& operator=(const Sdk&) = delete;

  // The running SDK, or nullptr.
  static Sdk* current();

  // Settings, from any thread; they apply to loads and shows started later.
  void setNetworkMode(NetworkMode mode);
  NetworkMode networkMode() const;
  void setViewerChoice(ViewerChoice choice);
  ViewerChoice viewerChoice() const;
  // Main thread. Events already owed keep the time left until they are due.
  void setDeterministic(bool on);
  bool deterministic() const;
  void setShowSeconds(double seconds);

  // Deterministic mode: raises every event due at `now` (unscaled seconds).
  // The frame loop calls it at each input phase; does nothing when threaded.
  void tick(double now);

  // For front ends, from any thread.
  std::vector<BannerState> banners() const;  // visible, in creation order
  std::optional<FullScreenState> fullScreen() const;
  // The close button: true if a full-screen ad was showing.
  bool closeFullScreen();
  // The player taps a visible, loaded banner: opening, then closed after a
  // moment. False if there is no such banner.
  bool clickBanner(std::uint64_t ad);

  // Events waiting to be raised (tests).
  std::size_t pending() const;

  void input(Engine& engine) override;

 private:
  Engine& engine_;
  std::shared_ptr<detail::Core> core_;
};

}  // namespace ud::ads
