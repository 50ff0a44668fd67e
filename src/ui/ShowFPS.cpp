#include "ui/ShowFPS.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Text.h"
#include "platform/widgets/Text.h"

namespace {

// Weight of the newest frame in the moving average.
constexpr float kSmoothing = 0.1f;

}  // namespace

std::string ShowFPS::readout(float frameTime) {
  return "FPS: " + ud::format0_0(frameTime * 1000.0f) + " ms (" + ud::format0dot(1.0f / frameTime) +
         " fps)";
}

void ShowFPS::onFrame() {
  if (showFPS) {
    const auto real = static_cast<float>(ud::time().unscaledDelta);
    deltaTime += (real - deltaTime) * kSmoothing;
    txtFPS->text = readout(deltaTime);
  }
  // Every frame the count matches flips it: holding the fingers down blinks.
  if (ud::engine().input().touchCount == tapCount) {
    showFPS = !showFPS;
    txtFPS->setEnabled(showFPS);
  }
}

void ShowFPS::describe(ud::ClassBuilder<ShowFPS>& c) {
  c.field("showFPS", &ShowFPS::showFPS)
      .field("tapCount", &ShowFPS::tapCount)
      .field("deltaTime", &ShowFPS::deltaTime)
      .field("txtFPS", &ShowFPS::txtFPS);
}

UD_REGISTER_COMPONENT(ShowFPS)
