/*
 * Connects the game's ad objects to the SDK core and carries events back to their handlers. An ad
 * takes hold of the current core when it is constructed, and its loads, shows and visibility
 * changes go to that core. Handlers of several shapes are wrapped into one stored signature, kept
 * per event under a lock, and run by raise. Factories construct an ad first and announce it
 * second, because the core is given a shared handle. Without a core, requests do nothing beyond
 * one logged error for the whole process.
 */
#include "platform/ads/Ads.h"

#include <atomic>

#include "platform/ads/SdkCore.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/threads/Threads.h"

namespace ud::ads {

namespace {

// Said once per process: every later call without an SDK is as silent as the first.
void noSdk() {
  static std::atomic<bool> said{false};
  // exchange returns the old value in one atomic step, so of several threads arriving together
  // just one logs.
  if (!said.exchange(true))
    logError("ads: no ads SDK is running: requests, shows and initialisation are ignored");
}

const char* eventName(detail::Event event) {
  switch (event) {
    case detail::Event::Loaded:
      return "loaded";
    case detail::Event::FailedToLoad:
      return "failed to load";
    case detail::Event::Opening:
      return "opening";
    case detail::Event::Closed:
      return "closed";
    case detail::Event::FailedToShow:
      return "failed to show";
    case detail::Event::Reward:
      return "reward";
  }
  // Reached only by a value outside the enum; leaving out a default case lets compilers warn about
  // an unhandled event.
  return "event";
}

// This and the next two adapters fit the public handler types to the signature that handlers_
// stores. An empty handler is accepted and does nothing when its event is raised.
std::function<void(const AdError*, const Reward*)> plain(Handler h) {
  return [h = std::move(h)](const AdError*, const Reward*) {
    if (h) h();
  };
}

std::function<void(const AdError*, const Reward*)> withError(ErrorHandler h) {
  return [h = std::move(h)](const AdError* e, const Reward*) {
    // A missing error becomes a default one, code 0 with an empty message, so the handler always
    // has an object to refer to.
    if (h) h(e ? *e : AdError{});
  };
}

std::function<void(const AdError*, const Reward*)> withReward(RewardHandler h) {
  return [h = std::move(h)](const AdError*, const Reward* r) {
    // A missing reward likewise arrives as an empty type and an amount of 0.
    if (h) h(r ? *r : Reward{});
  };
}

}  // namespace

const char* formatName(Format format) {
  switch (format) {
    case Format::Banner:
      return "banner";
    case Format::Medium:
      return "medium";
    case Format::Interstitial:
      return "interstitial";
    case Format::Rewarded:
      return "rewarded";
    case Format::RewardedInterstitial:
      return "rewarded_interstitial";
  }
  return "banner";
}

const char* positionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return "top";
    case AdPosition::Bottom:
      return "bottom";
    case AdPosition::BottomLeft:
      return "bottom_left";
    case AdPosition::BottomRight:
      return "bottom_right";
  }
  return "top";
}

AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  // Setting the same key again replaces its value: "npa" = "0" followed by "npa" = "1" leaves "1".
  extras_[std::move(key)] = std::move(value);
  return *this;
}

void initialize(InitCallback done) {
  // Without a core, done is dropped without being called, so nothing should wait on it.
  if (auto core = detail::currentCore()) return core->initialize(std::move(done));
  noSdk();
}

void runOnMainThread(std::function<void()> action) {
  if (!action) return;
  // The action is not moved here, because it is still needed for the engine's queue when post
  // returns false.
  if (auto core = detail::currentCore())
    if (core->post(action)) return;
  // No SDK: the engine's queue still takes it (main thread only).
  if (Engine::exists() && Engine::current().mainQueue()) {
    Engine::current().mainQueue()->post([action = std::move(action)] {
      // The engine is looked up again when the queued action runs, not captured at the time of
      // posting.
      Engine::current().guarded(nullptr, "ads main-thread action", action);
    });
    return;
  }
  logError("ads: no main-thread queue: an action for the next frame was dropped");
}

// --- every ad -------------------------------------------------------------------

AdBase::AdBase(Format format, std::string unitId)
    : core_(detail::currentCore()),
      format_(format),
      unit_(std::move(unitId)),
      serial_(core_ ? core_->nextSerial() : 0) {}

AdBase::~AdBase() = default;

// Kept apart from the constructor because no shared_ptr owns the ad until make_shared has
// finished. An ad without a core is left unannounced.
void AdBase::announce(const std::shared_ptr<AdBase>& ad) {
  if (ad->core_) ad->core_->announce(ad);
}

void AdBase::loadWith(const AdRequest& request) {
  // The core is fixed at construction: an ad made before the SDK was running stays without one,
  // even if an SDK starts later.
  if (!core_) return noSdk();
  // shared_from_this gives the core an owning handle, which requires the ad to be held by a
  // shared_ptr already; the factories see to that.
  core_->load(shared_from_this(), request);
}

void AdBase::showFullScreen(RewardHandler onReward) {
  if (!core_) return noSdk();
  // onReward is null for interstitials and plain rewarded ads; the latter get their reward through
  // the Reward event's subscribers.
  core_->show(shared_from_this(), std::move(onReward));
}

void AdBase::setVisible(bool visible) {
  if (!core_) return noSdk();
  core_->setVisible(*this, visible);
}

void AdBase::destroyAd() {
  // Unlike the other operations this stays silent without a core, since there is nothing to
  // destroy there.
  if (core_) core_->destroy(*this);
}

void AdBase::subscribe(detail::Event event, std::function<void(const AdError*, const Reward*)> fn) {
  std::lock_guard lock(handlersMutex_);
  // Handlers add up and run in the order they were subscribed. The event's value is the array
  // index, so kEventCount must grow with the enum.
  handlers_[static_cast<int>(event)].push_back(std::move(fn));
}

void AdBase::raise(detail::Event event, const AdError* error, const Reward* reward) {
  // A copy, so a handler may subscribe more without a deadlock.
  std::vector<std::function<void(const AdError*, const Reward*)>> handlers;
  {
    std::lock_guard lock(handlersMutex_);
    // A handler added while this event is being raised is not in the copy, so it first runs at the
    // next raise.
    handlers = handlers_[static_cast<int>(event)];
  }
  if (handlers.empty()) return;
  // Names the step after the ad and event, for example "ads rewarded failed to show handler".
  const std::string step =
      std::string("ads ") + formatName(format_) + " " + eventName(event) + " handler";
  // The lock is already released here. Each handler gets its own guarded call, and the pointers
  // are lent only for that call.
  for (const auto& h : handlers) core_->guarded(step, [&] { h(error, reward); });
}

// --- banners --------------------------------------------------------------------

BannerView::BannerView(Key, Format format, std::string unitId, AdSize size, AdPosition position)
    : AdBase(format, std::move(unitId)) {
  // These are members of the base, so they cannot go in the initialiser list; they are in place
  // before create announces the ad.
  size_ = size;
  position_ = position;
}

std::shared_ptr<BannerView> BannerView::create(std::string unitId, AdSize size,
                                               AdPosition position) {
  // Equality covers all three fields, so a 300 x 250 size with fullWidth set still counts as a
  // Banner.
  const Format format = size == AdSize::mediumRectangle() ? Format::Medium : Format::Banner;
  // Key is private to the class, so outside code can't name it and goes through create, while
  // make_shared can still call the public constructor.
  auto ad = std::make_shared<BannerView>(Key{}, format, std::move(unitId), size, position);
  announce(ad);
  return ad;
}

void BannerView::onLoaded(Handler h) {
  subscribe(detail::Event::Loaded, plain(std::move(h)));
}
void BannerView::onFailedToLoad(ErrorHandler h) {
  subscribe(detail::Event::FailedToLoad, withError(std::move(h)));
}
void BannerView::onOpening(Handler h) {
  subscribe(detail::Event::Opening, plain(std::move(h)));
}
void BannerView::onClosed(Handler h) {
  subscribe(detail::Event::Closed, plain(std::move(h)));
}

// --- interstitials ----------------------------------------------------------------

InterstitialAd::InterstitialAd(Key, std::string unitId)
    : AdBase(Format::Interstitial, std::move(unitId)) {}

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string unitId) {
  auto ad = std::make_shared<InterstitialAd>(Key{}, std::move(unitId));
  announce(ad);
  return ad;
}

void InterstitialAd::onLoaded(Handler h) {
  subscribe(detail::Event::Loaded, plain(std::move(h)));
}
void InterstitialAd::onFailedToLoad(ErrorHandler h) {
  subscribe(detail::Event::FailedToLoad, withError(std::move(h)));
}
void InterstitialAd::onOpening(Handler h) {
  subscribe(detail::Event::Opening, plain(std::move(h)));
}
void InterstitialAd::onClosed(Handler h) {
  subscribe(detail::Event::Closed, plain(std::move(h)));
}
void InterstitialAd::onFailedToShow(ErrorHandler h) {
  subscribe(detail::Event::FailedToShow, withError(std::move(h)));
}

// --- rewarded ads -------------------------------------------------------------------

RewardedAd::RewardedAd(Key, std::string unitId) : AdBase(Format::Rewarded, std::move(unitId)) {}

std::shared_ptr<RewardedAd> RewardedAd::create(std::string unitId) {
  auto ad = std::make_shared<RewardedAd>(Key{}, std::move(unitId));
  announce(ad);
  return ad;
}

void RewardedAd::onLoaded(Handler h) {
  subscribe(detail::Event::Loaded, plain(std::move(h)));
}
void RewardedAd::onFailedToLoad(ErrorHandler h) {
  subscribe(detail::Event::FailedToLoad, withError(std::move(h)));
}
void RewardedAd::onFailedToShow(ErrorHandler h) {
  subscribe(detail::Event::FailedToShow, withError(std::move(h)));
}
void RewardedAd::onOpening(Handler h) {
  subscribe(detail::Event::Opening, plain(std::move(h)));
}
// The reward reaches this handler as an event, separate from Closed.
void RewardedAd::onUserEarnedReward(RewardHandler h) {
  subscribe(detail::Event::Reward, withReward(std::move(h)));
}
void RewardedAd::onClosed(Handler h) {
  subscribe(detail::Event::Closed, plain(std::move(h)));
}

// --- rewarded interstitials -----------------------------------------------------------

RewardedInterstitialAd::RewardedInterstitialAd(Key, std::string unitId)
    : AdBase(Format::RewardedInterstitial, std::move(unitId)) {}

void RewardedInterstitialAd::load(std::string unitId, const AdRequest& request, LoadCallback done) {
  auto ad = std::make_shared<RewardedInterstitialAd>(Key{}, std::move(unitId));
  announce(ad);
  // The SDK keeps the ad alive until the answer; a weak capture keeps the ad
  // from owning itself through its own handler.
  std::weak_ptr<RewardedInterstitialAd> weak = ad;
  // Both handlers are subscribed before the load begins, so an answer from the SDK's thread can't
  // arrive ahead of them. Each holds its own copy of done.
  ad->subscribe(detail::Event::Loaded, [weak, done](const AdError*, const Reward*) {
    // If the ad is already gone, lock gives null and done is not called.
    if (auto held = weak.lock())
      if (done) done(std::move(held), std::nullopt);
  });
  ad->subscribe(detail::Event::FailedToLoad, [done](const AdError* e, const Reward*) {
    if (done) done(nullptr, e ? *e : AdError{});
  });
  // Without a core this only reports the lack of an SDK, and done gets neither an ad nor an error.
  ad->loadWith(request);
}

// Presented, dismissed and failed to present are this format's words for the shared Opening,
// Closed and FailedToShow events.
void RewardedInterstitialAd::onPresented(Handler h) {
  subscribe(detail::Event::Opening, plain(std::move(h)));
}
void RewardedInterstitialAd::onDismissed(Handler h) {
  subscribe(detail::Event::Closed, plain(std::move(h)));
}
void RewardedInterstitialAd::onFailedToPresent(ErrorHandler h) {
  subscribe(detail::Event::FailedToShow, withError(std::move(h)));
}

}  // namespace ud::ads
