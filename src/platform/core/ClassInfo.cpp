/*
 * Turns JSON values into typed component members and keeps the registry in which classes, fields
 * and operations are found by name. A read checks the JSON's type first and reports a mismatch as
 * a failed Status, often worded with jsonTypeName. Object paths, clips and templates need more
 * than the JSON, so their reads also ask the FieldContext. Classes enter the registry through
 * store and are looked up through find, under one shared lock.
 */
#include "platform/core/FieldCodecs.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "platform/core/AssetName.h"

namespace ud {

const char* jsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

Status Codec<std::int32_t>::read(std::int32_t& v, const Json& j, FieldContext&) {
  // Goes through 64 bits so that 3000000000 is seen as out of range instead of wrapping in the
  // cast.
  if (j.is_number_integer()) {
    auto x = j.get<std::int64_t>();
    if (x < std::numeric_limits<std::int32_t>::min() ||
        x > std::numeric_limits<std::int32_t>::max())
      return fail("integer out of range");
    v = static_cast<std::int32_t>(x);
    return {};
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // A whole number written as a float is accepted: 3.0 gives 3, while 2.5 falls through to the
    // error. The bound comes before the cast because converting a double that does not fit is
    // undefined.
    if (d == std::floor(d) && std::abs(d) < 2147483648.0) {
      v = static_cast<std::int32_t>(d);
      return {};
    }
  }
  return fail(std::string("expected an integer, got ") + jsonTypeName(j));
}

Status Codec<float>::read(float& v, const Json& j, FieldContext&) {
  if (!j.is_number()) return fail(std::string("expected a number, got ") + jsonTypeName(j));
  v = j.get<float>();
  return {};
}

Status Codec<double>::read(double& v, const Json& j, FieldContext&) {
  if (!j.is_number()) return fail(std::string("expected a number, got ") + jsonTypeName(j));
  v = j.get<double>();
  return {};
}

Status Codec<std::string>::read(std::string& v, const Json& j, FieldContext&) {
  if (!j.is_string()) return fail(std::string("expected a string, got ") + jsonTypeName(j));
  v = j.get<std::string>();
  return {};
}

template <int N, class V>
static Status readVector(V& v, const Json& j) {
  // The length is checked before any indexing, since j is const and its operator[] must not be
  // given an index past the end.
  if (!j.is_array() || j.size() != N)
    return fail("expected a list of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) return fail("expected a list of " + std::to_string(N) + " numbers");
    v[i] = j[i].get<float>();
  }
  return {};
}

Status Codec<Vec2>::read(Vec2& v, const Json& j, FieldContext&) {
  return readVector<2>(v, j);
}
Status Codec<Vec3>::read(Vec3& v, const Json& j, FieldContext&) {
  return readVector<3>(v, j);
}
Status Codec<Vec4>::read(Vec4& v, const Json& j, FieldContext&) {
  return readVector<4>(v, j);
}

// Success holding nullptr means the reference was deliberately left empty, by null or "". A path
// the context finds nothing at becomes an error here, so a mistyped path is not taken for an empty
// one; an error from the context passes through unchanged.
Result<GameObject*> readObjectPath(const Json& j, FieldContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) return fail(std::string("expected an object path, got ") + jsonTypeName(j));
  const std::string& path = j.get_ref<const std::string&>();
  if (path.empty()) return nullptr;
  Result<GameObject*> o = ctx.resolveObject(path);
  if (o && !*o) return fail("no object at path '" + path + "'");
  return o;
}

// An empty reference is written as null, which readObjectPath reads back as empty.
Json writeObjectPath(const GameObject* object) {
  if (!object) return nullptr;
  return object->path();
}

Status Codec<ObjectRef>::read(ObjectRef& v, const Json& j, FieldContext& ctx) {
  Result<GameObject*> o = readObjectPath(j, ctx);
  if (!o) return o.error();
  v = ObjectRef(*o);
  return {};
}

Json Codec<ObjectRef>::write(const ObjectRef& v) {
  return writeObjectPath(v.get());
}

// An asset name read from a scene or a script: "" (none) or a valid name.
static Status readAssetName(std::string& v, const Json& j, FieldContext& ctx, const char* what) {
  // Read into a local first, so a refused name leaves v as it was.
  std::string name;
  if (Status read = Codec<std::string>::read(name, j, ctx); !read) return read;
  if (!name.empty())
    if (Status named = checkAssetName(name); !named)
      return fail(std::string("bad ") + what + " name '" + name + "': " + named.error().what);
  v = std::move(name);
  return {};
}

Status Codec<SpriteName>::read(SpriteName& v, const Json& j, FieldContext& ctx) {
  return readAssetName(v.name, j, ctx, "sprite");
}

Status Codec<ClipName>::read(ClipName& v, const Json& j, FieldContext& ctx) {
  if (Status read = readAssetName(v.name, j, ctx, "clip"); !read) return read;
  // An empty name means no clip, so there is no file to ask about. Otherwise missingClip gives ""
  // when nothing is wrong, and any other text goes into the error.
  if (v.name.empty()) return {};
  if (std::string shown = ctx.missingClip(v.name); !shown.empty())
    return fail("no sound file " + shown);
  return {};
}

Status Codec<TemplateName>::read(TemplateName& v, const Json& j, FieldContext& ctx) {
  if (Status read = readAssetName(v.name, j, ctx, "template"); !read) return read;
  if (!v.name.empty() && !ctx.templateExists(v.name))
    return fail("no template named '" + v.name + "'");
  return {};
}

// A linear search in the order of declaration; if a name was declared twice, the first wins. The
// pointer goes into the fields vector, so it holds only while that vector is not changed.
const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// The address must lie in c itself: the same member in another instance of the class does not
// match.
const FieldInfo* ClassInfo::fieldAt(const Component& c, const void* address) const {
  if (!address) return nullptr;
  for (const auto& f : fields)
    if (f.address(c) == address) return &f;
  return nullptr;
}

Registry& Registry::instance() {
  // Built on the first call, so classes registered by static initialisers in other files find it
  // ready whatever order those files start in.
  static Registry r;
  return r;
}

namespace {

// A scene read ahead on a worker looks classes up while a class used for the
// first time on the main thread may be registering.
std::shared_mutex& registryLock() {
  static std::shared_mutex m;
  return m;
}

}  // namespace

const ClassInfo* Registry::find(std::string_view name) const {
  std::shared_lock lock(registryLock());
  auto it = byName_.find(name);
  // The pointer stays good after the lock is released, because the ClassInfo is owned by infos_
  // and is not moved or dropped when more classes are added.
  return it == byName_.end() ? nullptr : it->second;
}

// Registry::add runs describe before calling this, so find never meets a half-filled class, and
// the lock is held only for the insertions. The raw pointer is taken before the move empties info.
// With a repeated name, emplace keeps the first entry in byName_, though ordered_ lists both.
const ClassInfo& Registry::store(std::unique_ptr<ClassInfo> info) {
  const ClassInfo* raw = info.get();
  std::unique_lock lock(registryLock());
  infos_.push_back(std::move(info));
  ordered_.push_back(raw);
  byName_.emplace(raw->name, raw);
  return *raw;
}

}  // namespace ud
