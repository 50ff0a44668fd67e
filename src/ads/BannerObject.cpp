#include "ads/BannerObject.h"

#include "ads/AdUnitSupport.h"
#include "platform/log/Log.h"

ud::ads::AdRequest BannerObject::CreateAdRequest() const {
  return adunits::createAdRequest();
}

void BannerObject::RequestBanner(BannerAdPosition bannerAdPosition) {
  if (bannerView) bannerView->destroy();
  bannerView = ud::ads::BannerView::create(advertisementID, ud::ads::AdSize::smartBanner(),
                                           bannerAdPosition == BannerAdPosition::TOP
                                               ? ud::ads::AdPosition::Top
                                               : ud::ads::AdPosition::Bottom);
  // The handlers hold the unit weakly: the SDK keeps a view alive while it
  // owes events, and must not keep its unit alive with it.
  std::weak_ptr<BannerObject> unit = weak_from_this();
  bannerView->onLoaded([unit] {
    if (auto u = unit.lock()) u->HandleAdLoaded();
  });
  bannerView->onFailedToLoad([unit](const ud::ads::AdError& e) {
    if (auto u = unit.lock()) u->HandleAdFailedToLoad(e);
  });
  bannerView->onOpening([unit] {
    if (auto u = unit.lock()) u->HandleAdOpened();
  });
  bannerView->onClosed([unit] {
    if (auto u = unit.lock()) u->HandleAdClosed();
  });
  bannerView->load(CreateAdRequest());
  // Hidden at once: the view is told to hide and the flag ends false.
  isBannerShown = true;
  Hide();
}

void BannerObject::Show(BannerAdPosition) {
  isBannerShown = true;
  if (bannerView) bannerView->show();
}

void BannerObject::Hide() {
  if (!isBannerShown) return;
  if (bannerView) bannerView->hide();
  isBannerShown = false;
}

void BannerObject::HandleAdLoaded() {
  isBannerLoaded = true;
  ud::log("HandleAdLoaded event received");
}

void BannerObject::HandleAdFailedToLoad(const ud::ads::AdError& args) {
  // Not retried: the unit counts as loaded only once the view reports a load.
  ud::log("HandleFailedToReceiveAd event received with message: " + args.text());
}

void BannerObject::HandleAdOpened() {
  ud::log("HandleAdOpened event received");
}

void BannerObject::HandleAdClosed() {
  isBannerLoaded = false;
  isBannerShown = false;
  ud::log("HandleAdClosed event received");
}
