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
#include "platform/media/PropGroup.h"
#include "platform/media/Visuals.h"

namespace ud {

// Every enabled T on an active object, in scene order (exactly that class).
template <class T>
std::vector<T*> liveComponents(Engine& engine) {
  return engine.liveOf<T>();
}

// Right after the frame step: animators take their triggers and move, then
// animation players advance, both by the scaled frame time.
class MediaSystem : public EngineSystem {
 public:
  void afterFrameStep(Engine& engine) override;
};

void registerMediaClasses();

}  // namespace ud
