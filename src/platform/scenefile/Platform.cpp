#include "platform/scenefile/Platform.h"

#include "platform/core/Colliders.h"

namespace ud {

Platform::Platform(Engine& engine, std::string assetsDir)
    : engine_(engine), scenes_(std::move(assetsDir)) {
  registerCoreClasses();
  scenes_.install(engine_);
}

Platform::~Platform() {
  engine_.setLoaders(nullptr, nullptr);
}

}  // namespace ud
