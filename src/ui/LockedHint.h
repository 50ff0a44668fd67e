// A short message on how to open something locked (a level, a mode), shown
// for a couple of seconds when the player taps it. One per screen; the
// locked buttons call Show through their onLockedPress.
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Text;
}

class LockedHint : public ud::Component {
  UD_COMPONENT(LockedHint)

  ud::Ref<ud::Text> text;  // on a child shown while the message is up
  float seconds = 2.0f;

  void Show(std::string message);
  void Hide();

  static void describe(ud::ClassBuilder<LockedHint>& c);
};
