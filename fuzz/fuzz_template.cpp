// The template expander: the input is up to four template files, split at
// lines of "#--", named f0..f3, beside every shipped template; f0 is checked
// on its own and instanced into the running scene.
#include <filesystem>
#include <memory>
#include <string_view>

#include "FuzzTarget.h"
#include "ScratchGame.h"

namespace {

namespace fs = std::filesystem;

// The assets folder, laid out before the game is made on it.
std::string layOut() {
  const std::string assets = ud::fuzz::scratchDir() + "/assets";
  fs::create_directories(assets + "/scenes");
  fs::create_directories(assets + "/templates");
  fs::create_directory_symlink(ud::fuzz::shippedAssets() + "/sounds", assets + "/sounds");
  for (const auto& e : fs::directory_iterator(ud::fuzz::shippedAssets() + "/templates"))
    fs::create_symlink(e.path(), assets + "/templates/" + e.path().filename().string());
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
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  int parts = 0;
  for (; parts < 4; ++parts) {
    const std::size_t cut = parts < 3 ? rest.find("\n#--\n") : std::string_view::npos;
    const std::string_view part = rest.substr(0, cut);
    ud::fuzz::writeFile(world.assets + "/templates/f" + std::to_string(parts) + ".json",
                        reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
    if (cut == std::string_view::npos) {
      ++parts;
      break;
    }
    rest.remove_prefix(cut + 5);
  }
  static_cast<void>(world.platform->sceneFiles().checkTemplate(*world.engine, "f0"));
  if (ud::GameObject* made = world.engine->instantiate(ud::TemplateName{"f0"}, nullptr)) {
    world.engine->frame(1.0 / 60.0);  // its components start and run once
    world.engine->destroy(*made);
  }
  world.engine->frame(1.0 / 60.0);
  for (int i = 0; i < parts; ++i)
    fs::remove(world.assets + "/templates/f" + std::to_string(i) + ".json");
  return 0;
}
