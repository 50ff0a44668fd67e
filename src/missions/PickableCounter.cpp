#include "missions/PickableCounter.h"

#include "missions/PickManager.h"
#include "platform/core/FieldCodecs.h"

void PickableCounter::onStart() {
  // An empty list is a level-design error: no collection goal at all.
  if (Pickables.empty()) return;
  PickManager::Instance->AssignValues(static_cast<std::int32_t>(Pickables.size()), FinishTarget,
                                      Pickables.back());
}

void PickableCounter::describe(ud::ClassBuilder<PickableCounter>& c) {
  c.field("FinishTarget", &PickableCounter::FinishTarget)
      .field("Pickables", &PickableCounter::Pickables);
}

UD_REGISTER_COMPONENT(PickableCounter)
