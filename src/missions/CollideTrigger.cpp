/*
 * Tests the tag of whatever enters the helicopter's zone, one reaction after another. Each
 * reaction asks live() again, so one that ends the level shuts out those after it. The work is
 * done elsewhere: the helicopter destroys itself, while items, stoppers and pads are reached
 * through componentOf.
 */
#include "missions/CollideTrigger.h"

#include "core/GameManager.h"
#include "core/HeliManager.h"
#include "flight/TolvikHelicopter.h"
#include "missions/ComponentOf.h"
#include "missions/HeliTrigger.h"
#include "missions/Pickable.h"
#include "missions/Stopper.h"
#include "platform/core/Colliders.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

namespace {

// Flight, pickups and crashes count only while the level is being played.
// Read afresh for every test: an earlier reaction may have ended the level.
bool live() {
  const GameManager& gm = *GameManager::Instance;
  return !TolvikHelicopter::Instance->isDestroyed && !gm.isCompleted && !gm.isOver && !gm.isPaused;
}

}  // namespace

void CollideTrigger::onTriggerEnter(ud::Collider& other) {
  ud::GameObject& o = other.gameObject();
  // The tag is compared first, so live() and the singletons it reads are not consulted for objects
  // with other tags.
  if ((o.compareTag("Ground") || o.compareTag("Building")) && live()) {
    TolvikHelicopter& heli = *TolvikHelicopter::Instance;
    // The reason is in place before HeliDestroy runs, for whatever reads it from then on.
    GameManager::Instance->overReason =
        o.compareTag("Building") ? "You hit a building" : "You hit the ground";
    heli.HeliDestroy();
    ud::log("Collided By " + gameObject().name());
    ud::log(" " + heli.gameObject().name() + " Helicopter Destroyed is " +
            ud::toText(heli.isDestroyed));
  }
  if (o.compareTag("Pickable") && live()) {
    componentOf<Pickable>(o).PickIt();
    // Reached only after PickIt has returned; an object without a Pickable ends the step before
    // the position is saved.
    HeliManager::Instance->SavePosition();
  }
  if (o.compareTag("Stopper") && live()) componentOf<Stopper>(o).StopHeli();
  if (o.compareTag("HeliTrigger") && live()) componentOf<HeliTrigger>(o).Triggered();
}

UD_REGISTER_COMPONENT(CollideTrigger)
