// Asks the player to turn the device while the screen is taller than wide:
// the game is laid out for landscape, and a portrait screen only gets the
// fitted layout. The hint is a panel (usually one that takes no pointer, so
// the fitted controls still work) shown and hidden as the screen turns.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class TurnDeviceHint : public ud::Component {
  UD_COMPONENT(TurnDeviceHint)

  ud::ObjectRef hint;

  void onEnable() override;
  void onFrame() override;

  static void describe(ud::ClassBuilder<TurnDeviceHint>& c);

 private:
  void follow();
};
