// The one gate through which the game reports what the player does. Every
// event is a bare name; spaces become "_", and nothing is sent (or logged)
// unless the analytics back end was marked ready at start ("FireBaseDB" 0).
#pragma once

#include <cstdint>
#include <string>

class CustomAnalytics {
 public:
  // Cache of the stored consent value; values up to 1 are never trusted.
  inline static std::int32_t ConsentValue = -1;

  // Sends one event or nothing; never passes an error back.
  static void EventMessage(std::string eventName);
  static std::int32_t GetConsentValue();
};
