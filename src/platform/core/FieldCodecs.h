// The field codecs: how each kind of designer value is read from a scene
// file's JSON and written back for dumps, and the members of ClassBuilder
// that file a class's fields and operations with them. Included by the files
// that describe classes, by the scene loader and by the driver; everything
// else sees only ClassInfo.h.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/JsonNode.h"

namespace ud {

// --- codecs: read a designer value from JSON, write it back for dumps ---
//
// A read gives back a Status: fine, or what was wrong with the value. An
// error inside a list or a record names its place in `where` ("entry 2:
// speed"), so message() reads as the whole path down to the bad value.
template <class T>
concept HasCodec = requires(T& v, const Json& j, FieldContext& ctx) {
  { Codec<T>::read(v, j, ctx) } -> std::same_as<Status>;
  { Codec<T>::write(static_cast<const T&>(v)) } -> std::convertible_to<Json>;
};

const char* jsonTypeName(const Json& j);

template <>
struct Codec<bool> {
  static Status read(bool& v, const Json& j, FieldContext&) {
    if (!j.is_boolean()) return fail(std::string("expected a boolean, got ") + jsonTypeName(j));
    v = j.get<bool>();
    return {};
  }
  static Json write(const bool& v) { return v; }
};

template <>
struct Codec<std::int32_t> {
  static Status read(std::int32_t& v, const Json& j, FieldContext&);
  static Json write(const std::int32_t& v) { return v; }
};

template <>
struct Codec<float> {
  static Status read(float& v, const Json& j, FieldContext&);
  static Json write(const float& v) { return v; }
};

template <>
struct Codec<double> {
  static Status read(double& v, const Json& j, FieldContext&);
  static Json write(const double& v) { return v; }
};

template <>
struct Codec<std::string> {
  static Status read(std::string& v, const Json& j, FieldContext&);
  static Json write(const std::string& v) { return v; }
};

template <>
struct Codec<Vec2> {
  static Status read(Vec2& v, const Json& j, FieldContext&);
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vec3> {
  static Status read(Vec3& v, const Json& j, FieldContext&);
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Vec4> {
  static Status read(Vec4& v, const Json& j, FieldContext&);
  static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct Codec<ObjectRef> {
  static Status read(ObjectRef& v, const Json& j, FieldContext& ctx);
  static Json write(const ObjectRef& v);
};

// The object a path names; nullptr for null JSON or "".
Result<GameObject*> readObjectPath(const Json& j, FieldContext& ctx);
Json writeObjectPath(const GameObject* object);

template <class T>
requires std::derived_from<T, Component>
struct Codec<Ref<T>> {
  static Status read(Ref<T>& v, const Json& j, FieldContext& ctx) {
    Result<GameObject*> o = readObjectPath(j, ctx);
    if (!o) return o.error();
    if (!*o) {
      v.reset();
      return {};
    }
    T* c = (*o)->template getComponent<T>();
    if (!c) return fail("object '" + (*o)->path() + "' has no component of the expected type");
    v = Ref<T>(c);
    return {};
  }
  static Json write(const Ref<T>& v) {
    return writeObjectPath(v ? &static_cast<Component*>(v.get())->gameObject() : nullptr);
  }
};

template <>
struct Codec<SpriteName> {
  static Status read(SpriteName& v, const Json& j, FieldContext& ctx);  // checks the name
  static Json write(const SpriteName& v) { return v.name; }
};
template <>
struct Codec<ClipName> {
  static Status read(ClipName& v, const Json& j, FieldContext& ctx);  // checks the sound file
  static Json write(const ClipName& v) { return v.name; }
};
template <>
struct Codec<TemplateName> {
  static Status read(TemplateName& v, const Json& j, FieldContext& ctx);  // checks the file exists
  static Json write(const TemplateName& v) { return v.name; }
};

template <class T>
struct Codec<std::vector<T>> {
  static Status read(std::vector<T>& v, const Json& j, FieldContext& ctx) {
    if (!j.is_array()) return fail(std::string("expected a list, got ") + jsonTypeName(j));
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
      if (Status entry = Codec<T>::read(out[i], j[i], ctx); !entry)
        return entry.error().within("entry " + std::to_string(i));
    v = std::move(out);
    return {};
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& x : v) a.push_back(Codec<T>::write(x));
    return a;
  }
};

// An optional designer value: absent or null reads as empty.
template <class T>
struct Codec<std::optional<T>> {
  static Status read(std::optional<T>& v, const Json& j, FieldContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return {};
    }
    T value{};
    if (Status read = Codec<T>::read(value, j, ctx); !read) return read;
    v = std::move(value);
    return {};
  }
  static Json write(const std::optional<T>& v) { return v ? Json(Codec<T>::write(*v)) : Json(); }
};

// Enumerations are read by member name or number and written by name.
template <class E>
requires std::is_enum_v<E> && requires {
  EnumNames<E>::names;
}
struct Codec<E> {
  static Status read(E& v, const Json& j, FieldContext&) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<int>());
      return {};
    }
    if (j.is_string()) {
      const std::string& text = j.get_ref<const std::string&>();
      for (const auto& [name, value] : EnumNames<E>::names)
        if (text == name) {
          v = static_cast<E>(value);
          return {};
        }
      return fail("unknown value '" + text + "'");
    }
    return fail(std::string("expected a name or number, got ") + jsonTypeName(j));
  }
  static Json write(const E& v) {
    for (const auto& [name, value] : EnumNames<E>::names)
      if (static_cast<int>(v) == value) return name;
    return static_cast<int>(v);
  }
};

// Plain values read straight from a scene file's tree: the bulk of a level
// (a prop group's placements, colours, sizes), which would otherwise each
// become a JSON document first. Each gives what its codec gives; it returns
// false, leaving the value as it was, where the codec would not read the
// value as it stands, so that the codec's read says why.
template <class T>
struct NodeRead;

template <class T>
concept ReadsFromNode = requires(T& v, const JsonNode& n) {
  { NodeRead<T>::read(v, n) } -> std::same_as<bool>;
};

template <>
struct NodeRead<bool> {
  static bool read(bool& v, const JsonNode& n) {
    if (!n.isBool()) return false;
    v = n.boolean();
    return true;
  }
};

template <>
struct NodeRead<std::int32_t> {
  static bool read(std::int32_t& v, const JsonNode& n) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (n.kind() == JsonNode::Kind::Integer && n.integer() >= lo && n.integer() <= hi) {
      v = static_cast<std::int32_t>(n.integer());
      return true;
    }
    if (n.kind() == JsonNode::Kind::Unsigned && n.unsignedInteger() <= std::uint64_t{hi}) {
      v = static_cast<std::int32_t>(n.unsignedInteger());
      return true;
    }
    return false;  // a whole number written with a point, too: the codec reads those
  }
};

template <>
struct NodeRead<float> {
  static bool read(float& v, const JsonNode& n) {
    if (!n.isNumber()) return false;
    v = n.toFloat();
    return true;
  }
};

template <>
struct NodeRead<double> {
  static bool read(double& v, const JsonNode& n) {
    if (!n.isNumber()) return false;
    v = n.toDouble();
    return true;
  }
};

template <>
struct NodeRead<std::string> {
  static bool read(std::string& v, const JsonNode& n) {
    if (!n.isString()) return false;
    v.assign(n.str());
    return true;
  }
};

template <int N, class V>
bool readNodeVector(V& v, const JsonNode& n) {
  if (!n.isArray() || n.size() != N) return false;
  V out;
  for (int i = 0; i < N; ++i) {
    const JsonNode& e = n[static_cast<std::size_t>(i)];
    if (!e.isNumber()) return false;
    out[i] = e.toFloat();
  }
  v = out;
  return true;
}
template <>
struct NodeRead<Vec2> {
  static bool read(Vec2& v, const JsonNode& n) { return readNodeVector<2>(v, n); }
};
template <>
struct NodeRead<Vec3> {
  static bool read(Vec3& v, const JsonNode& n) { return readNodeVector<3>(v, n); }
};
template <>
struct NodeRead<Vec4> {
  static bool read(Vec4& v, const JsonNode& n) { return readNodeVector<4>(v, n); }
};

template <ReadsFromNode T>
struct NodeRead<std::vector<T>> {
  static bool read(std::vector<T>& v, const JsonNode& n) {
    if (!n.isArray()) return false;
    std::vector<T> out(n.size());
    for (std::size_t i = 0; i < n.size(); ++i)
      if (!NodeRead<T>::read(out[i], n[i])) return false;
    v = std::move(out);
    return true;
  }
};

// Whether a value of type T reads the same wherever it is read: no object
// paths to resolve, no files to look for, nothing but the value itself. A
// record says so with `static constexpr bool kReadsAlike = true;` (each of
// its fields is then held to it).
template <class T>
inline constexpr bool kReadsAlike =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
    std::is_same_v<T, SpriteName>;
template <class T>
inline constexpr bool kReadsAlike<std::vector<T>> = kReadsAlike<T>;
template <class T>
inline constexpr bool kReadsAlike<std::optional<T>> = kReadsAlike<T>;
template <class S>
requires requires {
  S::kReadsAlike;
}
inline constexpr bool kReadsAlike<S> = S::kReadsAlike;

// Plain records (a helicopter's speed and handling bars): a struct with
// `static void describe(ud::RecordBuilder<S>&)`.
template <class S>
concept DescribedRecord = requires(RecordBuilder<S>& b) {
  S::describe(b);
};

template <class S>
class RecordBuilder {
 public:
  struct Member {
    std::string name;
    std::function<Status(S&, const Json&, FieldContext&)> read;
    std::function<Json(const S&)> write;
  };
  template <class V>
  void field(std::string name, V S::*member) {
    if constexpr (requires { S::kReadsAlike; })
      static_assert(!S::kReadsAlike || kReadsAlike<V>, "a record read alike has such fields only");
    members.push_back({std::move(name),
                       [member](S& s, const Json& j, FieldContext& ctx) {
                         return Codec<V>::read(s.*member, j, ctx);
                       },
                       [member](const S& s) { return Codec<V>::write(s.*member); }});
  }
  std::vector<Member> members;
};

template <DescribedRecord S>
struct Codec<S> {
  static const RecordBuilder<S>& builder() {
    static const RecordBuilder<S> b = [] {
      RecordBuilder<S> r;
      S::describe(r);
      return r;
    }();
    return b;
  }
  static Status read(S& v, const Json& j, FieldContext& ctx) {
    if (!j.is_object()) return fail(std::string("expected an object, got ") + jsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool found = false;
      for (const auto& m : builder().members)
        if (m.name == it.key()) {
          if (Status read = m.read(v, it.value(), ctx); !read) return read.error().within(it.key());
          found = true;
        }
      if (!found) return fail("unknown field '" + it.key() + "'");
    }
    return {};
  }
  static Json write(const S& v) {
    Json o = Json::object();
    for (const auto& m : builder().members) o[m.name] = m.write(v);
    return o;
  }
};

// --- ClassBuilder's members ---

template <class T>
template <class V, class B>
requires std::derived_from<T, B> ClassBuilder<T>
&ClassBuilder<T>::field(std::string name, V B::*member) {
  static_assert(HasCodec<V>, "no codec for this field type");
  info_.fields.push_back(
      {std::move(name),
       [member](Component& c, const Json& j, FieldContext& ctx) {
         return Codec<V>::read(static_cast<B&>(static_cast<T&>(c)).*member, j, ctx);
       },
       [member](const Component& c) {
         return Json(Codec<V>::write(static_cast<const B&>(static_cast<const T&>(c)).*member));
       },
       [member](const Component& c) -> const void* {
         return &(static_cast<const B&>(static_cast<const T&>(c)).*member);
       },
       {},
       {}});
  if constexpr (ReadsFromNode<V>)
    info_.fields.back().readNode = [member](Component& c, const JsonNode& n) {
      return NodeRead<V>::read(static_cast<B&>(static_cast<T&>(c)).*member, n);
    };
  if constexpr (kReadsAlike<V>)
    info_.fields.back().copy = [member](const Component& from, Component& to) {
      static_cast<B&>(static_cast<T&>(to)).*member =
          static_cast<const B&>(static_cast<const T&>(from)).*member;
    };
  return *this;
}

template <class T>
template <class V>
ClassBuilder<T>& ClassBuilder<T>::property(std::string name, V (T::*get)() const,
                                           void (T::*set)(V)) {
  info_.fields.push_back(
      {std::move(name),
       [get, set](Component& c, const Json& j, FieldContext& ctx) {
         std::remove_cvref_t<V> v = (static_cast<T&>(c).*get)();
         if (Status read = Codec<std::remove_cvref_t<V>>::read(v, j, ctx); !read) return read;
         (static_cast<T&>(c).*set)(v);
         return Status();
       },
       [get](const Component& c) {
         return Json(Codec<std::remove_cvref_t<V>>::write((static_cast<const T&>(c).*get)()));
       },
       [](const Component&) -> const void* { return nullptr; },
       {},
       {}});
  info_.hasProperties = true;
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::op(std::string name, void (T::*fn)()) {
  info_.ops.push_back({std::move(name), ArgKind::None,
                       [fn](Component& c, const Json*) { (static_cast<T&>(c).*fn)(); }});
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::op(std::string name, void (T::*fn)(bool)) {
  info_.ops.push_back({std::move(name), ArgKind::Bool, [fn](Component& c, const Json* a) {
                         (static_cast<T&>(c).*fn)(a && a->is_boolean() ? a->get<bool>() : false);
                       }});
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::op(std::string name, void (T::*fn)(int)) {
  info_.ops.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const Json* a) {
                         (static_cast<T&>(c).*fn)(a && a->is_number() ? a->get<int>() : 0);
                       }});
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::op(std::string name, void (T::*fn)(float)) {
  info_.ops.push_back({std::move(name), ArgKind::Float, [fn](Component& c, const Json* a) {
                         (static_cast<T&>(c).*fn)(a && a->is_number() ? a->get<float>() : 0.0f);
                       }});
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::op(std::string name, void (T::*fn)(std::string)) {
  info_.ops.push_back({std::move(name), ArgKind::String, [fn](Component& c, const Json* a) {
                         (static_cast<T&>(c).*fn)(a && a->is_string() ? a->get<std::string>()
                                                                      : std::string());
                       }});
  return *this;
}

}  // namespace ud
