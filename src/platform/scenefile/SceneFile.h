// Scene and template files: JSON object trees read through the class
// registry. docs/scene-files.md describes the format.
//
// A scene load is all or nothing. planScene reads the scene file, expands its
// templates and builds every object and component of the new scene inert
// (engine.beginBuild), off to the side of the running scene, sets every field
// and runs every data check. Only a scene that passed all of that becomes a
// plan; the engine then unloads the old scene and the plan moves the new
// roots into place and activates them in file order. A refused scene leaves
// the running scene as it was.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/check/Result.h"
#include "platform/core/Engine.h"

namespace ud {

// How big a scene or template may grow once its templates are expanded. A
// file past either limit is refused with an error naming the file, the
// object and the limit, before the objects are made.
struct SceneLimits {
  int maxDepth = 256;                // levels of objects, a root being the first
  std::size_t maxObjects = 200'000;  // objects in one scene or template
};

class SceneFiles {
 public:
  // `assetsDir` holds scenes/ and templates/.
  explicit SceneFiles(std::string assetsDir);
  ~SceneFiles();
  SceneFiles(const SceneFiles&) = delete;
  SceneFiles& operator=(const SceneFiles&) = delete;

  const std::string& assetsDir() const;

  // The engine's scene loader: a plan, or the error (it names the file, the
  // object path and the field).
  Result<std::unique_ptr<Engine::ScenePlan>> planScene(Engine& engine, const std::string& name);
  // The engine's template loader: one instance of templates/NAME.json under
  // `parent` (nullptr: a root). Called between beginBuild and endBuild; paths
  // starting with "./" are relative to the instance, others are looked up in
  // the live scene. When it cannot be built, nothing of it stays in the scene.
  Result<GameObject*> buildTemplate(Engine& engine, const std::string& name, GameObject* parent);

  // Installs planScene and buildTemplate as the engine's loaders. This object
  // must outlive them (Platform owns both and uninstalls on destruction).
  void install(Engine& engine);

  // Complete checks of one file, leaving the running scene alone. A template
  // checked on its own skips fields that refer to objects outside it (those
  // are checked with each scene that uses it).
  Status checkScene(Engine& engine, const std::string& name);
  Status checkTemplate(Engine& engine, const std::string& name);

  void setLimits(const SceneLimits& limits);
  const SceneLimits& limits() const;

  // Parsed files are kept and reused until their modification time or size
  // changes; this forgets them all (benchmarks of a cold load use it).
  void clearCache();

  // Reads, parses and expands a scene's files ahead of its load, on a worker
  // thread where the build has threads (else on the next frame), so that its
  // load only builds. The load waits for a preparation still under way; one
  // that failed is dropped, and the load reads the files again and reports
  // what is wrong. No engine object is touched off the main thread.
  void prepare(const std::string& name);
  // Blocks until the preparation asked for is done, and keeps its result.
  void finishPreparing();

  // A file as messages show it: "assets/scenes/GamePlay.json".
  std::string shownPath(std::string_view folder, std::string_view name) const;

  struct Impl;  // the loader's state (LoaderState.h)

 private:
  std::unique_ptr<Impl> impl_;
};

// Checks every scene and every template file under `assetsDir` (all of
// scenes/*.json but order.json, the front ends' scene order), printing one
// line per file to stdout ("ok <file>" or the error). Uses the running engine
// when there is one (its classes must be registered), else makes its own with
// the platform's classes. Returns the number of files that failed.
int checkAllScenes(const std::string& assetsDir);

}  // namespace ud
