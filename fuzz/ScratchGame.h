// The scene and template targets' game: an engine and its platform on a
// scratch assets folder, with the sandbox's classes registered, made once per
// process after the target has laid out the folder.
#pragma once

#include <memory>
#include <string>

#include "app/driver/SandboxComponents.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/Platform.h"

namespace ud::fuzz {

struct ScratchGame {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Platform> platform;

  explicit ScratchGame(const std::string& assets) {
    registerSandboxClasses();
    Engine::Options o;
    o.assetsDir = assets;
    engine = std::make_unique<Engine>(o);
    platform = std::make_unique<Platform>(*engine, assets);
  }
};

}  // namespace ud::fuzz
