// The window's key legend: a panel listing the keys that fly and steer the
// game. Only with a keyboard (AppState::hasKeyboard); F1 shows and hides
// it, and the player's first start shows it once by itself.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class KeyLegend : public ud::Component {
  UD_COMPONENT(KeyLegend)

  ud::ObjectRef panel;

  void onStart() override;
  void onFrame() override;

  static void describe(ud::ClassBuilder<KeyLegend>& c);
};

// Shows its object only with a keyboard: the key names beside a hint.
class KeyboardOnly : public ud::Component {
  UD_COMPONENT(KeyboardOnly)

  ud::ObjectRef target;  // empty: its own object's first child

  void onEnable() override;

  static void describe(ud::ClassBuilder<KeyboardOnly>& c);
};
