#include "missions/IdleVictim.h"

#include "missions/ComponentOf.h"
#include "platform/core/Colliders.h"
#include "platform/media/Animation.h"

void IdleVictim::onTriggerEnter(ud::Collider& other) {
  ud::GameObject& victim = other.gameObject();
  if (!victim.compareTag("Victim")) return;
  componentOf<ud::Animator>(victim).setTrigger("Idle");
  // Ride along with what carries the zone (the cage), keeping the world pose.
  victim.setParent(gameObject().parent(), true);
}

UD_REGISTER_COMPONENT(IdleVictim)
