// Keyboard keys and gamepad inputs that drive a widget the way a finger
// would. Plain data: the desktop front end reads the live ones and plays a
// virtual finger on the widget each sits on; the phone ignores it.
//
//   keys       key names ("w", "space", "up", "escape", ...)
//   gamepad    game controller names: buttons ("a", "start", "dpleft") or an
//              axis past half way ("lefty-", "righttrigger+")
//   action     click: a tap as the key goes down; hold: pressed while held;
//              increase / decrease: drags the object's slider while held
//   rate       increase / decrease: share of the slider's range per second
//   releaseTo  increase / decrease: the value the slider is let go at (none:
//              where it was dragged to)
//
// A slider driven both ways carries two of these, one per direction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

namespace ud {

enum class KeyAction { Click, Hold, Increase, Decrease };

template <>
struct EnumNames<KeyAction> {
  static constexpr std::pair<const char*, int> names[] = {
      {"click", 0}, {"hold", 1}, {"increase", 2}, {"decrease", 3}};
};

class KeyControl : public Component {
  UD_COMPONENT(KeyControl)
  std::vector<std::string> keys;
  std::vector<std::string> gamepad;
  KeyAction action = KeyAction::Click;
  float rate = 1.0f;
  std::optional<float> releaseTo;

  static void describe(ClassBuilder<KeyControl>& c);
};

}  // namespace ud
