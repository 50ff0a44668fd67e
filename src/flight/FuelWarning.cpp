/*
 * Turns the shared fuel level into the gauge's colour each frame and keeps in `warned` how far the
 * sounds have gone; while there is no FuelController the gauge is left as it is.
 */
#include "flight/FuelWarning.h"

#include <cmath>

#include "flight/FuelController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Image.h"

void FuelWarning::describe(ud::ClassBuilder<FuelWarning>& c) {
  c.field("bar", &FuelWarning::bar)
      .field("normalColor", &FuelWarning::normalColor)
      .field("lowColor", &FuelWarning::lowColor)
      .field("lowLevel", &FuelWarning::lowLevel)
      .field("criticalLevel", &FuelWarning::criticalLevel)
      .field("blinkPeriod", &FuelWarning::blinkPeriod)
      .field("warningClip", &FuelWarning::warningClip)
      .field("speaker", &FuelWarning::speaker)
      .field("warned", &FuelWarning::warned);
  // The conditions are negated so that a NaN fails too, since comparisons with NaN are false.
  c.check([](const FuelWarning& w) -> ud::Status {
    if (!(w.criticalLevel >= 0.0f && w.criticalLevel <= w.lowLevel && w.lowLevel <= 1.0f))
      return ud::fail("levels must satisfy 0 <= criticalLevel <= lowLevel <= 1");
    if (!(w.blinkPeriod > 0.0f)) return ud::fail("blinkPeriod must be above 0");
    return {};
  });
}

void FuelWarning::onFrame() {
  const FuelController* fuel = FuelController::Instance.get();
  if (!fuel) return;
  ud::Image& gauge = *bar;
  const float level = fuel->TotalFuel / 100.0f;
  const bool low = level < lowLevel;
  if (!low) {
    warned = 0;
    gauge.color = normalColor;
    return;
  }
  // A level falling from 0.3 to 0.05 between two frames goes straight to 2 and sounds once. Rising
  // from 0.05 to 0.2 gives 1, which is not above `warned`, so it stays silent.
  const std::int32_t due = level < criticalLevel ? 2 : 1;
  if (due > warned) {
    warned = due;
    speaker->playOneShot(warningClip);
  }
  // On for the first half of each period, dimmed for the second.
  const double phase = std::fmod(ud::engine().time().gameTime, static_cast<double>(blinkPeriod));
  // With a period of 0.5, a phase of 0.3 shows a quarter of the alpha.
  gauge.color = lowColor;
  gauge.color.w = phase < blinkPeriod * 0.5 ? lowColor.w : lowColor.w * 0.25f;
}

UD_REGISTER_COMPONENT(FuelWarning)
