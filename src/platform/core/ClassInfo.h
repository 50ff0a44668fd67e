// The class registry: every component class declares, once, the table of its
// fields (name -> member) and its operations (name -> member function with at
// most one argument). The scene loader sets designer values through it, button
// bindings and delayed calls find operations by name, and the headless driver
// reads and writes any field.
//
//   class Fader : public ud::Component {
//    public:
//     static void describe(ud::ClassBuilder<Fader>& c) {
//       c.field("LeftGate", &Fader::LeftGate);
//       c.op("FadeOut", &Fader::FadeOut);
//     }
//   };
//   UD_REGISTER_COMPONENT(Fader)
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {

using Json = nlohmann::json;

// Resolves references while a scene file or a driver command sets fields.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // The object at `path` (from the scene root, or as the loader defines for
  // templates); nullptr when there is none.
  virtual GameObject* resolveObject(std::string_view path) = 0;
  // Whether a template file of that name exists (the loader checks).
  virtual bool templateExists(std::string_view /*name*/) { return true; }
  // Where the sound file of a clip should be when it is missing ("" when the
  // clip plays, or nobody checks): the loader checks.
  virtual std::string missingClip(std::string_view /*name*/) { return {}; }
  // Path of an object for dumps.
  static std::string pathOf(const GameObject* object) { return object ? object->path() : ""; }
};

// A field value that could not be read: what was wrong.
struct FieldError {
  std::string message;
};

// Named asset references: plain strings with their own type so the loader
// and the driver know what they name.
struct SpriteName {
  std::string name;
  bool operator==(const SpriteName&) const = default;
};
struct ClipName {
  std::string name;
  bool operator==(const ClipName&) const = default;
};
struct TemplateName {  // a file in assets/templates, without extension
  std::string name;
  bool operator==(const TemplateName&) const = default;
};

// --- codecs: read a designer value from JSON, write it back for dumps ---
template <class T>
struct Codec;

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
struct EnumNames;  // specialise: static constexpr std::pair<const char*, int> names[] = {...};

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
class RecordBuilder;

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

// --- fields and operations ---
struct FieldInfo {
  std::string name;
  // Reads a designer value; throws FieldError.
  std::function<void(Component&, const Json&, FieldContext&)> read;
  std::function<Json(const Component&)> write;
  // Address of the member in a component (to name an empty reference).
  std::function<const void*(const Component&)> address;
};

enum class ArgKind { None, Bool, Int, Float, String };

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // Calls the operation; a missing argument passes the type's zero value.
  std::function<void(Component&, const Json* arg)> call;
};

// A designer-data check run at load: returns "" when fine, else what is wrong.
using DataCheck = std::function<std::string(const Component&)>;

enum StepBits : std::uint8_t {
  kStepPhysics = 1,
  kStepFrame = 2,
  kStepLate = 4,
  kStepTrigger = 8,
  kStepQuit = 16,
};

struct ClassInfo {
  std::string name;
  int executionOrder = 0;
  std::uint8_t steps = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<DataCheck> checks;
  // The class's single instance, when it declares one.
  std::function<Component*()> single;

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
  // The field whose member lives at `address` in `c`, if any.
  const FieldInfo* fieldAt(const Component& c, const void* address) const;
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // Members of a base class are fields too (B is T or one of its bases).
  template <class V, class B>
  requires std::derived_from<T, B> ClassBuilder& field(std::string name, V B::*member) {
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

  // A field read and written through accessors (a property with a backing field).
  template <class V>
  ClassBuilder& property(std::string name, V (T::*get)() const, void (T::*set)(V)) {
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

  ClassBuilder& op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None,
                         [fn](Component& c, const Json*) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  ClassBuilder& op(std::string name, void (T::*fn)(bool)) {
    info_.ops.push_back({std::move(name), ArgKind::Bool, [fn](Component& c, const Json* a) {
                           (static_cast<T&>(c).*fn)(a && a->is_boolean() ? a->get<bool>() : false);
                         }});
    return *this;
  }
  ClassBuilder& op(std::string name, void (T::*fn)(int)) {
    info_.ops.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const Json* a) {
                           (static_cast<T&>(c).*fn)(a && a->is_number() ? a->get<int>() : 0);
                         }});
    return *this;
  }
  ClassBuilder& op(std::string name, void (T::*fn)(float)) {
    info_.ops.push_back({std::move(name), ArgKind::Float, [fn](Component& c, const Json* a) {
                           (static_cast<T&>(c).*fn)(a && a->is_number() ? a->get<float>() : 0.0f);
                         }});
    return *this;
  }
  ClassBuilder& op(std::string name, void (T::*fn)(std::string)) {
    info_.ops.push_back({std::move(name), ArgKind::String, [fn](Component& c, const Json* a) {
                           (static_cast<T&>(c).*fn)(a && a->is_string() ? a->get<std::string>()
                                                                        : std::string());
                         }});
    return *this;
  }

  // Names the class's single instance (for the driver and button bindings).
  ClassBuilder& single(const Single<T>& instance) {
    const Single<T>* p = &instance;
    info_.single = [p]() -> Component* { return p->get(); };
    return *this;
  }

  // Lower runs first in every phase (default 0).
  ClassBuilder& order(int executionOrder) {
    info_.executionOrder = executionOrder;
    return *this;
  }
  // A check of the component's own designer data, run when a scene loads.
  ClassBuilder& check(std::function<std::string(const T&)> fn) {
    info_.checks.push_back([fn](const Component& c) { return fn(static_cast<const T&>(c)); });
    return *this;
  }

 private:
  ClassInfo& info_;
};

// The registry of every component class.
class Registry {
 public:
  static Registry& instance();
  const ClassInfo* find(std::string_view name) const;
  const std::vector<const ClassInfo*>& all() const { return ordered_; }

  template <class T>
  const ClassInfo& add(std::string name) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    info->steps = stepsOf<T>();
    ClassBuilder<T> b(*info);
    if constexpr (requires { T::describe(b); }) T::describe(b);
    return store(std::move(info));
  }

  template <class T>
  static constexpr std::uint8_t stepsOf() {
    std::uint8_t s = 0;
    if (!std::is_same_v<decltype(&T::onPhysics), void (Component::*)()>) s |= kStepPhysics;
    if (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) s |= kStepFrame;
    if (!std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>) s |= kStepLate;
    if (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)>)
      s |= kStepTrigger;
    if (!std::is_same_v<decltype(&T::onApplicationQuit), void (Component::*)()>) s |= kStepQuit;
    return s;
  }

 private:
  const ClassInfo& store(std::unique_ptr<ClassInfo> info);
  std::vector<std::unique_ptr<ClassInfo>> infos_;
  std::vector<const ClassInfo*> ordered_;
  std::map<std::string, const ClassInfo*, std::less<>> byName_;
};

// The ClassInfo of T, registered on first use.
template <class T>
const ClassInfo& classInfoOf();

template <class T>
struct ClassTag {
  static const ClassInfo* info;
};
template <class T>
const ClassInfo* ClassTag<T>::info = nullptr;

template <class T>
const ClassInfo& classInfoOf() {
  if (!ClassTag<T>::info) ClassTag<T>::info = &Registry::instance().add<T>(T::kClassName);
  return *ClassTag<T>::info;
}

template <class T>
T& GameObject::addComponent() {
  return static_cast<T&>(attach(std::make_unique<T>(), classInfoOf<T>()));
}

// Registers a component class at start-up under its C++ name. The class
// declares `static constexpr const char* kClassName = "Name";` through
// UD_COMPONENT(Name) inside its body.
#define UD_COMPONENT(Name) \
 public:                   \
  static constexpr const char* kClassName = #Name;

#define UD_REGISTER_COMPONENT(Name)                                                         \
  namespace {                                                                               \
  [[maybe_unused]] const ::ud::ClassInfo& ud_registered_##Name = ::ud::classInfoOf<Name>(); \
  }

}  // namespace ud
