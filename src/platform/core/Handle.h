// Handles to objects and components that read as empty once their target is
// destroyed: a slot index, a generation and the engine's id. Slots are
// reused; a reused slot gets a new generation, so an old handle never
// reaches the new occupant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/check/Assert.h"

namespace ud {

class GameObject;
class Component;

inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

// A table of slots for one kind of target. The engine owns the targets and
// the table; the table maps (index, generation) to a live pointer. Every key
// carries the id of the engine that made it, so a key kept from an engine
// that has ended (a class's static single instance, a test's handle) reads
// empty in the next one instead of reaching whatever took its slot there.
// A table belongs to the thread that made it (the engine's main thread):
// other threads post to the engine's main-thread queue.
template <class T>
class SlotTable {
 public:
  struct Key {
    std::uint32_t index = kNoSlot;
    std::uint32_t generation = 0;
    std::uint32_t engine = 0;  // 0: no engine's (an empty handle)
  };

  explicit SlotTable(std::uint32_t engine) : engine_(engine) {}
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  Key insert(T* target) {
    checkThread();
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index].target = target;
    return {index, slots_[index].generation, engine_};
  }

  void erase(Key key) {
    checkThread();
    if (!holds(key)) return;
    slots_[key.index].target = nullptr;
    ++slots_[key.index].generation;
    free_.push_back(key.index);
  }

  T* get(Key key) const {
    checkThread();
    return holds(key) ? slots_[key.index].target : nullptr;
  }

  std::size_t live() const { return slots_.size() - free_.size(); }
  std::uint32_t engine() const { return engine_; }

 private:
  struct Slot {
    T* target = nullptr;
    std::uint32_t generation = 1;
  };
  bool holds(Key key) const {
    return key.index < slots_.size() && slots_[key.index].generation == key.generation &&
           key.engine == engine_;
  }
  void checkThread() const {
    UD_ASSERT(std::this_thread::get_id() == thread_, "a handle used off the engine's thread");
  }
  std::uint32_t engine_;
  std::thread::id thread_ = std::this_thread::get_id();
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

// The slot tables of one engine, which owns them.
struct HandleTables {
  explicit HandleTables(std::uint32_t engineId) : objects(engineId), components(engineId) {}
  SlotTable<GameObject> objects;
  SlotTable<Component> components;
};

namespace detail {
// The running engine's tables (one engine runs at a time; it sets this while
// it lives). Handles resolve through them; with none, every handle is empty.
inline HandleTables* runningHandles = nullptr;
}  // namespace detail

// Thrown when code goes through an empty reference. The engine catches it
// around every step, call, contact and sequence, writes one error line naming
// the component and the field, and ends what was in progress.
struct MissingReference {
  const void* address = nullptr;  // the reference that was empty (to find its field name)
  std::string name;               // set when the reference knows its own name
};

[[noreturn]] void throwMissing(const void* address, std::string_view name = {});

template <class K>
bool sameKey(const K& a, const K& b) {
  return a.index == b.index && a.generation == b.generation && a.engine == b.engine;
}

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);  // NOLINT: implicit from a live object
  ObjectRef(GameObject& object) : ObjectRef(&object) {}

  GameObject* get() const {
    const HandleTables* t = detail::runningHandles;
    return t ? t->objects.get(key_) : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  // Throws MissingReference when empty.
  GameObject* operator->() const { return &operator*(); }
  GameObject& operator*() const {
    GameObject* o = get();
    if (!o) throwMissing(this);
    return *o;
  }
  bool operator==(const ObjectRef& other) const { return sameKey(key_, other.key_); }
  void reset() { key_ = {}; }

  using Key = SlotTable<GameObject>::Key;
  static ObjectRef fromKey(Key key) {
    ObjectRef r;
    r.key_ = key;
    return r;
  }
  Key key() const { return key_; }

 private:
  Key key_;
};

// A reference to a component of type T (or derived).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component);  // NOLINT: implicit from a live component
  Ref(T& component) : Ref(&component) {}

  T* get() const {
    const HandleTables* t = detail::runningHandles;
    return t ? static_cast<T*>(t->components.get(key_)) : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &operator*(); }
  T& operator*() const {
    T* c = get();
    if (!c) throwMissing(this);
    return *c;
  }
  bool operator==(const Ref& other) const { return sameKey(key_, other.key_); }
  void reset() { key_ = {}; }

  using Key = SlotTable<Component>::Key;
  static Ref fromKey(Key key) {
    Ref r;
    r.key_ = key;
    return r;
  }
  Key key() const { return key_; }

 private:
  template <class U>
  friend class Ref;
  Key key_;
};

// The single instance of a class: refers to a live component or is empty.
// Declared as `static inline ud::Single<GameManager> Instance{"GameManager.Instance"};`.
template <class T>
class Single {
 public:
  explicit Single(const char* name) : name_(name) {}
  void set(T* component) { ref_ = Ref<T>(component); }
  T* get() const { return ref_.get(); }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &operator*(); }
  T& operator*() const {
    T* c = get();
    if (!c) throwMissing(this, name_);
    return *c;
  }
  const char* name() const { return name_; }

 private:
  const char* name_;
  Ref<T> ref_;
};

}  // namespace ud
