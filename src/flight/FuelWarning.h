// The fuel gauge's warning: below a quarter of the tank the bar turns red and
// blinks, and a warning sound plays once; it plays once more below a tenth.
// A refill above a quarter ends the warning, and the next low tank warns again.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {
class AudioSource;
class Image;
}  // namespace ud

class FuelWarning : public ud::Component {
  UD_COMPONENT(FuelWarning)

  ud::Ref<ud::Image> bar;  // the gauge's fill
  ud::Vec4 normalColor{1.0f, 0.6f, 0.1f, 1.0f};
  ud::Vec4 lowColor{0.95f, 0.15f, 0.1f, 1.0f};
  float lowLevel = 0.25f;       // of a full tank: red and blinking below it
  float criticalLevel = 0.10f;  // the warning sounds again below it
  float blinkPeriod = 0.5f;     // seconds of one on-and-off
  ud::ClipName warningClip;
  ud::Ref<ud::AudioSource> speaker;

  // Runtime: how far the warning went since the tank was last above lowLevel
  // (0 none, 1 low, 2 critical).
  std::int32_t warned = 0;

  void onFrame() override;

  static void describe(ud::ClassBuilder<FuelWarning>& c);
};
