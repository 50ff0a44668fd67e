// The scene loader and checker: the input is a scene file, checked as
// `--check-scenes` does (every object built, every field set, every data
// check run), with the shipped templates and sounds beside it.
#include <filesystem>
#include <memory>

#include "FuzzTarget.h"
#include "app/driver/SandboxComponents.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/Platform.h"

namespace {

namespace fs = std::filesystem;

struct World {
  std::string assets;
  std::unique_ptr<ud::Engine> engine;
  std::unique_ptr<ud::Platform> platform;

  World() {
    assets = ud::fuzz::scratchDir() + "/assets";
    fs::create_directories(assets + "/scenes");
    for (const char* folder : {"templates", "sounds"})
      fs::create_directory_symlink(ud::fuzz::shippedAssets() + "/" + folder, assets + "/" + folder);
    ud::registerSandboxClasses();
    ud::Engine::Options o;
    o.assetsDir = assets;
    engine = std::make_unique<ud::Engine>(o);
    platform = std::make_unique<ud::Platform>(*engine, assets);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  // A scene must be named as its file is: take the name it gives, when it
  // gives one that can be a file name.
  std::string name = "Fuzz";
  const ud::Json j = ud::Json::parse(data, data + size, nullptr, false);
  if (j.is_object())
    if (auto it = j.find("scene"); it != j.end() && it->is_string()) {
      const std::string& s = it->get_ref<const std::string&>();
      if (!s.empty() && s.size() < 64 && s.find_first_of("/\\.") == std::string::npos &&
          s.find('\0') == std::string::npos)
        name = s;
    }
  const std::string file = world.assets + "/scenes/" + name + ".json";
  ud::fuzz::writeFile(file, data, size);
  world.platform->sceneFiles().checkScene(*world.engine, name);
  world.engine->frame(1.0 / 60.0);  // objects destroyed by the check go at the frame's end
  fs::remove(file);
  return 0;
}
