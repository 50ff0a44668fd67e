#include "ads/MediumBannerObject.h"

// No ads SDK yet: a request loads nothing.
void MediumBannerObject::RequestMediumBanner(MediumBannerAdPosition) {}

void MediumBannerObject::ShowMediumBanner(MediumBannerAdPosition) {
  isBannerShown = true;
}

void MediumBannerObject::HideMediumBanner() {
  isBannerShown = false;
}
