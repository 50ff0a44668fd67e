/*
 * Compares the screen's height with its width on enable and again every frame, switching the hint
 * only when its state differs.
 */
#include "ui/TurnDeviceHint.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

void TurnDeviceHint::describe(ud::ClassBuilder<TurnDeviceHint>& c) {
  c.field("hint", &TurnDeviceHint::hint);
}

void TurnDeviceHint::onEnable() {
  follow();
}

void TurnDeviceHint::onFrame() {
  follow();
}

void TurnDeviceHint::follow() {
  const ud::AppState& app = ud::engine().app();
  // A square screen, say 1080 by 1080, hides the hint.
  const bool portrait = app.screenHeight > app.screenWidth;
  ud::GameObject& panel = *hint;
  if (panel.activeSelf() != portrait) panel.setActive(portrait);
}

UD_REGISTER_COMPONENT(TurnDeviceHint)
