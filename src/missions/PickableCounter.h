// Sits on a level's content: before the first frame it tells the collection
// counter how many items there are, where the finish point is and which item
// is the last one (the last entry of Pickables, hidden until one remains).
#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class PickableCounter : public ud::Component {
  UD_COMPONENT(PickableCounter)

  ud::ObjectRef FinishTarget;
  std::vector<ud::ObjectRef> Pickables;

  void onStart() override;
  static void describe(ud::ClassBuilder<PickableCounter>& c);
};
