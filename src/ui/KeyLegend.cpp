/*
 * Switches keyboard help on and off from the engine's app state. KeyLegend decides its panel once
 * at the start and then follows F1, while KeyboardOnly sets its target anew each time it is
 * enabled.
 */
#include "ui/KeyLegend.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

void KeyLegend::describe(ud::ClassBuilder<KeyLegend>& c) {
  c.field("panel", &KeyLegend::panel);
}

void KeyLegend::onStart() {
  ud::AppState& app = ud::engine().app();
  const bool show = app.hasKeyboard && app.keyLegendPending;
  // Cleared only when the legend really shows, so a start without a keyboard leaves it pending.
  if (show) app.keyLegendPending = false;
  panel->setActive(show);
}

void KeyLegend::onFrame() {
  if (!ud::engine().app().hasKeyboard || !ud::engine().input().keyDown("f1")) return;
  ud::GameObject& p = *panel;
  p.setActive(!p.activeSelf());
}

void KeyboardOnly::describe(ud::ClassBuilder<KeyboardOnly>& c) {
  c.field("target", &KeyboardOnly::target);
}

void KeyboardOnly::onEnable() {
  ud::GameObject* t = target.get();
  // An empty target falls back to the first child; with neither, the error is reported and nothing
  // changes.
  if (!t) t = gameObject().childCount() > 0 ? gameObject().child(0) : nullptr;
  if (!t) {
    reportError("KeyboardOnly has no target and no child");
    return;
  }
  t->setActive(ud::engine().app().hasKeyboard);
}

UD_REGISTER_COMPONENT(KeyLegend)
UD_REGISTER_COMPONENT(KeyboardOnly)
