// The platform's start-up: registers every engine class of every service,
// adds the services that join the frame loop to the engine, and installs the
// scene and template loaders for an assets folder.
//
//   ud::Engine engine(options);
//   ud::Platform platform(engine, assetsDir);
//   engine.loadSceneNow("MainMenu");
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/media/Media.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/widgets/Widgets.h"

namespace ud {

class Platform {
 public:
  Platform(Engine& engine, std::string assetsDir);
  // Takes the loaders and systems back out of the engine.
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  SceneFiles& sceneFiles() { return scenes_; }
  WidgetSystem& widgets() { return widgets_; }
  AudioSystem& audio() { return audio_; }
  MediaSystem& media() { return media_; }

 private:
  Engine& engine_;
  WidgetSystem widgets_;
  AudioSystem audio_;
  MediaSystem media_;
  SceneFiles scenes_;
};

}  // namespace ud
