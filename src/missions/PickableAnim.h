// The pick icon: flies to the counter while shrinking to nothing, then counts
// one arrival and removes itself.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class PickableAnim : public ud::Component {
  UD_COMPONENT(PickableAnim)

  void PlayAnim(ud::ObjectRef Destination);
};
