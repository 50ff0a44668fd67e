/*
 * Handles a pick from sound to removal: the item is disabled and hidden, an icon is created, and
 * the item is destroyed. Counting is left to the icon, so it does not depend on the item staying
 * alive.
 */
#include "missions/Pickable.h"

#include "core/SoundManager.h"
#include "missions/ComponentOf.h"
#include "missions/PickableAnim.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/media/Visuals.h"

void Pickable::PickIt() {
  SoundManager::Instance->PlayPickSound();
  // Off at once, so the item cannot be picked twice.
  componentOf<ud::BoxCollider>(gameObject()).setEnabled(false);
  // RenderObj takes precedence over the item's own renderer; with neither, nothing is hidden.
  if (RenderObj) {
    RenderObj->setActive(false);
  } else if (auto* renderer = gameObject().getComponent<ud::MeshRenderer>()) {
    renderer->setEnabled(false);
  }
  // UpdatePick is called when the icon's flight completes, so a pick that yields no icon adds
  // nothing to the count.
  if (ud::GameObject* icon = ud::engine().instantiate(PrefabObj, &*Canva))
    componentOf<PickableAnim>(*icon).PlayAnim(AnimPos);
  ud::engine().destroy(gameObject());
}

void Pickable::describe(ud::ClassBuilder<Pickable>& c) {
  c.field("PrefabObj", &Pickable::PrefabObj)
      .field("Canva", &Pickable::Canva)
      .field("AnimPos", &Pickable::AnimPos)
      .field("RenderObj", &Pickable::RenderObj);
  c.op("PickIt", &Pickable::PickIt);
}

UD_REGISTER_COMPONENT(Pickable)
