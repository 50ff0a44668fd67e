#include "ui/SplashLoading.h"

#include "ads/AdManager.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Text.h"

// Showing the panel's object starts it. onEnable runs only when the object
// goes from hidden to shown, so showing a panel that is already up changes
// nothing.
void SplashLoading::onEnable() {
  txtLoading->text = loadingText;
  for (const ud::Ref<ud::Text>& dot : loadingDots) dot->gameObject().setActive(false);
  startSequence(waitThenLoad());
  ShowLoadingDots();
  if (showMediumBannerWhileLoading) AdManager::ShowMediumBanner();
  if (showSmartBannerWhileLoading) AdManager::ShowSmartBanner();
  if (showInterstitial) invoke("ShowInterstitial", showInterstitialAfter);
}

ud::Sequence SplashLoading::waitThenLoad() {
  co_await ud::wait(loadingTime);
  if (hideMediumBannerAfterLoading) AdManager::HideMediumBanner();
  if (hideSmartBannerAfterLoading) AdManager::HideBanner();
  if (loadNextScene) {
    ud::engine().loadScene(sceneToLoad);
  } else {
    // Ends the dot cycle; this sequence finishes this step and ends too.
    stopAllSequences();
    gameObject().setActive(false);
  }
}

// A panel without dot texts runs no dot cycle (it would start over forever
// within one frame); the rest of the panel works as usual.
void SplashLoading::ShowLoadingDots() {
  if (loadingDots.empty()) return;
  startSequence(dotCycle());
}

ud::Sequence SplashLoading::dotCycle() {
  for (std::size_t index = 0;; ++index) {
    if (index == loadingDots.size()) {
      ShowLoadingDots();
      co_return;
    }
    // Held by handle: the list may change while this waits.
    ud::Ref<ud::Text> dot = loadingDots[index];
    dot->gameObject().setActive(true);
    co_await ud::wait(dotDisplayTime);
    dot->gameObject().setActive(false);
  }
}

void SplashLoading::ShowInterstitial() {
  AdManager::ShowInterstitial();
}

void SplashLoading::describe(ud::ClassBuilder<SplashLoading>& c) {
  c.field("loadingTime", &SplashLoading::loadingTime)
      .field("dotDisplayTime", &SplashLoading::dotDisplayTime)
      .field("showInterstitialAfter", &SplashLoading::showInterstitialAfter)
      .field("loadNextScene", &SplashLoading::loadNextScene)
      .field("showMediumBannerWhileLoading", &SplashLoading::showMediumBannerWhileLoading)
      .field("showSmartBannerWhileLoading", &SplashLoading::showSmartBannerWhileLoading)
      .field("hideSmartBannerAfterLoading", &SplashLoading::hideSmartBannerAfterLoading)
      .field("hideMediumBannerAfterLoading", &SplashLoading::hideMediumBannerAfterLoading)
      .field("showInterstitial", &SplashLoading::showInterstitial)
      .field("loadingText", &SplashLoading::loadingText)
      .field("sceneToLoad", &SplashLoading::sceneToLoad)
      .field("txtLoading", &SplashLoading::txtLoading)
      .field("loadingDots", &SplashLoading::loadingDots);
  c.op("ShowLoadingDots", &SplashLoading::ShowLoadingDots)
      .op("ShowInterstitial", &SplashLoading::ShowInterstitial);
}

UD_REGISTER_COMPONENT(SplashLoading)
