// The scene loader and checker: the input is a scene file, checked as
// `--check-scenes` does (every object built, every field set, every data
// check run), with the shipped templates and sounds beside it.
#include <filesystem>
#include <memory>

#include "FuzzTarget.h"
#include "ScratchGame.h"

namespace {

namespace fs = std::filesystem;

// The assets folder, laid out before the game is made on it.
std::string layOut() {
  const std::string assets = ud::fuzz::scratchDir() + "/assets";
  fs::create_directories(assets + "/scenes");
  for (const char* folder : {"templates", "sounds"})
    fs::create_directory_symlink(ud::fuzz::shippedAssets() + "/" + folder, assets + "/" + folder);
  return assets;
}

struct World {
  std::string assets = layOut();
  ud::fuzz::ScratchGame game{assets};
  ud::Engine* engine = game.engine.get();
  ud::Platform* platform = game.platform.get();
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
  static_cast<void>(world.platform->sceneFiles().checkScene(*world.engine, name));
  world.engine->frame(1.0 / 60.0);  // objects destroyed by the check go at the frame's end
  fs::remove(file);
  return 0;
}
