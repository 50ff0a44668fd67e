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
// skipped whole. Matches the class itself, not classes derived from it (a
// class-table comparison is much cheaper than a cast on every component).
template <class T, class Fn>
void forEachLive(GameObject& object, const ClassInfo& info, Fn&& fn) {
  if (!object.activeInHierarchy() || object.markedForDestroy()) return;
  for (const auto& c : object.components())
    if (&c->classInfo() == &info && c->isActiveAndEnabled()) fn(static_cast<T&>(*c));
  for (GameObject* child : object.children()) forEachLive<T>(*child, info, fn);
}

template <class T>
std::vector<T*> liveComponents(Engine& engine) {
  std::vector<T*> out;
  const ClassInfo& info = classInfoOf<T>();
  for (GameObject* root : engine.roots())
    forEachLive<T>(*root, info, [&](T& t) { out.push_back(&t); });
  return out;
}

// Right after the frame step: animators take their triggers and move, then
// animation players advance, both by the scaled frame time.
class MediaSystem : public EngineSystem {
 public:
  void afterFrameStep(Engine& engine) override;

 private:
  void collect(GameObject& o, const ClassInfo& animator, const ClassInfo& player);
  std::vector<Animator*> animators_;  // reused each frame
  std::vector<Animation*> players_;
};

void registerMediaClasses();

}  // namespace ud
