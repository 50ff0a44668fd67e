#include "ads/BannerObject.h"

// No ads SDK yet: a request loads nothing.
void BannerObject::RequestBanner(BannerAdPosition) {}

void BannerObject::Show(BannerAdPosition) {
  isBannerShown = true;
}

void BannerObject::Hide() {
  isBannerShown = false;
}
