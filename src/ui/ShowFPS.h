// A development aid for any scene: the smoothed frame time and frame rate
// in a text widget, toggled by touching the screen with tapCount fingers.
// The smoothing measures real (unscaled) time and advances only while the
// readout is shown.
#pragma once

#include <cstdint>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Text;
}

class ShowFPS : public ud::Component {
  UD_COMPONENT(ShowFPS)

  bool showFPS = false;
  std::int32_t tapCount = 0;
  float deltaTime = 0.0f;  // the smoothed frame time, in seconds; kept by the overlay
  ud::Ref<ud::Text> txtFPS;

  void onFrame() override;

  // "FPS: {0:0.0} ms ({1:0.} fps)" for a frame time in seconds.
  static std::string readout(float frameTime);

  static void describe(ud::ClassBuilder<ShowFPS>& c);
};
