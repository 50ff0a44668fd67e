// The field codecs: how each kind of designer value is read from a scene
// file's JSON and written back for dumps, and the members of ClassBuilder
// that file a class's fields and operations with them. Included by the files
// that describe classes, by the scene loader and by the driver; everything
// else sees only ClassInfo.h.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/ClassInfo.h"

namespace ud {

// A field value that could not be read: what was wrong.
struct FieldError {
  std::string message;
};

// --- codecs: read a designer value from JSON, write it back for dumps ---
template <class T>
concept HasCodec = requires(T& v, const Json& j, FieldContext& ctx) {
  Codec<T>::read(v, j, ctx);
  { Codec<T>::write(static_cast<const T&>(v)) } -> std::convertible_to<Json>;
};

[[noreturn]] void throwFieldError(std::string message);
const char* jsonTypeName(const Json& j);

template <>
struct Codec<bool> {
  static void read(bool& v, const Json& j, FieldContext&) {
    if (!j.is_boolean()) throwFieldError(std::string("expected a boolean, got ") + jsonTypeName(j));
    v = j.get<bool>();
  }
  static Json write(const bool& v) { return v; }
};

template <>
struct Codec<std::int32_t> {
  static void read(std::int32_t& v, const Json& j, FieldContext&);
  static Json write(const std::int32_t& v) { return v; }
};

template <>
struct Codec<float> {
  static void read(float& v, const Json& j, FieldContext&);
  static Json write(const float& v) { return v; }
};

template <>
struct Codec<double> {
  static void read(double& v, const Json& j, FieldContext&);
  static Json write(const double& v) { return v; }
};

template <>
struct Codec<std::string> {
  static void read(std::string& v, const Json& j, FieldContext&);
  static Json write(const std::string& v) { return v; }
};

template <>
struct Codec<Vec2> {
  static void read(Vec2& v, const Json& j, FieldContext&);
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vec3> {
  static void read(Vec3& v, const Json& j, FieldContext&);
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Vec4> {
  static void read(Vec4& v, const Json& j, FieldContext&);
  static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct Codec<ObjectRef> {
  static void read(ObjectRef& v, const Json& j, FieldContext& ctx);
  static Json write(const ObjectRef& v);
};

GameObject* readObjectPath(const Json& j, FieldContext& ctx);  // null JSON -> nullptr
Json writeObjectPath(const GameObject* object);

template <class T>
requires std::derived_from<T, Component>
struct Codec<Ref<T>> {
  static void read(Ref<T>& v, const Json& j, FieldContext& ctx) {
    GameObject* o = readObjectPath(j, ctx);
    if (!o) {
      v.reset();
      return;
    }
    T* c = o->template getComponent<T>();
    if (!c) throwFieldError("object '" + o->path() + "' has no component of the expected type");
    v = Ref<T>(c);
  }
  static Json write(const Ref<T>& v) {
    return writeObjectPath(v ? &static_cast<Component*>(v.get())->gameObject() : nullptr);
  }
};

template <>
struct Codec<SpriteName> {
  static void read(SpriteName& v, const Json& j, FieldContext& ctx);  // checks the name
  static Json write(const SpriteName& v) { return v.name; }
};
template <>
struct Codec<ClipName> {
  static void read(ClipName& v, const Json& j, FieldContext& ctx);  // checks the sound file
  static Json write(const ClipName& v) { return v.name; }
};
template <>
struct Codec<TemplateName> {
  static void read(TemplateName& v, const Json& j, FieldContext& ctx);  // checks the file exists
  static Json write(const TemplateName& v) { return v.name; }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(std::vector<T>& v, const Json& j, FieldContext& ctx) {
    if (!j.is_array()) throwFieldError(std::string("expected a list, got ") + jsonTypeName(j));
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::read(out[i], j[i], ctx);
      } catch (FieldError& e) {
        e.message = "entry " + std::to_string(i) + ": " + e.message;
        throw;
      }
    }
    v = std::move(out);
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
  static void read(std::optional<T>& v, const Json& j, FieldContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T value{};
    Codec<T>::read(value, j, ctx);
    v = std::move(value);
  }
  static Json write(const std::optional<T>& v) { return v ? Json(Codec<T>::write(*v)) : Json(); }
};

// Enumerations are read by member name or number and written by name.
template <class E>
requires std::is_enum_v<E> && requires {
  EnumNames<E>::names;
}
struct Codec<E> {
  static void read(E& v, const Json& j, FieldContext&) {
    if (j.is_number_integer()) {
      v = static_cast<E>(j.get<int>());
      return;
    }
    if (j.is_string()) {
      for (const auto& [name, value] : EnumNames<E>::names)
        if (j.get<std::string>() == name) {
          v = static_cast<E>(value);
          return;
        }
      throwFieldError("unknown value '" + j.get<std::string>() + "'");
    }
    throwFieldError(std::string("expected a name or number, got ") + jsonTypeName(j));
  }
  static Json write(const E& v) {
    for (const auto& [name, value] : EnumNames<E>::names)
      if (static_cast<int>(v) == value) return name;
    return static_cast<int>(v);
  }
};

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
    std::function<void(S&, const Json&, FieldContext&)> read;
    std::function<Json(const S&)> write;
  };
  template <class V>
  void field(std::string name, V S::*member) {
    members.push_back(
        {std::move(name),
         [member](S& s, const Json& j, FieldContext& ctx) { Codec<V>::read(s.*member, j, ctx); },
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
  static void read(S& v, const Json& j, FieldContext& ctx) {
    if (!j.is_object()) throwFieldError(std::string("expected an object, got ") + jsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool found = false;
      for (const auto& m : builder().members)
        if (m.name == it.key()) {
          try {
            m.read(v, it.value(), ctx);
          } catch (FieldError& e) {
            e.message = it.key() + ": " + e.message;
            throw;
          }
          found = true;
        }
      if (!found) throwFieldError("unknown field '" + it.key() + "'");
    }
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
requires std::derived_from<T, B> ClassBuilder<T>& ClassBuilder<T>::field(std::string name,
                                                                         V B::*member) {
  static_assert(HasCodec<V>, "no codec for this field type");
  info_.fields.push_back(
      {std::move(name),
       [member](Component& c, const Json& j, FieldContext& ctx) {
         Codec<V>::read(static_cast<B&>(static_cast<T&>(c)).*member, j, ctx);
       },
       [member](const Component& c) {
         return Json(Codec<V>::write(static_cast<const B&>(static_cast<const T&>(c)).*member));
       },
       [member](const Component& c) -> const void* {
         return &(static_cast<const B&>(static_cast<const T&>(c)).*member);
       }});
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
         Codec<std::remove_cvref_t<V>>::read(v, j, ctx);
         (static_cast<T&>(c).*set)(v);
       },
       [get](const Component& c) {
         return Json(Codec<std::remove_cvref_t<V>>::write((static_cast<const T&>(c).*get)()));
       },
       [](const Component&) -> const void* { return nullptr; }});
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
