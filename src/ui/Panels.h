// Menu panels shared by the selection screens.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

// Shows a panel that is hidden; one already shown is left as it is (its
// enable steps do not run again).
inline void showIfHidden(const ud::ObjectRef& panel) {
  if (!panel->activeSelf()) panel->setActive(true);
}
