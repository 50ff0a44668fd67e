// Where the game finds its assets: an install beside the program, the build
// tree's source, the configured prefix, or the environment.
#include "app/driver/AssetPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace ud {
namespace {

namespace fs = std::filesystem;

TEST(AssetPaths, TheFirstFolderThatHoldsAssetsWins) {
  // The process id keeps test runs that go on at the same time apart; the removal below clears
  // what an earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("updraft-paths-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Makes a folder that counts as holding assets, with scenes/order.json in it. The folder `empty`
  // exists without that file and is passed over.
  auto assets = [&](const std::string& dir) {
    fs::create_directories(root / dir / "scenes");
    std::ofstream(root / dir / "scenes/order.json") << R"({"first": "Splash"})";
    return (root / dir).string();
  };
  const std::string installed = assets("opt/share/updraft");
  const std::string source = assets("src/assets");
  const std::string prefix = assets("usr/share/updraft");
  fs::create_directories(root / "build/tests");
  fs::create_directories(root / "empty");
  const std::string inBuild = (root / "build/tests/updraft").string();
  const std::string elsewhere = (root / "bin/updraft").string();

  struct Case {
    const char* what;
    // Filled in this order: environment value, program path, build tree, source assets, install
    // prefix.
    AssetSearch search;
    std::string want;
  } cases[] = {
      {"the environment, even a wrong one",
       {"/nowhere", (root / "opt/bin/updraft").string(), "", "", ""},
       "/nowhere"},
      {"beside the program",
       {"", (root / "opt/bin/updraft").string(), "", source, prefix},
       installed},
      {"the source tree from its build tree",
       {"", inBuild, (root / "build").string(), source, prefix},
       source},
      {"not the source tree from elsewhere",
       {"", elsewhere, (root / "build").string(), source, prefix},
       prefix},
      {"a build tree that only shares a prefix of the name",
       {"", (root / "build2/updraft").string(), (root / "build").string(), source, prefix},
       prefix},
      {"none: where an install would keep them",
       {"", elsewhere, "", source, (root / "empty").string()},
       (root / "share/updraft").string()},
  };
  // The build2 case needs a comparison by whole folder names, since "build" is also the start of
  // "build2" as text. In the last case no candidate holds assets, so bin/updraft yields
  // share/updraft beside bin, though that folder does not exist.
  for (const Case& c : cases) EXPECT_EQ(chooseAssetsDir(c.search), c.want) << c.what;
  fs::remove_all(root);
}

}  // namespace
}  // namespace ud
