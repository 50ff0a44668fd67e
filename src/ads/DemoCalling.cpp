/*
 * Forwards button presses to the ad manager's static operations and keeps no ad state of its own;
 * only the reward path comes back, through a callback into this component.
 */
#include "ads/DemoCalling.h"

#include "ads/AdManager.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"

void DemoCalling::ShowBanner() {
  AdManager::ShowBanner(BannerAdPosition::TOP);
}

void DemoCalling::HideBanner() {
  AdManager::HideBanner();
}

void DemoCalling::ShowInterstitial() {
  AdManager::ShowInterstitial();
}

void DemoCalling::ShowRewardBasedVideo() {
  // The reward comes frames later: reach this component by handle then.
  const ud::Ref<DemoCalling> self(this);
  AdManager::ShowRewardBasedVideo([self] {
    // Null once the component is gone: the reward is then dropped without a log line.
    if (DemoCalling* demo = self.get())
      ud::engine().guarded(demo, "CompletedMethod", [demo] { demo->CompletedMethod(); });
  });
}

void DemoCalling::CompletedMethod() {
  ud::log("Rewarded Complete.");
}

// Each string is separate from its method, so renaming a method does not change the registered
// name.
void DemoCalling::describe(ud::ClassBuilder<DemoCalling>& c) {
  c.op("ShowBanner", &DemoCalling::ShowBanner);
  c.op("HideBanner", &DemoCalling::HideBanner);
  c.op("ShowInterstitial", &DemoCalling::ShowInterstitial);
  c.op("ShowRewardBasedVideo", &DemoCalling::ShowRewardBasedVideo);
  c.op("CompletedMethod", &DemoCalling::CompletedMethod);
}

UD_REGISTER_COMPONENT(DemoCalling)
