// A development aid for any scene: number keys set the game's time scale
// (stop, very slow, slow, normal) for inspecting play. The first of the four
// keys, in field order, that went down this frame wins. The scale stays
// until something else sets it.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

// Keys in scene files: a key name as the engine's input names them ("7",
// "a", "space", "f1"...), or a keyboard key code (55 is "7", 97 is "a").
template <>
struct ud::Codec<ud::KeyCode> {
  static ud::Status read(ud::KeyCode& v, const ud::Json& j, ud::FieldContext& ctx);
  static ud::Json write(const ud::KeyCode& v);
};

class KeyPressPaused : public ud::Component {
  UD_COMPONENT(KeyPressPaused)

  ud::KeyCode motionSlow0{"7"};   // time scale 0
  ud::KeyCode motionSlow1{"8"};   // time scale 0.05
  ud::KeyCode motionMedium{"9"};  // time scale 0.3
  ud::KeyCode motionFast{"0"};    // time scale 1

  void onFrame() override;

  static void describe(ud::ClassBuilder<KeyPressPaused>& c);
};
