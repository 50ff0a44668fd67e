/*
 * Picks the assets folder in two steps: assetSearch() gathers the candidate places from the
 * environment, the running process and the build's macros, and chooseAssetsDir() weighs them
 * against the file system. A choice can thus be tried with a hand-filled AssetSearch.
 */
#include "app/driver/AssetPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef UD_BUILD_DIR
#define UD_BUILD_DIR ""
#endif
#ifndef UD_INSTALL_DATA_DIR
#define UD_INSTALL_DATA_DIR ""
#endif

namespace ud {

namespace fs = std::filesystem;

namespace {

bool holdsAssets(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_regular_file(dir / "scenes" / "order.json", ec);
}

// Whether `path` lies inside `dir` (both made absolute and normal).
bool inside(const fs::path& path, const fs::path& dir) {
  std::error_code ec;
  const std::string p = fs::weakly_canonical(path, ec).string();
  if (ec) return false;
  std::string d = fs::weakly_canonical(dir, ec).string();
  if (ec || d.empty()) return false;
  // The slash makes the prefix test end at a folder boundary, so "/src/build2/app" does not count
  // as inside "/src/build".
  if (d.back() != '/') d += '/';
  return p.compare(0, d.size(), d) == 0;
}

}  // namespace

std::string chooseAssetsDir(const AssetSearch& s) {
  if (!s.environment.empty()) return s.environment;
  const fs::path beside =
      s.executable.empty()
          ? fs::path()
          : (fs::path(s.executable).parent_path() / "../share/updraft").lexically_normal();
  if (holdsAssets(beside)) return beside.string();
  if (!s.executable.empty() && !s.buildDir.empty() && inside(s.executable, s.buildDir) &&
      holdsAssets(s.sourceAssets))
    return s.sourceAssets;
  if (holdsAssets(s.installData)) return s.installData;
  if (!beside.empty()) return beside.string();
  return s.installData.empty() ? std::string("share/updraft") : s.installData;
}

AssetSearch assetSearch() {
  AssetSearch s;
  if (const char* env = std::getenv("UPDRAFT_ASSETS"); env && *env) s.environment = env;
  std::error_code ec;
  // On Linux this link names the running program. Where it cannot be read, executable stays empty,
  // and both the folder beside the program and the source tree drop out of the choice.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) s.executable = self.string();
  s.buildDir = UD_BUILD_DIR;
  s.sourceAssets = std::string(UD_SOURCE_DIR) + "/assets";
  if (*UD_INSTALL_DATA_DIR) s.installData = std::string(UD_INSTALL_DATA_DIR) + "/updraft";
  return s;
}

}  // namespace ud
