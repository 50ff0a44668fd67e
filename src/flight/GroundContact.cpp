/*
 * Clamps the object's height once the frame's other moves are done and cancels its downward speed.
 */
#include "flight/GroundContact.h"

#include "platform/core/Colliders.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

void GroundContact::describe(ud::ClassBuilder<GroundContact>& c) {
  c.field("groundHeight", &GroundContact::groundHeight);
}

void GroundContact::onLateFrame() {
  ud::GameObject& o = gameObject();
  ud::Vec3 p = o.position();
  if (p.y > groundHeight) return;
  p.y = groundHeight;
  o.setPosition(p);
  // Only a fall is cancelled, so a climb keeps its speed; otherwise gravity would keep building up
  // fall speed.
  if (ud::Rigidbody* body = o.getComponent<ud::Rigidbody>(); body && body->velocity.y < 0.0f)
    body->velocity.y = 0.0f;
}

UD_REGISTER_COMPONENT(GroundContact)
