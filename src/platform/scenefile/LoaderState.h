// What the scene loader keeps between loads: its assets folder, its limits,
// the parsed files and the classes it has looked up.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/AssetName.h"
#include "platform/core/ClassInfo.h"
#include "platform/scenefile/FileCache.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneTree.h"
#include "platform/threads/Threads.h"

namespace ud {

struct SceneFiles::Impl {
  std::string assetsDir;
  SceneLimits limits;
  std::string shownDir;  // the assets folder's own name, as messages show it
  DocumentCache cache;
  // Expanded scenes, reused while none of their files changes: loading the
  // same scene again (the next level, a replay) builds from them at once.
  std::unordered_map<std::string, std::shared_ptr<const SceneTree>> trees;
  std::unordered_map<std::string, const ClassInfo*> classes;
  // A scene read ahead of its load (prepare): the worker fills `ahead` with
  // its own loader state, so nothing here is shared until it is done.
  struct Ahead;
  std::shared_ptr<Ahead> ahead;
  std::unique_ptr<Workers> workers;  // made by the first prepare

  explicit Impl(std::string dir) : assetsDir(std::move(dir)) {
    std::filesystem::path p = std::filesystem::path(assetsDir).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    shownDir = p.filename().string();
    if (shownDir.empty() || shownDir == ".") shownDir = "assets";
  }

  std::string shown(std::string_view folder, std::string_view name) const {
    return shownDir + "/" + std::string(folder) + "/" + std::string(name) + ".json";
  }
  std::filesystem::path pathOf(std::string_view folder, std::string_view name) const {
    return std::filesystem::path(assetsDir) / folder / (std::string(name) + ".json");
  }

  const ClassInfo* findClass(std::string_view name) {
    std::string key(name);
    auto it = classes.find(key);
    if (it != classes.end()) return it->second;
    const ClassInfo* info = Registry::instance().find(name);
    if (info) classes.emplace(std::move(key), info);  // the registry only grows
    return info;
  }

  bool templateExists(std::string_view name) const {
    struct ::stat st {};
    return validAssetName(name) && ::stat(pathOf("templates", name).c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
  }

  // A clip is sounds/NAME.wav (the desktop also plays NAME.ogg).
  bool soundExists(std::string_view name) const {
    if (!validAssetName(name)) return false;
    for (const char* ext : {".wav", ".ogg"}) {
      struct ::stat st {};
      const std::filesystem::path p =
          std::filesystem::path(assetsDir) / "sounds" / (std::string(name) + ext);
      if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
  }
  std::string shownSound(std::string_view name) const {
    return shownDir + "/sounds/" + std::string(name) + ".wav";
  }
};

}  // namespace ud
