#include "ads/InterstitialObject.h"

// No ads SDK yet: a request loads nothing.
void InterstitialObject::RequestInterstitial() {}

void InterstitialObject::Show() {
  loaded = false;
}
