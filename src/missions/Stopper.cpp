/*
 * Passes the helicopter's arrival on to Tut, which shows the climb/dive hint and unlocks its
 * slider, after switching its own box off.
 */
#include "missions/Stopper.h"

#include "missions/ComponentOf.h"
#include "missions/Tutorial.h"
#include "platform/core/Colliders.h"
#include "platform/core/FieldCodecs.h"

void Stopper::StopHeli() {
  componentOf<ud::BoxCollider>(gameObject()).setEnabled(false);  // one-shot
  Tut->ShowUpdownPointer();
}

void Stopper::describe(ud::ClassBuilder<Stopper>& c) {
  c.field("Tut", &Stopper::Tut);
  c.op("StopHeli", &Stopper::StopHeli);
}

UD_REGISTER_COMPONENT(Stopper)
