// A collectible item (tagged "Pickable", with a box trigger volume). The
// helicopter's trigger zone calls PickIt; the count rises when the flying
// icon reaches the on-screen counter, half a second later.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class Pickable : public ud::Component {
  UD_COMPONENT(Pickable)

  ud::TemplateName PrefabObj;  // the pick icon; carries a PickableAnim
  ud::ObjectRef Canva;         // the canvas the icon is created under
  ud::ObjectRef AnimPos;       // where the icon flies to
  ud::ObjectRef RenderObj;     // optional visual; without it the item's renderer goes off

  void PickIt();
  static void describe(ud::ClassBuilder<Pickable>& c);
};
