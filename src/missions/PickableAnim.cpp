#include "missions/PickableAnim.h"

#include "missions/PickManager.h"
#include "platform/core/Engine.h"

void PickableAnim::PlayAnim(ud::ObjectRef Destination) {
  ud::GameObject& icon = gameObject();
  auto& tweens = ud::engine().tweens();
  ud::ObjectRef self = icon;
  // A tween whose icon is gone ends without its completion.
  tweens.move(icon, Destination->position(), 0.5, [self] {
    ud::engine().destroy(*self);  // at the end of the frame
    PickManager::Instance->UpdatePick();
  });
  tweens.scale(icon, ud::Vec3(0.0f), 0.5);
}

UD_REGISTER_COMPONENT(PickableAnim)
