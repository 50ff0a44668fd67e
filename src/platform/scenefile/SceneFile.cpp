#include "platform/scenefile/SceneFile.h"
#include "platform/core/FieldCodecs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/AssetName.h"
#include "platform/scenefile/Platform.h"

namespace ud {

namespace fs = std::filesystem;

namespace {

// The hidden root a scene is built under before the old scene goes away.
constexpr std::string_view kStagingName = "(loading)";

// Whatever makes a file unusable: one line naming the file, the object and
// the field.
struct LoadError {
  std::string message;
};

// Thrown by the context of a template checked on its own when a field names
// an object outside the template: that field is checked with each scene.
struct SkipField {};

// --- parsed files --------------------------------------------------------

// What tells a changed file from the one read before.
struct Stamp {
  std::int64_t mtimeNs = 0;
  std::uintmax_t size = 0;
  std::uintmax_t inode = 0;
  bool operator==(const Stamp&) const = default;
};

struct Document {
  std::string file;  // as messages show it: "assets/templates/ring.json"
  Json json;
  Stamp stamp;
};
using DocPtr = std::shared_ptr<const Document>;

// "line 3, column 7" of the 1-based byte offset nlohmann reports (the last
// byte it read).
std::string lineColumn(const std::string& text, std::size_t byte) {
  std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// nlohmann's message without its own prefix and position.
std::string parseReason(const char* what) {
  std::string_view w(what);
  auto p = w.find("parse error");
  if (p != std::string_view::npos) {
    auto colon = w.find(": ", p);
    if (colon != std::string_view::npos) return std::string(w.substr(colon + 2));
  }
  return std::string(w);
}

bool readFile(const fs::path& path, std::uintmax_t fileSize, std::string& out) {
  // A file's size is 64 bits; the browser's memory is addressed in 32.
  if (fileSize > out.max_size()) return false;
  const auto size = static_cast<std::size_t>(fileSize);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.resize(size);
  std::size_t got = size ? std::fread(out.data(), 1, size, f) : 0;
  std::fclose(f);
  out.resize(got);
  return got == size;
}

// Parsed files, kept until their modification time or size changes.
class DocumentCache {
 public:
  enum class Miss { None, NoFile, Broken };

  DocPtr get(const fs::path& path, const std::string& shown, std::string& error, Miss& miss) {
    miss = Miss::None;
    // One stat a file per load: a changed time, size or inode (a file
    // replaced by a rename) reads it again.
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      miss = Miss::NoFile;
      error = "no file " + shown;
      return nullptr;
    }
    const Stamp stamp{
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        static_cast<std::uintmax_t>(st.st_size), static_cast<std::uintmax_t>(st.st_ino)};
    const std::uintmax_t size = stamp.size;
    auto it = docs_.find(path.native());
    if (it != docs_.end() && it->second->stamp == stamp) return it->second;

    auto doc = std::make_shared<Document>();
    doc->file = shown;
    doc->stamp = stamp;
    std::string text;
    if (!readFile(path, size, text)) {
      miss = Miss::Broken;
      error = shown + ": cannot read the file";
      return nullptr;
    }
    try {
      doc->json = Json::parse(text);
    } catch (const Json::parse_error& e) {
      miss = Miss::Broken;
      error = shown + ": " + lineColumn(text, e.byte) + ": " + parseReason(e.what());
      return nullptr;
    } catch (const Json::exception& e) {
      miss = Miss::Broken;
      error = shown + ": " + parseReason(e.what());
      return nullptr;
    }
    docs_[path.native()] = doc;
    return doc;
  }

  void clear() { docs_.clear(); }

 private:
  std::unordered_map<std::string, DocPtr> docs_;
};

// --- the expanded object tree ----------------------------------------------

struct FieldValue {
  std::uint32_t field;  // index in ClassInfo::fields
  int scope;            // node "./" paths start from; -1: none (a scene's own objects)
  const Json* value;    // inside one of the tree's documents
  const std::string* file;
};

struct ComponentSpec {
  const ClassInfo* info;
  bool enabled = true;
  const std::string* file;         // where it was declared
  std::vector<FieldValue> fields;  // in the class's declaration order
};

enum : std::uint8_t { kHasPosition = 1, kHasRotation = 2, kHasScale = 4, kHasTag = 8 };

struct NodeSpec {
  std::string name;
  std::string tag;
  bool active = true;
  std::uint8_t has = 0;
  Vec3 position{0.0f};
  Vec3 rotation{0.0f};
  Vec3 scale{1.0f};
  int parent = -1;
  int depth = 0;  // levels below the tree's root level
  std::vector<int> children;
  std::vector<ComponentSpec> components;
};

struct Tree {
  std::vector<NodeSpec> nodes;
  std::vector<int> roots;
  int height = 0;            // levels of objects, the roots' included
  std::vector<DocPtr> docs;  // keep every value the nodes point at alive

  void keep(const DocPtr& d) {
    if (std::find(docs.begin(), docs.end(), d) == docs.end()) docs.push_back(d);
  }
  std::string pathOf(int node) const {
    std::string p = nodes[node].name;
    for (int n = nodes[node].parent; n >= 0; n = nodes[n].parent) p = nodes[n].name + "/" + p;
    return p;
  }
  // The descendant of `from` at the relative path "a/b" ("" is `from`).
  int findBelow(int from, std::string_view rel) const {
    int at = from;
    while (!rel.empty() && at >= 0) {
      auto slash = rel.find('/');
      std::string_view part = rel.substr(0, slash);
      int next = -1;
      for (int c : nodes[at].children)
        if (nodes[c].name == part) {
          next = c;
          break;
        }
      at = next;
      rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
    }
    return at;
  }
  // Depth first, in file order: the order objects are created in.
  std::vector<int> preorder() const {
    std::vector<int> out;
    out.reserve(nodes.size());
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
      int n = stack.back();
      stack.pop_back();
      out.push_back(n);
      const auto& ch = nodes[n].children;
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return out;
  }
};

void setField(ComponentSpec& c, std::uint32_t field, const Json& value, int scope,
              const std::string& file) {
  auto it = std::lower_bound(c.fields.begin(), c.fields.end(), field,
                             [](const FieldValue& f, std::uint32_t i) { return f.field < i; });
  FieldValue v{field, scope, &value, &file};
  if (it != c.fields.end() && it->field == field) {
    *it = v;  // an override replaces the template's value
  } else {
    c.fields.insert(it, v);
  }
}

}  // namespace

// --- the loader's state ------------------------------------------------------

struct SceneFiles::Impl {
  std::string assetsDir;
  SceneLimits limits;
  std::string shownDir;  // the assets folder's own name, as messages show it
  DocumentCache cache;
  std::unordered_map<std::string, const ClassInfo*> classes;

  explicit Impl(std::string dir) : assetsDir(std::move(dir)) {
    fs::path p = fs::path(assetsDir).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    shownDir = p.filename().string();
    if (shownDir.empty() || shownDir == ".") shownDir = "assets";
  }

  std::string shown(std::string_view folder, std::string_view name) const {
    return shownDir + "/" + std::string(folder) + "/" + std::string(name) + ".json";
  }
  fs::path pathOf(std::string_view folder, std::string_view name) const {
    return fs::path(assetsDir) / folder / (std::string(name) + ".json");
  }

  const ClassInfo* findClass(const std::string& name) {
    auto it = classes.find(name);
    if (it != classes.end()) return it->second;
    const ClassInfo* info = Registry::instance().find(name);
    if (info) classes.emplace(name, info);  // the registry only grows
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
      const fs::path p = fs::path(assetsDir) / "sounds" / (std::string(name) + ext);
      if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
  }
  std::string shownSound(std::string_view name) const {
    return shownDir + "/sounds/" + std::string(name) + ".wav";
  }
};

namespace {

// --- expanding files into a tree ---------------------------------------------

// The keys an object, an instance or an override may have. Sorting each
// key once keeps a 5,000-object file from paying a string compare per key
// per candidate.
enum class Key : std::uint8_t {
  Name,
  Tag,
  Active,
  Position,
  Rotation,
  Scale,
  Components,
  Children,
  Template,
  Overrides,
  Unknown
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Unknown);

Key classify(std::string_view k) {
  switch (k.size()) {
    case 3:
      if (k == "tag") return Key::Tag;
      break;
    case 4:
      if (k == "name") return Key::Name;
      break;
    case 5:
      if (k == "scale") return Key::Scale;
      break;
    case 6:
      if (k == "active") return Key::Active;
      break;
    case 8:
      if (k == "position") return Key::Position;
      if (k == "rotation") return Key::Rotation;
      if (k == "children") return Key::Children;
      if (k == "template") return Key::Template;
      break;
    case 9:
      if (k == "overrides") return Key::Overrides;
      break;
    case 10:
      if (k == "components") return Key::Components;
      break;
    default:
      break;
  }
  return Key::Unknown;
}

struct Keys {
  const Json* at[kKeyCount] = {};
  const std::string* unknown = nullptr;  // the first key that is none of them
  const Json* operator[](Key k) const { return at[static_cast<std::size_t>(k)]; }
};

Keys sortKeys(const Json& j) {
  Keys keys;
  for (auto it = j.begin(); it != j.end(); ++it) {
    Key k = classify(it.key());
    if (k == Key::Unknown) {
      if (!keys.unknown) keys.unknown = &it.key();
    } else {
      keys.at[static_cast<std::size_t>(k)] = &*it;
    }
  }
  return keys;
}

// Reads objects, template instances and overrides into a Tree. One Expander
// serves one load: each template is expanded once and grafted per instance.
class Expander {
 public:
  explicit Expander(SceneFiles::Impl& files) : files_(files) {}

  Tree scene(const std::string& name) {
    std::string shown = files_.shown("scenes", name);
    if (std::string why = assetNameProblem(name); !why.empty())
      throw LoadError{"bad scene name '" + name + "': " + why};
    std::string error;
    DocumentCache::Miss miss;
    DocPtr doc = files_.cache.get(files_.pathOf("scenes", name), shown, error, miss);
    if (!doc)
      throw LoadError{miss == DocumentCache::Miss::NoFile ? "no scene file " + shown : error};

    Tree t;
    t.keep(doc);
    const Json& j = doc->json;
    if (!j.is_object())
      throw LoadError{doc->file + ": expected an object with \"scene\" and \"objects\", got " +
                      jsonTypeName(j)};
    const Json* objects = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "scene") {
        if (!it->is_string() || it->get_ref<const std::string&>() != name)
          throw LoadError{doc->file + ": \"scene\" must be the file's name, \"" + name + "\""};
      } else if (it.key() == "objects") {
        objects = &*it;
      } else {
        throw LoadError{doc->file + ": unknown key '" + it.key() + "'"};
      }
    }
    if (!objects || !objects->is_array())
      throw LoadError{doc->file + ": \"objects\" must be a list of objects"};
    // Objects take a hundred bytes or more of text; the text was read, so
    // its size fits in memory.
    t.nodes.reserve(static_cast<std::size_t>(doc->stamp.size / 128));
    for (std::size_t i = 0; i < objects->size(); ++i) addObject(t, (*objects)[i], -1, -1, *doc, i);
    return t;
  }

  // The expanded tree of one template, its root at node 0. `where` names the
  // place that asked for it, for messages.
  template <class Where>
  const Tree& prototype(const std::string& name, Where&& where) {
    auto it = protos_.find(name);
    if (it != protos_.end()) {
      if (!it->second->ready) {
        std::string chain;
        auto from = std::find(stack_.begin(), stack_.end(), name);
        for (auto s = from; s != stack_.end(); ++s) chain += *s + " -> ";
        throw LoadError{where() + ": template cycle: " + chain + name};
      }
      return it->second->tree;
    }
    if (std::string why = assetNameProblem(name); !why.empty())
      throw LoadError{where() + ": bad template name '" + name + "': " + why};
    std::string error;
    DocumentCache::Miss miss;
    DocPtr doc = files_.cache.get(files_.pathOf("templates", name), files_.shown("templates", name),
                                  error, miss);
    if (!doc) {
      if (miss == DocumentCache::Miss::NoFile)
        throw LoadError{where() + ": unknown template '" + name + "'"};
      throw LoadError{error};
    }
    auto& proto = protos_[name];
    proto = std::make_unique<Proto>();
    stack_.push_back(name);
    Tree& t = proto->tree;
    t.keep(doc);
    addObject(t, doc->json, -1, 0, *doc, 0, &name);
    stack_.pop_back();
    proto->ready = true;
    return t;
  }

 private:
  struct Proto {
    bool ready = false;
    Tree tree;
  };

  // Messages name the object by its path, worked out only when one is needed.
  [[noreturn]] static void fail(const Document& doc, const std::string& object,
                                const std::string& what) {
    throw LoadError{doc.file + ": object '" + object + "': " + what};
  }
  [[noreturn]] static void fail(const Document& doc, const Tree& t, int node,
                                const std::string& what) {
    fail(doc, t.pathOf(node), what);
  }
  [[noreturn]] static void failComponent(const Document& doc, const Tree& t, int node,
                                         const ClassInfo& info, const std::string& what) {
    throw LoadError{doc.file + ": object '" + t.pathOf(node) + "', component '" + info.name + "'" +
                    what};
  }

  static std::string childLabel(const Tree& t, int parent, const std::string& name) {
    return parent >= 0 ? t.pathOf(parent) + "/" + name : name;
  }

  static Vec3 readVec3(const Json& j, bool numberToo, const Document& doc, const Tree& t, int node,
                       const char* key) {
    if (numberToo && j.is_number()) return Vec3(j.get<float>());
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
      return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    fail(doc, t, node,
         std::string("'") + key + "': expected a list of 3 numbers" +
             (numberToo ? " or a number" : "") + ", got " + jsonTypeName(j));
  }

  // Tag, active flag and transform: what objects, instances and overrides
  // share.
  static void readCommon(Tree& t, int node, Key key, const Json& v, const Document& doc) {
    NodeSpec& n = t.nodes[node];
    switch (key) {
      case Key::Tag:
        if (!v.is_string())
          fail(doc, t, node, std::string("'tag': expected a string, got ") + jsonTypeName(v));
        n.tag = v.get<std::string>();
        n.has |= kHasTag;
        break;
      case Key::Active:
        if (!v.is_boolean())
          fail(doc, t, node, std::string("'active': expected a boolean, got ") + jsonTypeName(v));
        n.active = v.get<bool>();
        break;
      case Key::Position:
        n.position = readVec3(v, false, doc, t, node, "position");
        n.has |= kHasPosition;
        break;
      case Key::Rotation:
        n.rotation = readVec3(v, false, doc, t, node, "rotation");
        n.has |= kHasRotation;
        break;
      case Key::Scale:
        n.scale = readVec3(v, true, doc, t, node, "scale");
        n.has |= kHasScale;
        break;
      default:
        break;
    }
  }
  static void readCommon(Tree& t, int node, const Keys& keys, const Document& doc) {
    for (Key k : {Key::Tag, Key::Active, Key::Position, Key::Rotation, Key::Scale})
      if (const Json* v = keys[k]) readCommon(t, node, k, *v, doc);
  }

  // A valid object name, or nullptr.
  static const std::string* validObjectName(const Json& v, std::string& why) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      why = "\"name\" must be a non-empty string";
      return nullptr;
    }
    const std::string& name = v.get_ref<const std::string&>();
    if (name.find('/') != std::string::npos) {
      why = "a name cannot hold '/'";
      return nullptr;
    }
    return &name;
  }

  int link(Tree& t, int node, int parent) {
    t.nodes[node].parent = parent;
    if (parent >= 0) {
      t.nodes[parent].children.push_back(node);
    } else {
      t.roots.push_back(node);
    }
    return node;
  }

  // The limits are checked before an object (or a template's tree) is
  // added, so a file that nests too deep or multiplies templates into
  // millions of objects is refused before the memory or the stack is spent.
  [[noreturn]] void overLimit(const Document& doc, const std::string& object,
                              const std::string& what) {
    fail(doc, object, what);
  }
  void checkRoom(const Tree& t, int parent, const Tree* adding, const Document& doc,
                 const std::function<std::string()>& label) {
    const SceneLimits& limits = files_.limits;
    const int depth = (parent >= 0 ? t.nodes[parent].depth + 1 : 0) + (adding ? adding->height : 1);
    if (depth > limits.maxDepth || nesting_ > limits.maxDepth)
      overLimit(
          doc, label(),
          "objects nest deeper than the limit of " + std::to_string(limits.maxDepth) + " levels");
    const std::size_t count = t.nodes.size() + (adding ? adding->nodes.size() : 1);
    if (count > limits.maxObjects)
      overLimit(doc, label(),
                "the file expands to more than the limit of " + std::to_string(limits.maxObjects) +
                    " objects");
  }
  // One level of addObject on the stack while it lives.
  struct Nesting {
    int& n;
    explicit Nesting(int& count) : n(count) { ++n; }
    ~Nesting() { --n; }
  };

  // Appends the object `j` under `parent`; "./" paths in its own fields start
  // at `scope`. `defaultName` is set for a template file's root.
  int addObject(Tree& t, const Json& j, int parent, int scope, const Document& doc,
                std::size_t index, const std::string* defaultName = nullptr) {
    auto unnamed = [&] {
      return childLabel(t, parent, defaultName ? *defaultName : "#" + std::to_string(index));
    };
    if (!j.is_object())
      fail(doc, unnamed(), std::string("expected an object, got ") + jsonTypeName(j));
    const Nesting nesting(nesting_);
    const Keys keys = sortKeys(j);
    if (keys[Key::Template]) return addInstance(t, keys, parent, doc, index, defaultName);

    const std::string* name = defaultName;
    if (const Json* v = keys[Key::Name]) {
      std::string why;
      name = validObjectName(*v, why);
      if (!name) fail(doc, unnamed(), why);
    }
    if (!name) fail(doc, unnamed(), "missing \"name\"");
    checkRoom(t, parent, nullptr, doc, [&] { return childLabel(t, parent, *name); });
    int node = static_cast<int>(t.nodes.size());
    NodeSpec& made = t.nodes.emplace_back();
    made.name = *name;
    made.depth = parent >= 0 ? t.nodes[parent].depth + 1 : 0;
    t.height = std::max(t.height, made.depth + 1);
    link(t, node, parent);
    if (keys.unknown) fail(doc, t, node, "unknown key '" + *keys.unknown + "'");
    if (keys[Key::Overrides]) fail(doc, t, node, "'overrides' belongs to template instances");
    readCommon(t, node, keys, doc);
    if (const Json* v = keys[Key::Components]) addComponents(t, node, *v, scope, doc);
    if (const Json* v = keys[Key::Children]) addChildren(t, node, *v, scope, doc);
    return node;
  }

  void addChildren(Tree& t, int node, const Json& list, int scope, const Document& doc) {
    if (!list.is_array())
      fail(doc, t, node, std::string("'children': expected a list, got ") + jsonTypeName(list));
    for (std::size_t i = 0; i < list.size(); ++i) addObject(t, list[i], node, scope, doc, i);
  }

  void addComponents(Tree& t, int node, const Json& list, int scope, const Document& doc) {
    if (!list.is_array())
      fail(doc, t, node, std::string("'components': expected a list, got ") + jsonTypeName(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      auto label = [i] { return "component #" + std::to_string(i); };
      if (!c.is_object())
        fail(doc, t, node, label() + ": expected an object, got " + jsonTypeName(c));
      auto type = c.find("type");
      if (type == c.end() || !type->is_string())
        fail(doc, t, node, label() + ": missing \"type\" (the component's class)");
      const std::string& className = type->get_ref<const std::string&>();
      const ClassInfo* info = files_.findClass(className);
      if (!info) fail(doc, t, node, "unknown component type '" + className + "'");
      ComponentSpec spec{info, true, &doc.file, {}};
      spec.fields.reserve(c.size() - 1);
      readFields(spec, c, scope, doc, t, node, true);
      t.nodes[node].components.push_back(std::move(spec));
    }
  }

  // Field values (and "enabled") of one component entry or override.
  static void readFields(ComponentSpec& spec, const Json& c, int scope, const Document& doc,
                         const Tree& t, int node, bool skipType) {
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (skipType && std::string_view(key) == "type") continue;
      if (std::string_view(key) == "enabled") {
        if (!it->is_boolean())
          failComponent(
              doc, t, node, *spec.info,
              std::string(", field 'enabled': expected a boolean, got ") + jsonTypeName(*it));
        spec.enabled = it->get<bool>();
        continue;
      }
      const FieldInfo* f = spec.info->field(key);
      if (!f) failComponent(doc, t, node, *spec.info, ": unknown field '" + key + "'");
      auto index = static_cast<std::uint32_t>(f - spec.info->fields.data());
      setField(spec, index, *it, scope, doc.file);
    }
  }

  // Copies a template's tree under `parent`; returns the instance's root.
  int graft(Tree& t, const Tree& proto, int parent) {
    const int offset = static_cast<int>(t.nodes.size());
    const int below = parent >= 0 ? t.nodes[parent].depth + 1 : 0;
    t.height = std::max(t.height, below + proto.height);
    t.nodes.reserve(t.nodes.size() + proto.nodes.size());
    for (const NodeSpec& n : proto.nodes) {
      NodeSpec& c = t.nodes.emplace_back(n);
      c.depth += below;
      if (c.parent >= 0) c.parent += offset;
      for (int& ch : c.children) ch += offset;
      for (auto& comp : c.components)
        for (auto& f : comp.fields)
          if (f.scope >= 0) f.scope += offset;
    }
    for (const DocPtr& d : proto.docs) t.keep(d);
    t.nodes[offset].parent = -1;
    return link(t, offset, parent);
  }

  int addInstance(Tree& t, const Keys& keys, int parent, const Document& doc, std::size_t index,
                  const std::string* defaultName) {
    const Json& tv = *keys[Key::Template];
    const Json* nameValue = keys[Key::Name];
    // Until the template is read, an unnamed instance goes by its template's name.
    auto label = [&] {
      return childLabel(t, parent,
                        nameValue && nameValue->is_string() ? nameValue->get<std::string>()
                        : defaultName                       ? *defaultName
                        : tv.is_string()                    ? tv.get<std::string>()
                                                            : "#" + std::to_string(index));
    };
    if (!tv.is_string())
      fail(doc, label(), std::string("'template': expected a name, got ") + jsonTypeName(tv));
    const std::string* name = nullptr;
    if (nameValue) {
      std::string why;
      name = validObjectName(*nameValue, why);
      if (!name) fail(doc, label(), why);
    }
    const std::string& templateName = tv.get_ref<const std::string&>();
    if (nesting_ > files_.limits.maxDepth) checkRoom(t, parent, nullptr, doc, label);
    const Tree& proto =
        prototype(templateName, [&] { return doc.file + ": object '" + label() + "'"; });
    checkRoom(t, parent, &proto, doc, label);
    const int root = graft(t, proto, parent);
    if (name) t.nodes[root].name = *name;
    if (keys.unknown) fail(doc, t, root, "unknown key '" + *keys.unknown + "'");

    // Overrides and added objects written here start their "./" paths at
    // this instance.
    readCommon(t, root, keys, doc);
    if (const Json* v = keys[Key::Components]) addComponents(t, root, *v, root, doc);
    if (const Json* v = keys[Key::Children]) addChildren(t, root, *v, root, doc);
    if (const Json* v = keys[Key::Overrides]) applyOverrides(t, root, templateName, *v, doc);
    return root;
  }

  void applyOverrides(Tree& t, int root, const std::string& templateName, const Json& all,
                      const Document& doc) {
    if (!all.is_object())
      fail(doc, t, root, std::string("'overrides': expected an object, got ") + jsonTypeName(all));
    for (auto it = all.begin(); it != all.end(); ++it) {
      const std::string& rel = it.key();
      auto where = [&] { return "overrides '" + rel + "'"; };
      int target = t.findBelow(root, rel);
      if (target < 0)
        fail(doc, t, root,
             where() + ": template '" + templateName + "' has no object at that path");
      const Json& entry = *it;
      if (!entry.is_object())
        fail(doc, t, target, where() + ": expected an object, got " + jsonTypeName(entry));
      for (auto e = entry.begin(); e != entry.end(); ++e) {
        const std::string& key = e.key();
        Key k = classify(key);
        if (k == Key::Components) {
          addComponents(t, target, *e, root, doc);
        } else if (k == Key::Children) {
          addChildren(t, target, *e, root, doc);
        } else if (k == Key::Name || k == Key::Template || k == Key::Overrides) {
          fail(doc, t, target, where() + ": '" + key + "' cannot be overridden");
        } else if (k != Key::Unknown) {
          readCommon(t, target, k, *e, doc);
        } else {
          const ClassInfo* info = files_.findClass(key);
          if (!info)
            fail(doc, t, target, where() + ": unknown key or component type '" + key + "'");
          auto& comps = t.nodes[target].components;
          auto c = std::find_if(comps.begin(), comps.end(),
                                [&](const ComponentSpec& s) { return s.info == info; });
          if (c == comps.end())
            fail(doc, t, target, where() + ": no component '" + key + "' to override");
          if (!e->is_object())
            fail(
                doc, t, target,
                where() + ": '" + key + "': expected an object of fields, got " + jsonTypeName(*e));
          readFields(*c, *e, root, doc, t, target, false);
        }
      }
    }
  }
  SceneFiles::Impl& files_;
  std::unordered_map<std::string, std::unique_ptr<Proto>> protos_;
  std::vector<std::string> stack_;
  int nesting_ = 0;  // addObject calls on the stack, through templates too
};

// --- building engine objects from a tree -------------------------------------

enum class Mode {
  Scene,          // a whole scene, under the staging root; paths within the tree
  Template,       // an instance in the live scene; absolute paths in the live scene
  CheckTemplate,  // a template on its own; absolute paths are skipped
};

std::string withoutStaging(std::string s) {
  const std::string prefix = std::string(kStagingName) + "/";
  for (auto p = s.find(prefix); p != std::string::npos; p = s.find(prefix, p))
    s.erase(p, prefix.size());
  return s;
}

class TreeContext final : public FieldContext {
 public:
  TreeContext(Engine& engine, const Tree& tree, const std::vector<GameObject*>& objects, Mode mode,
              SceneFiles::Impl& files)
      : engine_(engine), tree_(tree), objects_(objects), mode_(mode), files_(files) {}

  int scope = -1;

  GameObject* resolveObject(std::string_view path) override {
    if (path == "." || path.starts_with("./")) {
      if (scope < 0) throwFieldError("'" + std::string(path) + "': './' paths belong in templates");
      int n = tree_.findBelow(scope, path.size() > 2 ? path.substr(2) : std::string_view());
      return n >= 0 ? objects_[n] : nullptr;
    }
    if (mode_ == Mode::Template) return engine_.find(path);
    if (mode_ == Mode::CheckTemplate) throw SkipField{};
    if (paths_.empty()) indexPaths();
    auto it = paths_.find(path);
    return it != paths_.end() ? objects_[it->second] : nullptr;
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
  // Every object's path from the scene root; of several with one path, the
  // first in file order.
  void indexPaths() {
    const std::vector<int> order = tree_.preorder();
    pathText_.resize(tree_.nodes.size());  // never grows again: the views stay valid
    paths_.reserve(order.size());
    for (int n : order) {
      const NodeSpec& spec = tree_.nodes[n];
      std::string& p = pathText_[n];
      if (spec.parent >= 0) {
        p.reserve(pathText_[spec.parent].size() + 1 + spec.name.size());
        p.append(pathText_[spec.parent]).append(1, '/');
      }
      p.append(spec.name);
      paths_.emplace(std::string_view(p), n);
    }
  }

  Engine& engine_;
  const Tree& tree_;
  const std::vector<GameObject*>& objects_;
  Mode mode_;
  SceneFiles::Impl& files_;
  std::vector<std::string> pathText_;  // by node
  std::unordered_map<std::string_view, int> paths_;
  std::unordered_map<std::string, bool> templates_;
  std::unordered_map<std::string, bool> clips_;
};

struct BuildScope {
  explicit BuildScope(Engine& e) : engine(e) { engine.beginBuild(); }
  ~BuildScope() { engine.endBuild(); }
  Engine& engine;
};

// Creates every object and component of `tree` under `parent` (inert: the
// engine is building), then sets every field, then runs the data checks.
// `objects` gets the object of each node. Returns "" or the first error.
std::string buildTree(Engine& engine, const Tree& tree, GameObject* parent, Mode mode,
                      SceneFiles::Impl& files, std::vector<GameObject*>& objects) {
  BuildScope building(engine);
  const std::vector<int> order = tree.preorder();
  objects.assign(tree.nodes.size(), nullptr);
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
    for (const ComponentSpec& c : spec.components) {
      Component& made = o.addComponent(c.info->name);
      if (!c.enabled) made.setEnabled(false);
    }
  }

  auto where = [&](int n, const ComponentSpec& c, const std::string& file) {
    return file + ": object '" + tree.pathOf(n) + "', component '" + c.info->name + "'";
  };

  TreeContext ctx(engine, tree, objects, mode, files);
  for (int n : order) {
    const auto& comps = tree.nodes[n].components;
    for (std::size_t k = 0; k < comps.size(); ++k) {
      Component& made = *objects[n]->components()[k];
      for (const FieldValue& f : comps[k].fields) {
        const FieldInfo& field = comps[k].info->fields[f.field];
        ctx.scope = f.scope;
        std::string what;
        try {
          field.read(made, *f.value, ctx);
          continue;
        } catch (const SkipField&) {
          continue;
        } catch (const FieldError& e) {
          what = e.message;
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
          what = "the value could not be set";
        }
        return where(n, comps[k], *f.file) + ", field '" + field.name +
               "': " + withoutStaging(what);
      }
    }
  }

  for (int n : order) {
    const auto& comps = tree.nodes[n].components;
    for (std::size_t k = 0; k < comps.size(); ++k) {
      const Component& made = *objects[n]->components()[k];
      for (const DataCheck& check : comps[k].info->checks) {
        std::string what;
        try {
          what = check(made);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
          what = "its data check failed";
        }
        if (!what.empty()) return where(n, comps[k], *comps[k].file) + ": " + withoutStaging(what);
      }
    }
  }
  return "";
}

// Moves the new scene's roots out of the staging root once the old scene is gone.
class FilePlan final : public Engine::ScenePlan {
 public:
  FilePlan(ObjectRef staging, std::vector<ObjectRef> roots)
      : staging_(staging), roots_(std::move(roots)) {}
  ~FilePlan() override {
    if (Engine::exists())
      if (GameObject* s = staging_.get()) Engine::current().destroy(*s);
  }
  std::string build(Engine& engine) override {
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (const ObjectRef& r : roots_)
      if (GameObject* o = r.get()) {
        o->setParent(nullptr, false);
        roots.push_back(o);
      }
    if (GameObject* s = staging_.get()) engine.destroy(*s);
    for (GameObject* o : roots) engine.activate(*o);
    return "";
  }

 private:
  ObjectRef staging_;
  std::vector<ObjectRef> roots_;
};

// A staging root: built inert, survives the unload, removed at the end of
// the frame.
GameObject& makeStaging(Engine& engine) {
  BuildScope building(engine);
  GameObject& s = engine.createObject(std::string(kStagingName));
  engine.dontDestroyOnLoad(s);
  return s;
}

}  // namespace

// --- SceneFiles ------------------------------------------------------------

SceneFiles::SceneFiles(std::string assetsDir)
    : impl_(std::make_unique<Impl>(std::move(assetsDir))) {}
SceneFiles::~SceneFiles() = default;

const std::string& SceneFiles::assetsDir() const {
  return impl_->assetsDir;
}

void SceneFiles::setLimits(const SceneLimits& limits) {
  impl_->limits = limits;
}

const SceneLimits& SceneFiles::limits() const {
  return impl_->limits;
}

void SceneFiles::clearCache() {
  impl_->cache.clear();
}

std::string SceneFiles::shownPath(std::string_view folder, std::string_view name) const {
  return impl_->shown(folder, name);
}

std::unique_ptr<Engine::ScenePlan> SceneFiles::planScene(Engine& engine, const std::string& name,
                                                         std::string& error) {
  Tree tree;
  try {
    tree = Expander(*impl_).scene(name);
  } catch (const LoadError& e) {
    error = e.message;
    return nullptr;
  }
  GameObject& staging = makeStaging(engine);
  std::vector<GameObject*> objects;
  error = buildTree(engine, tree, &staging, Mode::Scene, *impl_, objects);
  if (!error.empty()) {
    engine.destroy(staging);
    return nullptr;
  }
  std::vector<ObjectRef> roots;
  roots.reserve(tree.roots.size());
  for (int r : tree.roots) roots.push_back(objects[r]->ref());
  return std::make_unique<FilePlan>(staging.ref(), std::move(roots));
}

GameObject* SceneFiles::buildTemplate(Engine& engine, const std::string& name, GameObject* parent,
                                      std::string& error) {
  if (!impl_->templateExists(name)) {
    error = "no template file " + impl_->shown("templates", name);
    return nullptr;
  }
  Expander expander(*impl_);
  const Tree* tree = nullptr;
  try {
    tree = &expander.prototype(name, [&] { return "template '" + name + "'"; });
  } catch (const LoadError& e) {
    error = e.message;
    return nullptr;
  }
  std::vector<GameObject*> objects;
  error = buildTree(engine, *tree, parent, Mode::Template, *impl_, objects);
  GameObject* root = objects.empty() ? nullptr : objects[0];
  if (!error.empty()) {
    if (root) {
      // Out of the parent at once, gone at the end of the frame.
      GameObject& bin = makeStaging(engine);
      root->setParent(&bin, false);
      engine.destroy(bin);
    }
    return nullptr;
  }
  return root;
}

void SceneFiles::install(Engine& engine) {
  engine.setLoaders([this](Engine& e, const std::string& name,
                           std::string& error) { return planScene(e, name, error); },
                    [this](Engine& e, const std::string& name, GameObject* parent,
                           std::string& error) { return buildTemplate(e, name, parent, error); });
}

std::string SceneFiles::checkScene(Engine& engine, const std::string& name) {
  std::string error;
  planScene(engine, name, error);  // the plan, if any, removes its objects
  return error;
}

std::string SceneFiles::checkTemplate(Engine& engine, const std::string& name) {
  Expander expander(*impl_);
  try {
    const Tree& tree = expander.prototype(name, [&] { return impl_->shown("templates", name); });
    GameObject& staging = makeStaging(engine);
    std::vector<GameObject*> objects;
    std::string error = buildTree(engine, tree, &staging, Mode::CheckTemplate, *impl_, objects);
    engine.destroy(staging);
    return error;
  } catch (const LoadError& e) {
    return e.message;
  }
}

// --- checking every file ---------------------------------------------------

namespace {

// scenes/order.json names the first scene for the front ends; it is not a scene.
constexpr std::string_view kSceneOrderFile = "order";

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
  std::unique_ptr<Engine> ownEngine;
  std::unique_ptr<Platform> ownPlatform;
  if (!Engine::exists()) {
    Engine::Options options;
    options.assetsDir = assetsDir;
    ownEngine = std::make_unique<Engine>(options);
    ownPlatform = std::make_unique<Platform>(*ownEngine, assetsDir);
  }
  Engine& engine = Engine::current();
  SceneFiles files(assetsDir);
  int failures = 0;
  auto report = [&](const std::string& shown, const std::string& error) {
    if (error.empty()) {
      std::cout << "ok " << shown << "\n";
    } else {
      std::cout << error << "\n";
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
