/*
 * Turns its object to face Target's position.
 */
#include "missions/LookAtTargetController.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Math.h"

void LookAtTargetController::onLateFrame() {
  ud::GameObject* target = Target.get();
  // Without a target the arrow keeps its last rotation.
  if (!target) return;
  ud::GameObject& arrow = gameObject();
  ud::Quat look = ud::lookRotation(target->position() - arrow.position());
  // The gradual turn covers a share of the remaining angle: a 0.02 s frame with damping 6 gives
  // 0.12, so it slows as it closes in.
  if (smooth)
    arrow.setRotation(ud::slerp(arrow.rotation(), look, ud::deltaTime() * damping));
  else
    arrow.setRotation(look);
}

void LookAtTargetController::describe(ud::ClassBuilder<LookAtTargetController>& c) {
  c.field("Target", &LookAtTargetController::Target)
      .field("smooth", &LookAtTargetController::smooth)
      .field("damping", &LookAtTargetController::damping);
}

UD_REGISTER_COMPONENT(LookAtTargetController)
