/*
 * Turns scene and template files into engine objects in two stages: an Expander makes a SceneTree
 * from the JSON, then buildTree creates the objects from that tree. Expanded scenes are kept by
 * name and used again while the documents behind them are current. prepare runs the first stage on
 * a worker with loader state of its own, and finishPreparing brings the result into the main
 * state; planScene, setLimits and clearCache call it before they touch that state. Scenes are
 * built under a staging root, so destroying that one object removes a failed build.
 */
#include "platform/scenefile/SceneFile.h"

#include <algorithm>
#include <optional>

#include "platform/scenefile/Expander.h"
#include "platform/scenefile/LoaderState.h"
#include "platform/scenefile/TreeBuilder.h"

namespace ud {

SceneFiles::SceneFiles(std::string assetsDir)
    : impl_(std::make_unique<Impl>(std::move(assetsDir))) {}
SceneFiles::~SceneFiles() = default;

const std::string& SceneFiles::assetsDir() const {
  return impl_->assetsDir;
}

// A pending preparation was given the old limits, so it is finished first and its tree dropped
// with the others; the next load of each scene expands again under the new limits.
void SceneFiles::setLimits(const SceneLimits& limits) {
  finishPreparing();
  impl_->limits = limits;
  impl_->trees.clear();
}

const SceneLimits& SceneFiles::limits() const {
  return impl_->limits;
}

// Finishing first matters: a preparation collected later would put its documents and tree back
// into the emptied caches.
void SceneFiles::clearCache() {
  finishPreparing();
  impl_->cache.clear();
  impl_->trees.clear();
}

struct SceneFiles::Impl::Ahead {
  std::string name;
  // Separate from the main loader's state, with just the folder and limits copied, so the worker
  // does not touch the cache or the kept trees that the main thread uses.
  Impl files;
  std::optional<SceneTree> tree;
  Ahead(std::string n, const Impl& from) : name(std::move(n)), files(from.assetsDir) {
    files.limits = from.limits;
  }
};

void SceneFiles::prepare(const std::string& name) {
  finishPreparing();
  if (impl_->trees.count(name)) return;  // loaded before: kept, and checked at its load
  if (!impl_->workers) impl_->workers = std::make_unique<Workers>(1);
  auto ahead = std::make_shared<Impl::Ahead>(name, *impl_);
  impl_->ahead = ahead;
  impl_->workers->run([ahead] {
    if (Result<SceneTree> tree = Expander(ahead->files).scene(ahead->name))
      ahead->tree = std::move(*tree);
  });
}

void SceneFiles::finishPreparing() {
  if (!impl_->ahead) return;
  // The worker writes ahead->tree, so it may be read only after this wait. Moving the pointer out
  // below makes a second call return at once.
  impl_->workers->waitIdle();
  std::shared_ptr<Impl::Ahead> ahead = std::move(impl_->ahead);
  if (!ahead->tree) return;
  // The tree's values live in the files the worker read: those become the
  // cached ones, so the tree stays current while they do not change.
  for (const DocPtr& doc : ahead->tree->docs) impl_->cache.put(doc);
  impl_->trees[ahead->name] = std::make_shared<const SceneTree>(std::move(*ahead->tree));
}

std::string SceneFiles::shownPath(std::string_view folder, std::string_view name) const {
  return impl_->shown(folder, name);
}

namespace {

// The scene's expanded tree: the one kept from an earlier load while its
// scene and template files are unchanged, else expanded now (and kept).
Result<std::shared_ptr<const SceneTree>> expandScene(SceneFiles::Impl& files,
                                                     const std::string& name) {
  if (auto it = files.trees.find(name); it != files.trees.end()) {
    const auto& docs = it->second->docs;
    if (std::all_of(docs.begin(), docs.end(),
                    [&](const DocPtr& d) { return files.cache.current(d); }))
      return it->second;
    // Erased before expanding, so a failed expansion leaves no outdated tree behind.
    files.trees.erase(it);
  }
  Result<SceneTree> tree = Expander(files).scene(name);
  if (!tree) return tree.error();
  auto kept = std::make_shared<const SceneTree>(std::move(*tree));
  files.trees[name] = kept;
  return kept;
}

}  // namespace

Result<std::unique_ptr<Engine::ScenePlan>> SceneFiles::planScene(Engine& engine,
                                                                 const std::string& name) {
  finishPreparing();
  Result<std::shared_ptr<const SceneTree>> tree = expandScene(*impl_, name);
  if (!tree) return tree.error();
  GameObject& staging = makeStaging(engine);
  std::vector<GameObject*> objects;
  if (Status built = buildTree(engine, **tree, &staging, BuildMode::Scene, *impl_, objects);
      !built) {
    engine.destroy(staging);
    return built.error();
  }
  // References rather than pointers: the plan runs later, and FilePlan::build skips a root that is
  // gone by then.
  std::vector<ObjectRef> roots;
  roots.reserve((*tree)->roots.size());
  for (int r : (*tree)->roots) roots.push_back(objects[static_cast<std::size_t>(r)]->ref());
  return std::unique_ptr<Engine::ScenePlan>(
      std::make_unique<FilePlan>(staging.ref(), std::move(roots)));
}

Result<GameObject*> SceneFiles::buildTemplate(Engine& engine, const std::string& name,
                                              GameObject* parent) {
  if (!impl_->templateExists(name))
    return fail("no template file " + impl_->shown("templates", name));
  Expander expander(*impl_);
  Result<const SceneTree*> tree =
      expander.prototype(name, [&] { return "template '" + name + "'"; });
  if (!tree) return tree.error();
  std::vector<GameObject*> objects;
  Status built = buildTree(engine, **tree, parent, BuildMode::Template, *impl_, objects);
  // Node 0 is taken as the template's root. buildTree creates the objects before it reads fields,
  // so after a refused field this is the partly set instance to remove.
  GameObject* root = objects.empty() ? nullptr : objects[0];
  if (!built) {
    if (root) {
      // Out of the parent at once, gone at the end of the frame.
      GameObject& bin = makeStaging(engine);
      root->setParent(&bin, false);
      engine.destroy(bin);
    }
    return built.error();
  }
  return root;
}

void SceneFiles::install(Engine& engine) {
  engine.setLoaders([this](Engine& e, const std::string& name) { return planScene(e, name); },
                    [this](Engine& e, const std::string& name, GameObject* parent) {
                      return buildTemplate(e, name, parent);
                    });
}

// Does all of a load except FilePlan::build: the plan is dropped on return, and its destructor
// destroys the staging root. The expanded tree stays kept for a later load.
Status SceneFiles::checkScene(Engine& engine, const std::string& name) {
  Result<std::unique_ptr<Engine::ScenePlan>> plan = planScene(engine, name);
  if (!plan) return plan.error();
  return {};  // the plan removes its objects as it goes
}

Status SceneFiles::checkTemplate(Engine& engine, const std::string& name) {
  Expander expander(*impl_);
  Result<const SceneTree*> tree =
      expander.prototype(name, [&] { return impl_->shown("templates", name); });
  if (!tree) return tree.error();
  GameObject& staging = makeStaging(engine);
  std::vector<GameObject*> objects;
  Status built = buildTree(engine, **tree, &staging, BuildMode::CheckTemplate, *impl_, objects);
  engine.destroy(staging);
  return built;
}

}  // namespace ud
