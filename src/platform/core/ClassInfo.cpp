#include "platform/core/FieldCodecs.h"

#include <cmath>
#include <limits>

#include "platform/core/AssetName.h"

namespace ud {

void throwFieldError(std::string message) {
  throw FieldError{std::move(message)};
}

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

void Codec<std::int32_t>::read(std::int32_t& v, const Json& j, FieldContext&) {
  if (j.is_number_integer()) {
    auto x = j.get<std::int64_t>();
    if (x < std::numeric_limits<std::int32_t>::min() ||
        x > std::numeric_limits<std::int32_t>::max())
      throwFieldError("integer out of range");
    v = static_cast<std::int32_t>(x);
    return;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (d == std::floor(d) && std::abs(d) < 2147483648.0) {
      v = static_cast<std::int32_t>(d);
      return;
    }
  }
  throwFieldError(std::string("expected an integer, got ") + jsonTypeName(j));
}

void Codec<float>::read(float& v, const Json& j, FieldContext&) {
  if (!j.is_number()) throwFieldError(std::string("expected a number, got ") + jsonTypeName(j));
  v = j.get<float>();
}

void Codec<double>::read(double& v, const Json& j, FieldContext&) {
  if (!j.is_number()) throwFieldError(std::string("expected a number, got ") + jsonTypeName(j));
  v = j.get<double>();
}

void Codec<std::string>::read(std::string& v, const Json& j, FieldContext&) {
  if (!j.is_string()) throwFieldError(std::string("expected a string, got ") + jsonTypeName(j));
  v = j.get<std::string>();
}

template <int N, class V>
static void readVector(V& v, const Json& j) {
  if (!j.is_array() || j.size() != N)
    throwFieldError("expected a list of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) throwFieldError("expected a list of " + std::to_string(N) + " numbers");
    v[i] = j[i].get<float>();
  }
}

void Codec<Vec2>::read(Vec2& v, const Json& j, FieldContext&) {
  readVector<2>(v, j);
}
void Codec<Vec3>::read(Vec3& v, const Json& j, FieldContext&) {
  readVector<3>(v, j);
}
void Codec<Vec4>::read(Vec4& v, const Json& j, FieldContext&) {
  readVector<4>(v, j);
}

GameObject* readObjectPath(const Json& j, FieldContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string())
    throwFieldError(std::string("expected an object path, got ") + jsonTypeName(j));
  const std::string& path = j.get_ref<const std::string&>();
  if (path.empty()) return nullptr;
  GameObject* o = ctx.resolveObject(path);
  if (!o) throwFieldError("no object at path '" + path + "'");
  return o;
}

Json writeObjectPath(const GameObject* object) {
  if (!object) return nullptr;
  return object->path();
}

void Codec<ObjectRef>::read(ObjectRef& v, const Json& j, FieldContext& ctx) {
  v = ObjectRef(readObjectPath(j, ctx));
}

Json Codec<ObjectRef>::write(const ObjectRef& v) {
  return writeObjectPath(v.get());
}

// An asset name read from a scene or a script: "" (none) or a valid name.
static void readAssetName(std::string& v, const Json& j, FieldContext& ctx, const char* what) {
  std::string name;
  Codec<std::string>::read(name, j, ctx);
  if (!name.empty())
    if (Status named = checkAssetName(name); !named)
      throwFieldError(std::string("bad ") + what + " name '" + name + "': " + named.error().what);
  v = std::move(name);
}

void Codec<SpriteName>::read(SpriteName& v, const Json& j, FieldContext& ctx) {
  readAssetName(v.name, j, ctx, "sprite");
}

void Codec<ClipName>::read(ClipName& v, const Json& j, FieldContext& ctx) {
  readAssetName(v.name, j, ctx, "clip");
  if (v.name.empty()) return;
  if (std::string shown = ctx.missingClip(v.name); !shown.empty())
    throwFieldError("no sound file " + shown);
}

void Codec<TemplateName>::read(TemplateName& v, const Json& j, FieldContext& ctx) {
  readAssetName(v.name, j, ctx, "template");
  if (!v.name.empty() && !ctx.templateExists(v.name))
    throwFieldError("no template named '" + v.name + "'");
}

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

const FieldInfo* ClassInfo::fieldAt(const Component& c, const void* address) const {
  if (!address) return nullptr;
  for (const auto& f : fields)
    if (f.address(c) == address) return &f;
  return nullptr;
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo& Registry::store(std::unique_ptr<ClassInfo> info) {
  const ClassInfo* raw = info.get();
  infos_.push_back(std::move(info));
  ordered_.push_back(raw);
  byName_.emplace(raw->name, raw);
  return *raw;
}

}  // namespace ud
