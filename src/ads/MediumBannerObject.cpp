/*
 * Drives one medium-rectangle view. A request replaces the view, binds its events and leaves it
 * loading but hidden; later show and hide calls change its visibility. The shown flag follows
 * those calls and gates hiding, the loaded flag follows the SDK's events, and a close clears both.
 */
#include "ads/MediumBannerObject.h"

#include "ads/AdUnitSupport.h"
#include "platform/log/Log.h"

ud::ads::AdRequest MediumBannerObject::CreateAdRequest() const {
  return adunits::createAdRequest();
}

void MediumBannerObject::RequestMediumBanner(MediumBannerAdPosition mediumBannerAdPosition) {
  if (mediumBannerView) mediumBannerView->destroy();
  mediumBannerView =
      ud::ads::BannerView::create(advertisementID, ud::ads::AdSize::mediumRectangle(),
                                  mediumBannerAdPosition == MediumBannerAdPosition::BOTTOM_LEFT
                                      ? ud::ads::AdPosition::BottomLeft
                                      : ud::ads::AdPosition::BottomRight);
  std::weak_ptr<MediumBannerObject> unit = weak_from_this();
  mediumBannerView->onLoaded([unit] {
    if (auto u = unit.lock()) u->HandleAdLoaded();
  });
  mediumBannerView->onFailedToLoad([unit](const ud::ads::AdError& e) {
    if (auto u = unit.lock()) u->HandleAdFailedToLoad(e);
  });
  mediumBannerView->onOpening([unit] {
    if (auto u = unit.lock()) u->HandleAdOpened();
  });
  mediumBannerView->onClosed([unit] {
    if (auto u = unit.lock()) u->HandleAdClosed();
  });
  // Loading starts only after the events are bound, so an early result finds its handler.
  mediumBannerView->load(CreateAdRequest());
  // Set first because HideMediumBanner returns at once on false; with true it tells the view to
  // hide and leaves the flag false.
  isBannerShown = true;
  HideMediumBanner();
}

void MediumBannerObject::ShowMediumBanner(MediumBannerAdPosition) {
  isBannerShown = true;
  if (mediumBannerView) mediumBannerView->show();
}

void MediumBannerObject::HideMediumBanner() {
  if (!isBannerShown) return;
  if (mediumBannerView) mediumBannerView->hide();
  isBannerShown = false;
}

void MediumBannerObject::HandleAdLoaded() {
  isBannerLoaded = true;
  ud::log("HandleAdLoaded event received");
}

// Neither flag changes and no retry starts, unlike an interstitial's failed load.
void MediumBannerObject::HandleAdFailedToLoad(const ud::ads::AdError& args) {
  ud::log("HandleFailedToReceiveAd event received with message: " + args.text());
}

void MediumBannerObject::HandleAdOpened() {
  ud::log("HandleAdOpened event received");
}

void MediumBannerObject::HandleAdClosed() {
  isBannerLoaded = false;
  isBannerShown = false;
  ud::log("HandleAdClosed event received");
}
