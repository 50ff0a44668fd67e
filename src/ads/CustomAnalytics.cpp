/*
 * Normalises an event name and passes it to the analytics back end when the stored readiness flag
 * allows, and reads the consent value through a cache over the same store.
 */
#include "ads/CustomAnalytics.h"

#include <algorithm>
#include <exception>

#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/store/Store.h"

void CustomAnalytics::EventMessage(std::string eventName) {
  std::replace(eventName.begin(), eventName.end(), ' ', '_');
  try {
    // 0: the back end's dependencies were resolved at start. Absent reads 0.
    if (ud::engine().store().getInt("FireBaseDB") != 0) return;
    ud::analyticsBackend().logEvent(eventName);
    ud::log("Analytics: " + eventName);
  } catch (const std::exception& e) {
    ud::log(std::string("Analytics: Error in Analytics: ") + e.what());
  } catch (...) {
    ud::log("Analytics: Error in Analytics: unknown error");
  }
}

std::int32_t CustomAnalytics::GetConsentValue() {
  // Only a cached 2 or more skips the store; a cached -1, 0 or 1 is read again on each call.
  if (ConsentValue > 1) return ConsentValue;
  ConsentValue = ud::engine().store().getInt("ConsentValue", 0);
  return ConsentValue;
}
