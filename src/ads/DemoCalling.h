// The ad test scene's four buttons: banner on and off, an interstitial, and a
// rewarded video whose reward writes "Rewarded Complete.".
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class DemoCalling : public ud::Component {
  UD_COMPONENT(DemoCalling)

  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  void ShowRewardBasedVideo();
  // The reward callback of ShowRewardBasedVideo.
  void CompletedMethod();

  static void describe(ud::ClassBuilder<DemoCalling>& c);
};
