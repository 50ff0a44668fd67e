#include "platform/scenefile/TreeBuilder.h"

#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/FieldCodecs.h"

namespace ud {

namespace {

// What the context of a template checked on its own gives back for a field
// that names an object outside the template: the builder passes over that
// field, which is checked with each scene that uses the template.
constexpr std::string_view kLeftForTheScenes =
    "names an object outside the template: checked with each scene that uses it";

std::string withoutStaging(std::string s) {
  const std::string prefix = std::string(kStagingName) + "/";
  for (auto p = s.find(prefix); p != std::string::npos; p = s.find(prefix, p))
    s.erase(p, prefix.size());
  return s;
}

class TreeContext final : public FieldContext {
 public:
  TreeContext(Engine& engine, const SceneTree& tree, const std::vector<GameObject*>& objects,
              BuildMode mode, SceneFiles::Impl& files)
      : engine_(engine), tree_(tree), objects_(objects), mode_(mode), files_(files) {}

  int scope = -1;

  Result<GameObject*> resolveObject(std::string_view path) override {
    if (path == "." || path.starts_with("./")) {
      if (scope < 0) return fail("'" + std::string(path) + "': './' paths belong in templates");
      int n = tree_.findBelow(scope, path.size() > 2 ? path.substr(2) : std::string_view());
      return n >= 0 ? objects_[static_cast<std::size_t>(n)] : nullptr;
    }
    if (mode_ == BuildMode::Template) return engine_.find(path);
    if (mode_ == BuildMode::CheckTemplate) return fail(std::string(kLeftForTheScenes));
    const int n = tree_.findPath(path);
    return n >= 0 ? objects_[static_cast<std::size_t>(n)] : nullptr;
  }

  // Whether a field's read stopped at a path this context leaves for the
  // scenes that use the template.
  bool leftForTheScenes(const Error& e) const {
    return mode_ == BuildMode::CheckTemplate && e.what == kLeftForTheScenes;
  }

  bool templateExists(std::string_view name) override {
    auto it = templates_.find(std::string(name));
    if (it != templates_.end()) return it->second;
    bool exists = files_.templateExists(name);
    templates_.emplace(std::string(name), exists);
    return exists;
  }

  std::string missingClip(std::string_view name) override {
    auto it = clips_.find(std::string(name));
    bool exists;
    if (it != clips_.end()) {
      exists = it->second;
    } else {
      exists = files_.soundExists(name);
      clips_.emplace(std::string(name), exists);
    }
    return exists ? std::string() : files_.shownSound(name);
  }

 private:
  Engine& engine_;
  const SceneTree& tree_;
  const std::vector<GameObject*>& objects_;
  BuildMode mode_;
  SceneFiles::Impl& files_;
  std::unordered_map<std::string, bool> templates_;
  std::unordered_map<std::string, bool> clips_;
};

struct BuildScope {
  explicit BuildScope(Engine& e) : engine(e) { engine.beginBuild(); }
  ~BuildScope() { engine.endBuild(); }
  Engine& engine;
};

// "<file>: object 'a/b', component 'C'"
std::string componentPlace(const SceneTree& tree, int node, const ComponentSpec& c,
                           const std::string& file) {
  return file + ": object '" + tree.pathOf(node) + "', component '" + c.info->name + "'";
}

// Reads one field through its codec. A field set through a property runs
// the component's own setter, which is game code and may throw.
Status readField(const FieldInfo& field, Component& made, const FieldValue& value,
                 TreeContext& ctx) {
  try {
    if (value.value) return field.read(made, *value.value, ctx);
    if (field.readNode(made, *value.node)) return {};
    return field.read(made, value.doc->json(*value.node), ctx);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("the value could not be set");
  }
}

Status runCheck(const DataCheck& check, const Component& made) {
  try {
    return check(made);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("its data check failed");
  }
}

struct PairHash {
  template <class A, class B>
  std::size_t operator()(const std::pair<A, B>& p) const {
    return std::hash<A>()(p.first) * 31 + std::hash<B>()(p.second);
  }
};

}  // namespace

Status buildTree(Engine& engine, const SceneTree& tree, GameObject* parent, BuildMode mode,
                 SceneFiles::Impl& files, std::vector<GameObject*>& objects) {
  BuildScope building(engine);
  const std::vector<int> order = tree.preorder();
  objects.assign(tree.nodes.size(), nullptr);
  // The components in the order they are made, so the passes over fields
  // and checks below need not go back through 15,000 objects.
  std::vector<Component*> made;
  made.reserve(tree.componentCount());
  for (int n : order) {
    const NodeSpec& spec = tree.nodes[n];
    GameObject& o =
        engine.createObject(spec.name, spec.parent >= 0 ? objects[spec.parent] : parent);
    objects[n] = &o;
    if (spec.has & kHasTag) o.setTag(spec.tag);
    if (!spec.active) o.setActive(false);
    if (spec.has & kHasPosition) o.setLocalPosition(spec.position);
    if (spec.has & kHasRotation) o.setLocalEulerAngles(spec.rotation);
    if (spec.has & kHasScale) o.setLocalScale(spec.scale);
    for (const ComponentSpec& c : spec.components()) {
      Component& added = o.addComponent(*c.info);
      if (!c.enabled) added.setEnabled(false);
      made.push_back(&added);
    }
  }

  TreeContext ctx(engine, tree, objects, mode, files);
  // Where each designer value that reads alike was first read: the
  // instances of a template share their values, and copying one (a prop
  // group's parts) costs a fraction of reading it again.
  std::unordered_map<std::pair<const void*, const FieldInfo*>, const Component*, PairHash> readAt;
  std::size_t next = 0;
  for (int n : order) {
    const auto& comps = tree.nodes[n].components();
    for (std::size_t k = 0; k < comps.size(); ++k) {
      Component& component = *made[next++];
      const bool copies = !comps[k].info->hasProperties;
      for (const FieldValue& f : comps[k].fields) {
        const FieldInfo& field = comps[k].info->fields[f.field];
        if (copies && field.copy) {
          auto [at, first] = readAt.try_emplace({f.identity(), &field}, &component);
          if (!first) {
            field.copy(*at->second, component);
            continue;
          }
        }
        ctx.scope = f.scopeUp < 0 ? -1 : n - f.scopeUp;
        Status read = readField(field, component, f, ctx);
        if (!read && !ctx.leftForTheScenes(read.error()))
          return fail(withoutStaging(read.error().message()),
                      componentPlace(tree, n, comps[k], *f.file) + ", field '" + field.name + "'");
      }
    }
  }

  next = 0;
  for (int n : order) {
    const auto& comps = tree.nodes[n].components();
    for (std::size_t k = 0; k < comps.size(); ++k) {
      const Component& component = *made[next++];
      for (const DataCheck& check : comps[k].info->checks)
        if (Status checked = runCheck(check, component); !checked)
          return fail(withoutStaging(checked.error().what),
                      componentPlace(tree, n, comps[k], *comps[k].file));
    }
  }
  return {};
}

GameObject& makeStaging(Engine& engine) {
  BuildScope building(engine);
  GameObject& s = engine.createObject(std::string(kStagingName));
  engine.dontDestroyOnLoad(s);
  return s;
}

FilePlan::~FilePlan() {
  if (Engine::exists())
    if (GameObject* s = staging_.get()) Engine::current().destroy(*s);
}

Status FilePlan::build(Engine& engine) {
  std::vector<GameObject*> roots;
  roots.reserve(roots_.size());
  for (const ObjectRef& r : roots_)
    if (GameObject* o = r.get()) {
      o->setParent(nullptr, false);
      roots.push_back(o);
    }
  if (GameObject* s = staging_.get()) engine.destroy(*s);
  for (GameObject* o : roots) engine.activate(*o);
  return {};
}

}  // namespace ud
