// The mobile-ads SDK as the game sees it: initialisation, banner views,
// interstitial, rewarded and rewarded-interstitial ads, ad requests with
// string extras, and the frame queue back to the main thread.
//
// The network behind it is simulated (see Sdk.h): each load succeeds or
// fails after a latency, and a full-screen ad "plays" for a moment, then
// raises its events in the order a player would cause them.
//
// Threading, as with a real SDK: events, load callbacks and reward callbacks
// are raised on the SDK's own thread (on the main thread, in a fixed order,
// when the SDK runs deterministically). Handlers may call back into the SDK
// from there (load again, create a new ad), and should touch only their own
// atomics and the log; anything that touches scene objects goes through
// runOnMainThread. Every operation here may be called from any thread.
//
// Ads are shared objects: the SDK keeps an ad alive until the events it
// still owes have been raised, so an ad whose last handle is dropped while
// loading still reports its load (as a real SDK's ad does). destroy() is what
// silences an ad for good.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ud::ads {

enum class Format { Banner, Medium, Interstitial, Rewarded, RewardedInterstitial };
// "banner", "medium", "interstitial", "rewarded", "rewarded_interstitial"
const char* formatName(Format format);

// Why a load or a show failed. Codes follow the ad network's: 0 internal
// error, 1 invalid request, 2 network error, 3 no fill.
struct AdError {
  int code = 0;
  std::string message;
  // The text form the game logs: the message.
  const std::string& text() const { return message; }
};

struct Reward {
  std::string type;
  double amount = 0.0;
};

struct InitializationStatus {
  bool ready = true;
};

// A request: the default request plus string extras ("npa" = "1" asks for
// non-personalised ads).
class AdRequest {
 public:
  class Builder {
   public:
    Builder& addExtra(std::string key, std::string value);
    AdRequest build() const { return AdRequest(extras_); }

   private:
    std::map<std::string, std::string> extras_;
  };
  AdRequest() = default;
  const std::map<std::string, std::string>& extras() const { return extras_; }

 private:
  explicit AdRequest(std::map<std::string, std::string> extras) : extras_(std::move(extras)) {}
  std::map<std::string, std::string> extras_;
};

// Banner sizes in density-independent pixels. The smart banner spans the
// screen's width; its height follows the screen's height (32, 50 or 90).
struct AdSize {
  int width = 0;  // ignored when fullWidth
  int height = 0;
  bool fullWidth = false;
  static AdSize smartBanner() { return {0, 50, true}; }
  static AdSize mediumRectangle() { return {300, 250, false}; }
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom, BottomLeft, BottomRight };
// "top", "bottom", "bottom_left", "bottom_right"
const char* positionName(AdPosition position);

using Handler = std::function<void()>;
using ErrorHandler = std::function<void(const AdError&)>;
using RewardHandler = std::function<void(const Reward&)>;
using InitCallback = std::function<void(const InitializationStatus&)>;

// Starts the SDK; `done` runs once on the SDK's thread when it is ready.
void initialize(InitCallback done);

// Runs `action` on the main thread at the start of the next frame (through
// the engine's main-thread queue). Callable from any thread.
void runOnMainThread(std::function<void()> action);

namespace detail {
class Core;
struct ShowSession;
enum class Event { Loaded, FailedToLoad, Opening, Closed, FailedToShow, Reward };
constexpr int kEventCount = 6;
}  // namespace detail

// What every ad has: its format, ad-unit identifier, loaded state and event
// subscriptions. Not used on its own.
class AdBase : public std::enable_shared_from_this<AdBase> {
 public:
  AdBase(const AdBase&) = delete;
  AdBase& operator=(const AdBase&) = delete;
  virtual ~AdBase();

  Format format() const { return format_; }
  const std::string& unitId() const { return unit_; }
  // A number that tells this ad from the other ads of the run (in the trace).
  std::uint64_t serial() const { return serial_; }
  bool destroyed() const { return destroyed_.load(); }

 protected:
  AdBase(Format format, std::string unitId);
  void loadWith(const AdRequest& request);
  bool loadedNow() const { return loaded_.load(); }
  void showFullScreen(RewardHandler onReward);
  void setVisible(bool visible);
  void destroyAd();
  void subscribe(detail::Event event, std::function<void(const AdError*, const Reward*)> fn);
  // Announces a new ad to its SDK (the trace, the banner list).
  static void announce(const std::shared_ptr<AdBase>& ad);

 private:
  friend class detail::Core;
  friend struct detail::ShowSession;
  void raise(detail::Event event, const AdError* error, const Reward* reward);

  std::shared_ptr<detail::Core> core_;  // null when no SDK was running at creation
  const Format format_;
  const std::string unit_;
  const std::uint64_t serial_;
  std::atomic<bool> loaded_{false};
  std::atomic<bool> destroyed_{false};
  // Guarded by the core's lock.
  std::map<std::string, std::string> extras_;  // of the last request
  bool visible_ = false;                       // banners

 protected:
  // Banners: set by the constructor, never changed.
  AdSize size_{};
  AdPosition position_ = AdPosition::Top;

 private:
  std::mutex handlersMutex_;
  std::vector<std::function<void(const AdError*, const Reward*)>> handlers_[detail::kEventCount];
};

// A banner view: stays hidden until show(); shown and hidden at once (no
// events). Opening and closed come when the player taps the banner.
class BannerView : public AdBase {
  struct Key {};

 public:
  BannerView(Key, Format format, std::string unitId, AdSize size, AdPosition position);
  // Format medium for the 300 x 250 rectangle, banner for anything else.
  static std::shared_ptr<BannerView> create(std::string unitId, AdSize size, AdPosition position);

  void load(const AdRequest& request) { loadWith(request); }
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  void destroy() { destroyAd(); }
  bool isLoaded() const { return loadedNow(); }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

  void onLoaded(Handler h);
  void onFailedToLoad(ErrorHandler h);
  void onOpening(Handler h);
  void onClosed(Handler h);
};

// An interstitial: loaded from a successful load until it is shown.
class InterstitialAd : public AdBase {
  struct Key {};

 public:
  InterstitialAd(Key, std::string unitId);
  static std::shared_ptr<InterstitialAd> create(std::string unitId);

  void load(const AdRequest& request) { loadWith(request); }
  bool isLoaded() const { return loadedNow(); }
  void show() { showFullScreen(nullptr); }
  void destroy() { destroyAd(); }

  void onLoaded(Handler h);
  void onFailedToLoad(ErrorHandler h);
  void onOpening(Handler h);
  void onClosed(Handler h);
  void onFailedToShow(ErrorHandler h);
};

// A rewarded ad: like an interstitial, and pays a reward when watched to the end.
class RewardedAd : public AdBase {
  struct Key {};

 public:
  RewardedAd(Key, std::string unitId);
  static std::shared_ptr<RewardedAd> create(std::string unitId);

  void load(const AdRequest& request) { loadWith(request); }
  bool isLoaded() const { return loadedNow(); }
  void show() { showFullScreen(nullptr); }
  void destroy() { destroyAd(); }

  void onLoaded(Handler h);
  void onFailedToLoad(ErrorHandler h);
  void onFailedToShow(ErrorHandler h);
  void onOpening(Handler h);
  void onUserEarnedReward(RewardHandler h);
  void onClosed(Handler h);
};

// A rewarded interstitial: loaded in one call that answers with the ad or an
// error; shown once, with a reward callback.
class RewardedInterstitialAd : public AdBase {
  struct Key {};

 public:
  RewardedInterstitialAd(Key, std::string unitId);
  // Exactly one of `ad` and `error` is set. Runs on the SDK's thread.
  using LoadCallback =
      std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error)>;
  static void load(std::string unitId, const AdRequest& request, LoadCallback done);

  // `onReward` runs on the SDK's thread when the player has watched to the end.
  void show(RewardHandler onReward) { showFullScreen(std::move(onReward)); }
  void destroy() { destroyAd(); }

  void onPresented(Handler h);
  void onDismissed(Handler h);
  void onFailedToPresent(ErrorHandler h);
};

}  // namespace ud::ads
