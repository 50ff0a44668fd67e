// `updraft --check-scenes`: every scene and template file loaded and checked
// without running it.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/scenefile/Platform.h"
#include "platform/scenefile/SceneFile.h"

namespace ud {

namespace {

namespace fs = std::filesystem;

// scenes/order.json names the first scene for the front ends; it is not a scene.
constexpr std::string_view kSceneOrderFile = "order";

// Directory iteration order is unspecified, so the names are sorted to keep the printed lines in
// the same order from run to run. Errors go to ec instead of being thrown: a folder that cannot be
// opened gives an empty list and so adds no failures.
std::vector<std::string> jsonStems(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file(ec))
      out.push_back(it->path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int checkAllScenes(const std::string& assetsDir) {
  // Declared before ownPlatform so that it is destroyed after it: Platform's destructor still
  // takes its loaders and systems out of the engine.
  std::unique_ptr<Engine> ownEngine;
  std::unique_ptr<Platform> ownPlatform;
  if (!Engine::exists()) {
    Engine::Options options;
    options.assetsDir = assetsDir;
    ownEngine = std::make_unique<Engine>(options);
    ownPlatform = std::make_unique<Platform>(*ownEngine, assetsDir);
  }
  Engine& engine = Engine::current();
  // A loader of its own, not installed in the engine: a running engine keeps the loaders it has,
  // and the checks do not use the trees those have kept.
  SceneFiles files(assetsDir);
  int failures = 0;
  auto report = [&](const std::string& shown, const Status& checked) {
    if (checked) {
      std::cout << "ok " << shown << "\n";
    } else {
      std::cout << checked.error().message() << "\n";
      ++failures;
    }
  };
  for (const std::string& name : jsonStems(fs::path(assetsDir) / "scenes"))
    if (name != kSceneOrderFile)
      report(files.shownPath("scenes", name), files.checkScene(engine, name));
  for (const std::string& name : jsonStems(fs::path(assetsDir) / "templates"))
    report(files.shownPath("templates", name), files.checkTemplate(engine, name));
  std::cout.flush();
  return failures;
}

}  // namespace ud
