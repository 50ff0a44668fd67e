#include "platform/scenefile/Platform.h"

#include "platform/core/Colliders.h"

namespace ud {

Platform::Platform(Engine& engine, std::string assetsDir)
    : engine_(engine), scenes_(std::move(assetsDir)) {
  // Platform classes register here, not through static registration: a
  // static library would drop objects nothing else refers to.
  registerCoreClasses();
  registerWidgetClasses();
  registerAudioClasses();
  registerMediaClasses();
  widgets_.attach(&engine_);
  engine_.addSystem(&widgets_);
  engine_.addSystem(&audio_);
  engine_.addSystem(&media_);
  scenes_.install(engine_);
}

Platform::~Platform() {
  engine_.setLoaders(nullptr, nullptr);
  engine_.removeSystem(&media_);
  engine_.removeSystem(&audio_);
  engine_.removeSystem(&widgets_);
  widgets_.attach(nullptr);
}

}  // namespace ud
