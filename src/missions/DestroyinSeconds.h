// Removes its short-lived object 10 s after the object starts.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class DestroyinSeconds : public ud::Component {
  UD_COMPONENT(DestroyinSeconds)

  void onStart() override;
};
