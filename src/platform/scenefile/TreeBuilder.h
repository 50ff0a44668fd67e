// Makes engine objects from an expanded SceneTree: every object and
// component first (inert: the engine is building), then every field, then
// every component's data checks.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/check/Result.h"
#include "platform/core/Engine.h"
#include "platform/scenefile/LoaderState.h"
#include "platform/scenefile/SceneTree.h"

namespace ud {

// The hidden root a scene is built under before the old scene goes away.
constexpr std::string_view kStagingName = "(loading)";

enum class BuildMode {
  Scene,          // a whole scene, under the staging root; paths within the tree
  Template,       // an instance in the live scene; absolute paths in the live scene
  CheckTemplate,  // a template on its own; absolute paths are skipped
};

// Builds `tree` under `parent`; `objects` gets the object of each node. The
// first error names the file, the object, the component and the field.
Status buildTree(Engine& engine, const SceneTree& tree, GameObject* parent, BuildMode mode,
                 SceneFiles::Impl& files, std::vector<GameObject*>& objects);

// A staging root: built inert, survives the unload, removed at the end of
// the frame.
GameObject& makeStaging(Engine& engine);

// Moves the new scene's roots out of the staging root once the old scene is
// gone, and activates them in file order.
class FilePlan final : public Engine::ScenePlan {
 public:
  FilePlan(ObjectRef staging, std::vector<ObjectRef> roots)
      : staging_(staging), roots_(std::move(roots)) {}
  ~FilePlan() override;
  Status build(Engine& engine) override;

 private:
  ObjectRef staging_;
  std::vector<ObjectRef> roots_;
};

}  // namespace ud
