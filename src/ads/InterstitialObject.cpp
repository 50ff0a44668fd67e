/*
 * Keeps one interstitial cycling through request, load, show and close. RequestInterstitial builds
 * a fresh SDK ad whose events lead back to the unit. A close asks for the next ad, while a failed
 * load goes through the shared retry rule, which repeats the same request after a wait.
 */
#include "ads/InterstitialObject.h"

#include <chrono>

#include "ads/AdUnitSupport.h"
#include "platform/log/Log.h"
#include "platform/threads/Threads.h"

namespace {

ud::AsyncTask requestAfterDelay(ud::Workers& workers, std::weak_ptr<InterstitialObject> unit) {
  co_await workers.delay(std::chrono::milliseconds(10000));
  adunits::onMainThread(std::move(unit), [](InterstitialObject& u) { u.RequestInterstitial(); });
}

}  // namespace

// Defined here, where ud::Workers is complete: the header only declares it, and destroying the
// unique_ptr needs the full type.
InterstitialObject::InterstitialObject() = default;
InterstitialObject::~InterstitialObject() = default;

ud::ads::AdRequest InterstitialObject::CreateAdRequest() const {
  return adunits::createAdRequest();
}

void InterstitialObject::RequestInterstitial() {
  if (interstitial) interstitial->destroy();
  interstitial = ud::ads::InterstitialAd::create(advertisementID);
  // Weak, so that the ad's handlers do not keep alive the unit that owns the ad.
  std::weak_ptr<InterstitialObject> unit = weak_from_this();
  interstitial->onLoaded([unit] {
    if (auto u = unit.lock()) u->HandleOnAdLoaded();
  });
  interstitial->onFailedToLoad([unit](const ud::ads::AdError& e) {
    if (auto u = unit.lock()) u->HandleOnAdFailedToLoad(e);
  });
  interstitial->onOpening([unit] {
    if (auto u = unit.lock()) u->HandleOnAdOpened();
  });
  interstitial->onClosed([unit] {
    if (auto u = unit.lock()) u->HandleOnAdClosed();
  });
  interstitial->load(CreateAdRequest());
}

bool InterstitialObject::IsLoaded() const {
  return interstitial && interstitial->isLoaded();
}

void InterstitialObject::Show() {
  if (IsLoaded()) interstitial->show();
}

void InterstitialObject::HandleOnAdLoaded() {
  interstitialAdCounter = 0;
  ud::log("HandleAdLoaded event received");
}

void InterstitialObject::HandleOnAdFailedToLoad(const ud::ads::AdError& args) {
  // With the limit at 5, counter values 0 to 5 each start a retry and raise it; at 6 no more start
  // until a load resets it to 0.
  adunits::retryRule(*this, interstitialAdCounter, interstitialAdMaxCount,
                     &InterstitialObject::sendInterstitalRequest);
  ud::log("HandleFailedToReceiveAd event received with message: " + args.text());
}

void InterstitialObject::HandleOnAdOpened() {
  ud::log("HandleAdOpened event received");
}

void InterstitialObject::HandleOnAdClosed() {
  // The new request replaces `interstitial`: main thread. Its line follows
  // the request, so it goes along.
  adunits::onMainThread(weak_from_this(), [](InterstitialObject& u) {
    u.RequestInterstitial();
    ud::log("HandleAdClosed event received");
  });
}

ud::Sequence InterstitialObject::sendInterstitalRequest() {
  // Keeps the unit alive across the wait, so the request after it has a valid object.
  const std::shared_ptr<InterstitialObject> self = shared_from_this();
  co_await ud::wait(10.0);
  self->RequestInterstitial();
}

void InterstitialObject::button1_Click() {
  // Made once and reused; each click still starts its own delay, so two clicks give two requests.
  if (!clickDelay_) clickDelay_ = std::make_unique<ud::Workers>(1);
  requestAfterDelay(*clickDelay_, weak_from_this());
}
