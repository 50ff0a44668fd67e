/*
 * Expands a scene's JSON into one flat SceneTree, with a copy of the template's tree wherever an
 * object names one. scene() hands each entry to addObject, which builds a node or, when a
 * "template" key is present, passes it to addInstance. That takes the finished tree from
 * prototype, grafts a copy and applies the instance's own values on top. These methods call one
 * another recursively, sharing protos_ (trees already built), stack_ (templates being built) and
 * nesting_ (call depth). Field values are given pointers into the parsed documents, so a tree
 * keeps those documents. The first error ends the expansion and is returned as a value.
 */
#include "platform/scenefile/Expander.h"

#include <algorithm>

namespace ud {

// The keys an object, an instance or an override may have. Sorting each
// key once keeps a 5,000-object file from paying a string compare per key
// per candidate.
enum class Expander::Key : std::uint8_t {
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
  // Must stay last: kKeyCount takes this value as the number of real keys, so a key placed after
  // it would index past the end of Keys::at.
  Unknown
};

namespace {

using Key = Expander::Key;
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Unknown);

// The length picks the few literals worth comparing: "rotation", with 8 characters, is compared
// with at most four. A new key must go under the case of its own length, or it will never match.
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

// Messages name the object by its path, worked out only when one is needed.
Error objectError(const Document& doc, const std::string& object, std::string what) {
  return fail(std::move(what), doc.file + ": object '" + object + "'");
}
Error objectError(const Document& doc, const SceneTree& t, int node, std::string what) {
  return objectError(doc, t.pathOf(node), std::move(what));
}
Error componentError(const Document& doc, const SceneTree& t, int node, const ClassInfo& info,
                     std::string what, std::string_view field = {}) {
  std::string where = doc.file + ": object '" + t.pathOf(node) + "', component '" + info.name + "'";
  if (!field.empty()) where += ", field '" + std::string(field) + "'";
  return fail(std::move(what), std::move(where));
}

// The path of an object that is not in the tree yet, so pathOf cannot be asked for it. A negative
// parent means a root, whose path is just its name.
std::string childLabel(const SceneTree& t, int parent, const std::string& name) {
  return parent >= 0 ? t.pathOf(parent) + "/" + name : name;
}

Result<Vec3> readVec3(const JsonNode& j, bool numberToo, const Document& doc, const SceneTree& t,
                      int node, const char* key) {
  // A single number fills all three components, so 2 reads as (2, 2, 2). Only scale is read with
  // numberToo set; a position or rotation must be a list of exactly 3 numbers.
  if (numberToo && j.isNumber()) return Vec3(j.toFloat());
  if (j.isArray() && j.size() == 3 && j[0].isNumber() && j[1].isNumber() && j[2].isNumber())
    return Vec3(j[0].toFloat(), j[1].toFloat(), j[2].toFloat());
  return objectError(doc, t, node,
                     std::string("'") + key + "': expected a list of 3 numbers" +
                         (numberToo ? " or a number" : "") + ", got " + j.typeName());
}

// Tag, active flag and transform: what objects, instances and overrides
// share.
Status readCommon(SceneTree& t, int node, Key key, const JsonNode& v, const Document& doc) {
  NodeSpec& n = t.nodes[node];
  switch (key) {
    case Key::Tag:
      if (!v.isString())
        return objectError(doc, t, node,
                           std::string("'tag': expected a string, got ") + v.typeName());
      n.tag = v.str();
      // The has bits are only ever added. An instance starts with the bits copied from its
      // template, and each value written on the instance or in an override adds its own. "active"
      // has no such bit.
      n.has |= kHasTag;
      break;
    case Key::Active:
      if (!v.isBool())
        return objectError(doc, t, node,
                           std::string("'active': expected a boolean, got ") + v.typeName());
      n.active = v.boolean();
      break;
    case Key::Position:
    case Key::Rotation:
    case Key::Scale: {
      const bool scale = key == Key::Scale;
      const char* label = key == Key::Position   ? "position"
                          : key == Key::Rotation ? "rotation"
                                                 : "scale";
      Result<Vec3> value = readVec3(v, scale, doc, t, node, label);
      if (!value) return value.error();
      if (key == Key::Position) {
        n.position = *value;
        n.has |= kHasPosition;
      } else if (key == Key::Rotation) {
        n.rotation = *value;
        n.has |= kHasRotation;
      } else {
        n.scale = *value;
        n.has |= kHasScale;
      }
      break;
    }
    // Callers pass only the five keys handled above, so any other key would be ignored here
    // without an error.
    default:
      break;
  }
  return {};
}

// A valid object name, or why it is not one.
Result<std::string_view> validObjectName(const JsonNode& v) {
  // The type is tested before str() is called. The error says only what is wrong; the caller adds
  // the file and the object's path. A '/' is refused because paths join names with it.
  if (!v.isString() || v.str().empty()) return fail("\"name\" must be a non-empty string");
  if (v.str().find('/') != std::string_view::npos) return fail("a name cannot hold '/'");
  return v.str();
}

// Hooks up the parent in both directions, or lists the node as a root when there is none. Depth is
// not touched, so callers must set it themselves.
int link(SceneTree& t, int node, int parent) {
  t.nodes[node].parent = parent;
  if (parent >= 0) {
    t.nodes[parent].addChild(parent, node);
  } else {
    t.roots.push_back(node);
  }
  return node;
}

// Copies a template's tree under `parent`; returns the instance's root.
int graft(SceneTree& t, const SceneTree& proto, int parent) {
  // Indices shift by the tree's current size. With 10 nodes present, a template whose nodes have
  // parents -1, 0, 1 lands at 10, 11, 12 with parents 10 and 11 for the last two. Depths shift in
  // the same way: under a parent of depth 2 the copied root gets depth 3.
  const int offset = static_cast<int>(t.nodes.size());
  const int below = parent >= 0 ? t.nodes[parent].depth + 1 : 0;
  t.height = std::max(t.height, below + proto.height);
  // proto is never t itself, because prototype refuses a template that is still being built;
  // otherwise appending to t.nodes could invalidate this loop.
  for (const NodeSpec& n : proto.nodes) {
    NodeSpec& c = t.nodes.emplace_back(n);
    c.depth += below;
    if (c.parent >= 0) c.parent += offset;
  }
  // The copied components still refer to the template's documents, so this tree has to hold on to
  // them too.
  for (const DocPtr& d : proto.docs) t.keep(d);
  t.nodes[static_cast<std::size_t>(offset)].parent = -1;
  return link(t, offset, parent);
}

// Field values (and "enabled") of one component entry or override.
Status readFields(ComponentSpec& spec, const JsonNode& c, int scope, const Document& doc,
                  const SceneTree& t, int node, bool skipType) {
  // Entries are applied in the order written. A failure returns at once and leaves the earlier
  // fields set, so the caller must give up on the whole tree.
  for (std::size_t i = 0; i < c.size(); ++i) {
    const std::string_view key = c.key(i);
    const JsonNode& v = c.value(i);
    // In a "components" entry, "type" has already chosen the class. In an override it is not
    // skipped and is looked up like any field name.
    if (skipType && key == "type") continue;
    // Taken before the field lookup, so a class field called "enabled" could not be set from a
    // file.
    if (key == "enabled") {
      if (!v.isBool())
        return componentError(doc, t, node, *spec.info,
                              std::string("expected a boolean, got ") + v.typeName(), "enabled");
      spec.enabled = v.boolean();
      continue;
    }
    const FieldInfo* f = spec.info->field(key);
    if (!f)
      return componentError(doc, t, node, *spec.info, "unknown field '" + std::string(key) + "'");
    // The index is the distance from the start of info->fields, so field() must return a pointer
    // into that very array.
    auto index = static_cast<std::uint32_t>(f - spec.info->fields.data());
    // Made here, where the scene may be read ahead on a worker, only for
    // the fields that cannot read the file's node themselves.
    const Json* value = f->readNode ? nullptr : &doc.json(v);
    // The scope is stored as a distance, not as a node index: an object at 12 inside an instance
    // rooted at 10 stores 2. Grafting moves both ends by the same offset, so the number still
    // holds in the copy. -1 means there is no scope, as for objects written directly in a scene
    // file.
    setField(spec, {index, scope < 0 ? -1 : node - scope, &v, value, &doc, &doc.file});
  }
  return {};
}

}  // namespace

// Sorts an object's keys in one pass, so that the rest can be handled in a fixed order whatever
// order the file uses. If a key occurs twice, the later value wins. An unknown key is only noted
// here, because the error needs the object's path. The pointers lead into the JSON document, which
// must outlive this struct.
struct Expander::Keys {
  const JsonNode* at[kKeyCount] = {};
  std::string_view unknown;  // the first key that is none of them
  bool hasUnknown = false;
  const JsonNode* operator[](Key k) const { return at[static_cast<std::size_t>(k)]; }

  explicit Keys(const JsonNode& j) {
    for (std::size_t i = 0; i < j.size(); ++i) {
      Key k = classify(j.key(i));
      if (k == Key::Unknown) {
        if (!hasUnknown) unknown = j.key(i), hasUnknown = true;
      } else {
        at[static_cast<std::size_t>(k)] = &j.value(i);
      }
    }
  }

  // The fixed order makes the first error reported independent of the file's key order. The call
  // needs the ud:: prefix because this member's name hides the free function.
  Status readCommon(SceneTree& t, int node, const Document& doc) const {
    for (Key k : {Key::Tag, Key::Active, Key::Position, Key::Rotation, Key::Scale})
      if (const JsonNode* v = (*this)[k])
        if (Status s = ud::readCommon(t, node, k, *v, doc); !s) return s;
    return {};
  }
};

Result<SceneTree> Expander::scene(const std::string& name) {
  std::string shown = files_.shown("scenes", name);
  // The name is checked before a path is built from it.
  if (Status named = checkAssetName(name); !named)
    return fail("bad scene name '" + name + "': " + named.error().what);
  Result<DocPtr> read = files_.cache.get(files_.pathOf("scenes", name), shown);
  if (!read) return read.error();
  // A read can succeed with a null document, which means that the file does not exist; a real read
  // failure was returned just above.
  if (!*read) return fail("no scene file " + shown);
  const DocPtr& doc = *read;

  SceneTree t;
  t.keep(doc);
  const JsonNode& j = doc->root();
  if (!j.isObject())
    return fail(
        std::string("expected an object with \"scene\" and \"objects\", got ") + j.typeName(),
        doc->file);
  // Only remembered in the loop, so "objects" may stand anywhere in the file; a missing or wrongly
  // typed value is caught afterwards.
  const JsonNode* objects = nullptr;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.key(i);
    if (key == "scene") {
      if (!j.value(i).isString() || j.value(i).str() != name)
        return fail("\"scene\" must be the file's name, \"" + name + "\"", doc->file);
    } else if (key == "objects") {
      objects = &j.value(i);
    } else {
      return fail("unknown key '" + std::string(key) + "'", doc->file);
    }
  }
  if (!objects || !objects->isArray())
    return fail("\"objects\" must be a list of objects", doc->file);
  // Objects take a hundred bytes or more of text. The file was read whole,
  // so its size fits in memory's size type.
  t.nodes.reserve(static_cast<std::size_t>(doc->stamp.size / 128));
  // Scene roots have neither parent nor scope, hence -1 twice. The index serves only to name an
  // entry without a usable name, as in "#3".
  for (std::size_t i = 0; i < objects->size(); ++i)
    if (Result<int> added = addObject(t, (*objects)[i], -1, -1, *doc, i); !added)
      return added.error();
  return t;
}

// Builds a template's tree on first use and returns the same tree from then on. Callers must copy
// it, as graft does, and not change it. `where` is a function so that the location text is only
// put together for an error.
Result<const SceneTree*> Expander::prototype(const std::string& name,
                                             const std::function<std::string()>& where) {
  auto it = protos_.find(name);
  if (it != protos_.end()) {
    // A template that reaches itself finds its own entry here, not yet ready. The chain starts at
    // its first place on the stack, leaving out templates that merely led there: with x, a, b on
    // the stack and a asked for again, the message reads "a -> b -> a".
    if (!it->second->ready) {
      std::string chain;
      auto from = std::find(stack_.begin(), stack_.end(), name);
      for (auto s = from; s != stack_.end(); ++s) chain += *s + " -> ";
      return fail("template cycle: " + chain + name, where());
    }
    return &it->second->tree;
  }
  if (Status named = checkAssetName(name); !named)
    return fail("bad template name '" + name + "': " + named.error().what, where());
  Result<DocPtr> read =
      files_.cache.get(files_.pathOf("templates", name), files_.shown("templates", name));
  if (!read) return read.error();
  if (!*read) return fail("unknown template '" + name + "'", where());
  const DocPtr& doc = *read;
  // The entry is made before the objects are expanded, so that a cycle finds it. Nested templates
  // may add entries while this reference is in use, so protos_ must be a container that keeps
  // references valid through inserts.
  auto& proto = protos_[name];
  proto = std::make_unique<Proto>();
  stack_.push_back(name);
  SceneTree& t = proto->tree;
  t.keep(doc);
  // A template is built in a tree of its own, so its root is node 0 and scope 0 makes "./" paths
  // start there. The file name stands in when the root has no "name".
  if (Result<int> root = addObject(t, doc->root(), -1, 0, *doc, 0, &name); !root)
    return root.error();
  stack_.pop_back();
  // Set only after the whole tree was built, so a partly expanded one is never handed out.
  proto->ready = true;
  return &t;
}

// The limits are checked before an object (or a template's tree) is added,
// so a file that nests too deep or multiplies templates into millions of
// objects is refused before the memory or the stack is spent.
Status Expander::checkRoom(const SceneTree& t, int parent, const SceneTree* adding,
                           const Document& doc, const std::function<std::string()>& label) const {
  // A null `adding` stands for a single object, which has height 1. Adding a template of height 3
  // under a parent of depth 2 gives 3 + 3 = 6 levels.
  const SceneLimits& limits = files_.limits;
  const int depth = (parent >= 0 ? t.nodes[parent].depth + 1 : 0) + (adding ? adding->height : 1);
  // nesting_ is tested as well because each template is built in a separate tree. A long chain of
  // templates deepens the call stack while every tree involved is still shallow.
  if (depth > limits.maxDepth || nesting_ > limits.maxDepth)
    return objectError(
        doc, label(),
        "objects nest deeper than the limit of " + std::to_string(limits.maxDepth) + " levels");
  const std::size_t count = t.nodes.size() + (adding ? adding->nodes.size() : 1);
  if (count > limits.maxObjects)
    return objectError(doc, label(),
                       "the file expands to more than the limit of " +
                           std::to_string(limits.maxObjects) + " objects");
  return {};
}

namespace {

// One level of addObject on the stack while it lives.
struct Nesting {
  // Counting in the constructor and destructor restores the number on every way out of addObject,
  // including the many early error returns.
  int& n;
  explicit Nesting(int& count) : n(count) { ++n; }
  ~Nesting() { --n; }
};

}  // namespace

// Appends the object `j` under `parent`; "./" paths in its own fields start
// at `scope`. `defaultName` is set for a template file's root.
Result<int> Expander::addObject(SceneTree& t, const JsonNode& j, int parent, int scope,
                                const Document& doc, std::size_t index,
                                const std::string* defaultName) {
  // Names the object in errors raised before its own name is known to be valid.
  auto unnamed = [&] {
    return childLabel(t, parent, defaultName ? *defaultName : "#" + std::to_string(index));
  };
  if (!j.isObject())
    return objectError(doc, unnamed(), std::string("expected an object, got ") + j.typeName());
  // Must come before the template branch, so that instances and the templates they pull in count
  // towards the nesting limit too.
  const Nesting nesting(nesting_);
  const Keys keys(j);
  if (keys[Key::Template]) return addInstance(t, keys, parent, doc, index, defaultName);

  std::string name = defaultName ? *defaultName : std::string();
  // A written name wins over the default, so a template's root may be called something other than
  // its file.
  if (const JsonNode* v = keys[Key::Name]) {
    Result<std::string_view> valid = validObjectName(*v);
    if (!valid) return objectError(doc, unnamed(), valid.error().what);
    name = *valid;
  }
  if (!defaultName && !keys[Key::Name]) return objectError(doc, unnamed(), "missing \"name\"");
  if (Status s = checkRoom(t, parent, nullptr, doc, [&] { return childLabel(t, parent, name); });
      !s)
    return s.error();
  int node = static_cast<int>(t.nodes.size());
  // This reference is good only until the next append to t.nodes. It is last used before link, and
  // everything after that goes by index, because adding children may move the nodes.
  NodeSpec& made = t.nodes.emplace_back();
  made.name = std::move(name);
  made.depth = parent >= 0 ? t.nodes[parent].depth + 1 : 0;
  t.height = std::max(t.height, made.depth + 1);
  link(t, node, parent);
  // Reported only now because the message takes the object's path from the tree, which needs the
  // node linked in.
  if (keys.hasUnknown)
    return objectError(doc, t, node, "unknown key '" + std::string(keys.unknown) + "'");
  if (keys[Key::Overrides])
    return objectError(doc, t, node, "'overrides' belongs to template instances");
  if (Status s = keys.readCommon(t, node, doc); !s) return s.error();
  if (const JsonNode* v = keys[Key::Components])
    if (Status s = addComponents(t, node, *v, scope, doc); !s) return s.error();
  if (const JsonNode* v = keys[Key::Children])
    if (Status s = addChildren(t, node, *v, scope, doc); !s) return s.error();
  return node;
}

Status Expander::addChildren(SceneTree& t, int node, const JsonNode& list, int scope,
                             const Document& doc) {
  if (!list.isArray())
    return objectError(doc, t, node,
                       std::string("'children': expected a list, got ") + list.typeName());
  // The scope is passed on unchanged, so every object nested here starts its "./" paths at the
  // same node as its parent does.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Result<int> added = addObject(t, list[i], node, scope, doc, i); !added)
      return added.error();
  return {};
}

Status Expander::addComponents(SceneTree& t, int node, const JsonNode& list, int scope,
                               const Document& doc) {
  if (!list.isArray())
    return objectError(doc, t, node,
                       std::string("'components': expected a list, got ") + list.typeName());
  // Entries are appended to whatever the node already has. On an instance or an override target
  // they join the template's components and replace none.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const JsonNode& c = list[i];
    auto label = [i] { return "component #" + std::to_string(i); };
    if (!c.isObject())
      return objectError(doc, t, node, label() + ": expected an object, got " + c.typeName());
    const JsonNode* type = c.find("type");
    if (!type || !type->isString())
      return objectError(doc, t, node, label() + ": missing \"type\" (the component's class)");
    const ClassInfo* info = files_.findClass(type->str());
    if (!info)
      return objectError(doc, t, node, "unknown component type '" + std::string(type->str()) + "'");
    ComponentSpec spec{info, true, &doc.file, {}};
    // "type" was found above, so size() is at least 1 and the subtraction cannot wrap. The result
    // is an upper bound, since "enabled" takes no field slot.
    spec.fields.reserve(c.size() - 1);
    if (Status s = readFields(spec, c, scope, doc, t, node, true); !s) return s;
    t.nodes[node].editComponents().push_back(std::move(spec));
  }
  return {};
}

Result<int> Expander::addInstance(SceneTree& t, const Keys& keys, int parent, const Document& doc,
                                  std::size_t index, const std::string* defaultName) {
  const JsonNode& tv = *keys[Key::Template];
  const JsonNode* nameValue = keys[Key::Name];
  // Until the template is read, an unnamed instance goes by its template's name.
  auto label = [&] {
    // Tries the written name, the default name, the template's name and finally the index. A
    // default exists here when a template file's root is itself an instance.
    return childLabel(t, parent,
                      nameValue && nameValue->isString() ? std::string(nameValue->str())
                      : defaultName                      ? *defaultName
                      : tv.isString()                    ? std::string(tv.str())
                                                         : "#" + std::to_string(index));
  };
  if (!tv.isString())
    return objectError(doc, label(),
                       std::string("'template': expected a name, got ") + tv.typeName());
  // Stays empty when no name is written; the grafted root then keeps the name that came with the
  // template.
  std::optional<std::string_view> name;
  if (nameValue) {
    Result<std::string_view> valid = validObjectName(*nameValue);
    if (!valid) return objectError(doc, label(), valid.error().what);
    name = *valid;
  }
  const std::string templateName(tv.str());
  // prototype may recurse before the template's size is known, so excess nesting has to be stopped
  // here. The nesting test inside checkRoom then fails and supplies the error.
  if (nesting_ > files_.limits.maxDepth)
    if (Status s = checkRoom(t, parent, nullptr, doc, label); !s) return s.error();
  Result<const SceneTree*> proto =
      prototype(templateName, [&] { return doc.file + ": object '" + label() + "'"; });
  if (!proto) return proto.error();
  // The second check needs the finished template, whose height and node count decide whether the
  // copy fits.
  if (Status s = checkRoom(t, parent, *proto, doc, label); !s) return s.error();
  const int root = graft(t, **proto, parent);
  if (name) t.nodes[root].name = *name;
  if (keys.hasUnknown)
    return objectError(doc, t, root, "unknown key '" + std::string(keys.unknown) + "'");

  // Overrides and added objects written here start their "./" paths at
  // this instance.
  if (Status s = keys.readCommon(t, root, doc); !s) return s.error();
  if (const JsonNode* v = keys[Key::Components])
    if (Status s = addComponents(t, root, *v, root, doc); !s) return s.error();
  if (const JsonNode* v = keys[Key::Children])
    if (Status s = addChildren(t, root, *v, root, doc); !s) return s.error();
  // Applied last, so override paths are looked up in a tree that already holds the components and
  // children added just above.
  if (const JsonNode* v = keys[Key::Overrides])
    if (Status s = applyOverrides(t, root, templateName, *v, doc); !s) return s.error();
  return root;
}

Status Expander::applyOverrides(SceneTree& t, int root, const std::string& templateName,
                                const JsonNode& all, const Document& doc) {
  if (!all.isObject())
    return objectError(doc, t, root,
                       std::string("'overrides': expected an object, got ") + all.typeName());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string rel(all.key(i));
    const std::string where = "overrides '" + rel + "'";
    int target = t.findBelow(root, rel);
    if (target < 0)
      return objectError(doc, t, root,
                         where + ": template '" + templateName + "' has no object at that path");
    const JsonNode& entry = all.value(i);
    if (!entry.isObject())
      return objectError(doc, t, target, where + ": expected an object, got " + entry.typeName());
    // Unlike the keys of an object, these take effect in the order written. An entry can add a
    // component under "components" and then override it by a later key, but not the other way
    // round.
    for (std::size_t e = 0; e < entry.size(); ++e) {
      const std::string_view key = entry.key(e);
      const JsonNode& v = entry.value(e);
      Key k = classify(key);
      Status s;
      if (k == Key::Components) {
        s = addComponents(t, target, v, root, doc);
      } else if (k == Key::Children) {
        s = addChildren(t, target, v, root, doc);
      } else if (k == Key::Name || k == Key::Template || k == Key::Overrides) {
        s = objectError(doc, t, target,
                        where + ": '" + std::string(key) + "' cannot be overridden");
      } else if (k != Key::Unknown) {
        s = readCommon(t, target, k, v, doc);
      } else {
        // Any key that is not an object key is taken as a component class, so a class named like
        // one of those keys could not be overridden.
        const ClassInfo* info = files_.findClass(key);
        if (!info)
          return objectError(doc, t, target,
                             where + ": unknown key or component type '" + std::string(key) + "'");
        const auto& comps = t.nodes[target].components();
        // Classes are compared by pointer, so findClass must return the same ClassInfo for a name
        // each time. If the object has several components of the class, only the first is changed.
        auto found = std::find_if(comps.begin(), comps.end(),
                                  [&](const ComponentSpec& spec) { return spec.info == info; });
        if (found == comps.end())
          return objectError(doc, t, target,
                             where + ": no component '" + std::string(key) + "' to override");
        if (!v.isObject())
          return objectError(doc, t, target,
                             where + ": '" + std::string(key) +
                                 "': expected an object of fields, got " + v.typeName());
        // The position is carried over as an index, so that it does not depend on an iterator from
        // components() staying valid across editComponents().
        const auto at = found - comps.begin();
        s = readFields(t.nodes[target].editComponents()[static_cast<std::size_t>(at)], v, root, doc,
                       t, target, false);
      }
      // One check serves all the branches that leave their result in s; the first failure ends the
      // overrides.
      if (!s) return s;
    }
  }
  return {};
}

}  // namespace ud
