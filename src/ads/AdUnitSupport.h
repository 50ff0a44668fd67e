// What every ad unit shares: the request it sends (with the player's
// non-personalised choice) and the way a handler on the ads SDK's thread
// hands work to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/store/Store.h"

namespace adunits {

// Starts a unit's timed sequence on the ad manager's object (the units are
// plain objects: the manager, which lives for the whole run, runs their
// waits in game time). Main thread. Defined with the ad manager.
void startUnitSequence(ud::Sequence sequence);

// The SDK's default request, plus "npa" = "1" (non-personalised ads) when
// "GDPR" reads exactly 1. Main thread (it reads the store).
inline ud::ads::AdRequest createAdRequest() {
  ud::ads::AdRequest::Builder builder;
  if (ud::engine().store().getInt("GDPR", 0) == 1) builder.addExtra("npa", "1");
  return builder.build();
}

// Runs `step(unit)` on the main thread at the start of the next frame, if
// the unit still exists then. Handlers on the SDK's thread use it for
// anything beyond their own atomics and the log: a new request (it replaces
// the unit's SDK ad, which the main thread reads), a retry sequence, a
// reward callback.
template <class Unit, class Step>
void onMainThread(std::weak_ptr<Unit> unit, Step step) {
  ud::ads::runOnMainThread([unit = std::move(unit), step = std::move(step)] {
    if (std::shared_ptr<Unit> u = unit.lock()) step(*u);
  });
}

// The retry rule of a failed load (or a failed show), on the SDK's thread:
// while the counter is at most the limit, start the unit's retry sequence
// and raise the counter. The counter is the unit's own atomic; the sequence
// start is handed to the main thread (it runs there at the next frame).
// The caller writes its failure line after this, in every case.
template <class Unit>
void retryRule(Unit& unit, std::atomic<std::int32_t>& counter, std::int32_t limit,
               ud::Sequence (Unit::*retry)()) {
  if (counter.load() > limit) return;
  onMainThread(unit.weak_from_this(), [retry](Unit& u) { startUnitSequence((u.*retry)()); });
  ++counter;
}

}  // namespace adunits
