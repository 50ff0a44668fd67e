// The media service: animation players, animators, particle systems,
// cameras and the look data the desktop renderer draws from.
//
//   ud::registerMediaClasses();
//   ud::MediaSystem media;
//   engine.addSystem(&media);
#pragma once

#include <vector>

#include "platform/core/Engine.h"
#include "platform/media/Animation.h"
#include "platform/media/Visuals.h"

namespace ud {

// Calls fn(T&) for every enabled T on an active object, in scene order (an
// object before its children, siblings in order). Switched-off subtrees are
// skipped whole.
template <class T, class Fn>
void forEachLive(GameObject& object, Fn&& fn) {
  if (!object.activeInHierarchy() || object.markedForDestroy()) return;
  for (const auto& c : object.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) fn(*t);
  for (GameObject* child : object.children()) forEachLive<T>(*child, fn);
}

template <class T>
std::vector<T*> liveComponents(Engine& engine) {
  std::vector<T*> out;
  for (GameObject* root : engine.roots()) forEachLive<T>(*root, [&](T& t) { out.push_back(&t); });
  return out;
}

// Right after the frame step: animators take their triggers and move, then
// animation players advance, both by the scaled frame time.
class MediaSystem : public EngineSystem {
 public:
  void afterFrameStep(Engine& engine) override;

 private:
  std::vector<Animator*> animators_;  // reused each frame
  std::vector<Animation*> players_;
};

void registerMediaClasses();

}  // namespace ud
