// The loading panel: a reusable overlay in every menu scene and in the
// gameplay scene. Showing its object starts it: it shows a message with
// cycling dots, optionally shows banners and requests a delayed interstitial,
// waits loadingTime, then loads sceneToLoad or hides itself again.
//
// A caller that needs another target or message writes sceneToLoad and
// loadingText first, then shows the panel. loadingText is read when the panel
// is shown, sceneToLoad at the end of the wait.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

namespace ud {
class Text;
}

class SplashLoading : public ud::Component {
  UD_COMPONENT(SplashLoading)

  float loadingTime = 0.0f;
  float dotDisplayTime = 0.0f;
  float showInterstitialAfter = 0.0f;
  bool loadNextScene = false;
  bool showMediumBannerWhileLoading = false;
  bool showSmartBannerWhileLoading = false;
  bool hideSmartBannerAfterLoading = false;
  bool hideMediumBannerAfterLoading = false;
  bool showInterstitial = false;
  std::string loadingText;
  std::string sceneToLoad;
  ud::Ref<ud::Text> txtLoading;
  std::vector<ud::Ref<ud::Text>> loadingDots;

  // Starts a new dot cycle; the cycle calls it to start over.
  void ShowLoadingDots();
  // Target of the panel's delayed interstitial call.
  void ShowInterstitial();

  void onEnable() override;
  static void describe(ud::ClassBuilder<SplashLoading>& c);

 private:
  ud::Sequence waitThenLoad();
  ud::Sequence dotCycle();
};
