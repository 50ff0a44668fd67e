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
//
// This header is light (JSON only forward-declared) so that every component's
// header can name its describe function. The codecs and the builder's members,
// which need all of nlohmann-json, live in FieldCodecs.h: only the files that
// describe fields, the scene loader and the driver include it.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "platform/check/Result.h"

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
  // templates); nullptr when there is none, an Error when the path is not one
  // this context follows.
  virtual Result<GameObject*> resolveObject(std::string_view path) = 0;
  // Whether a template file of that name exists (the loader checks).
  virtual bool templateExists(std::string_view /*name*/) { return true; }
  // Where the sound file of a clip should be when it is missing ("" when the
  // clip plays, or nobody checks): the loader checks.
  virtual std::string missingClip(std::string_view /*name*/) { return {}; }
  // Path of an object for dumps.
  static std::string pathOf(const GameObject* object) { return object ? object->path() : ""; }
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

// How a designer value of type T is read from JSON and written back
// (FieldCodecs.h); enumerations name their members through EnumNames, plain
// records describe themselves through a RecordBuilder.
template <class T>
struct Codec;
template <class E>
struct EnumNames;  // specialise: static constexpr std::pair<const char*, int> names[] = {...};
template <class S>
class RecordBuilder;
class JsonNode;

// --- fields and operations ---
struct FieldInfo {
  std::string name;
  // Reads a designer value: fine, or what was wrong with it.
  std::function<Status(Component&, const Json&, FieldContext&)> read;
  std::function<Json(const Component&)> write;
  // Address of the member in a component (to name an empty reference).
  std::function<const void*(const Component&)> address;
  // Copies the member from a component of the same class; set only for a
  // plain member whose value reads the same wherever it is read (no object
  // paths, no file checks: kReadsAlike), so a loader that meets the same
  // designer value again may copy it from where it was read.
  std::function<void(const Component& from, Component& to)> copy;
  // Reads a plain value (numbers, text, vectors, lists of them) straight from
  // the scene file's tree, with no JSON document made for it; false, with
  // the member untouched, when the value is not of its shape (`read` then
  // says why). Empty for every other type.
  std::function<bool(Component&, const JsonNode&)> readNode;
};

enum class ArgKind { None, Bool, Int, Float, String };

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  // Calls the operation; a missing argument passes the type's zero value.
  std::function<void(Component&, const Json* arg)> call;
};

// A designer-data check run at load: fine, or what is wrong.
using DataCheck = std::function<Status(const Component&)>;

enum StepBits : std::uint8_t {
  kStepPhysics = 1,
  kStepFrame = 2,
  kStepLate = 4,
  kStepTrigger = 8,
  kStepQuit = 16,
};

// Lifecycle steps a class overrides: loading and unloading thousands of
// components that only hold data calls none of them.
enum HookBits : std::uint8_t {
  kHookCreated = 1,
  kHookEnable = 2,
  kHookDisable = 4,
  kHookDestroyed = 8,
};

struct ClassInfo {
  std::string name;
  int executionOrder = 0;
  std::uint8_t steps = 0;
  std::uint8_t hooks = 0;
  // The engine keeps a list of this class's live components (Engine::tracked).
  bool tracked = false;
  // Some field goes through a setter (ClassBuilder::property), which may
  // change other members: a loader then reads every field itself.
  bool hasProperties = false;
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

// Fills a class's ClassInfo from its describe function. The members are
// defined in FieldCodecs.h, which the file holding describe includes.
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // Members of a base class are fields too (B is T or one of its bases).
  template <class V, class B>
  requires std::derived_from<T, B> ClassBuilder& field(std::string name, V B::*member);
  // A field read and written through accessors (a property with a backing field).
  template <class V>
  ClassBuilder& property(std::string name, V (T::*get)() const, void (T::*set)(V));

  ClassBuilder& op(std::string name, void (T::*fn)());
  ClassBuilder& op(std::string name, void (T::*fn)(bool));
  ClassBuilder& op(std::string name, void (T::*fn)(int));
  ClassBuilder& op(std::string name, void (T::*fn)(float));
  ClassBuilder& op(std::string name, void (T::*fn)(std::string));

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
  // The engine lists the live components of this class as they go live or
  // stop, for readers that must not walk the scene to find a few of them.
  ClassBuilder& tracked() {
    info_.tracked = true;
    return *this;
  }
  // A check of the component's own designer data, run when a scene loads.
  ClassBuilder& check(std::function<Status(const T&)> fn) {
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
    info->hooks = hooksOf<T>();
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

  template <class T>
  static constexpr std::uint8_t hooksOf() {
    std::uint8_t s = 0;
    if (!std::is_same_v<decltype(&T::onCreated), void (Component::*)()>) s |= kHookCreated;
    if (!std::is_same_v<decltype(&T::onEnable), void (Component::*)()>) s |= kHookEnable;
    if (!std::is_same_v<decltype(&T::onDisable), void (Component::*)()>) s |= kHookDisable;
    if (!std::is_same_v<decltype(&T::onDestroyed), void (Component::*)()>) s |= kHookDestroyed;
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
