// Handles to objects and components that read as empty once their target is
// destroyed: a slot index plus a generation. Slots are reused; a reused slot
// gets a new generation, so an old handle never reaches the new occupant.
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

// The thread the running engine was made on: its objects, components and
// their handles are used there alone (other threads post to its main-thread
// queue). No engine: any thread (a test's own tables).
void setHandleThread(std::thread::id id);
bool onHandleThread();

#define UD_ASSERT_HANDLE_THREAD() \
  UD_ASSERT(::ud::onHandleThread(), "a handle used off the engine's thread")

// A table of slots for one kind of target. The engine owns the targets; the
// table only maps (index, generation) to a live pointer.
template <class T>
class SlotTable {
 public:
  struct Key {
    std::uint32_t index = kNoSlot;
    std::uint32_t generation = 0;
  };

  Key insert(T* target) {
    UD_ASSERT_HANDLE_THREAD();
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index].target = target;
    return {index, slots_[index].generation};
  }

  void erase(Key key) {
    UD_ASSERT_HANDLE_THREAD();
    if (key.index >= slots_.size() || slots_[key.index].generation != key.generation) return;
    slots_[key.index].target = nullptr;
    ++slots_[key.index].generation;
    free_.push_back(key.index);
  }

  T* get(Key key) const {
    UD_ASSERT_HANDLE_THREAD();
    if (key.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[key.index];
    return s.generation == key.generation ? s.target : nullptr;
  }

  std::size_t live() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    T* target = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

// The process-wide tables (one engine runs at a time on the main thread).
SlotTable<GameObject>& objectSlots();
SlotTable<Component>& componentSlots();

// Thrown when code goes through an empty reference. The engine catches it
// around every step, call, contact and sequence, writes one error line naming
// the component and the field, and ends what was in progress.
struct MissingReference {
  const void* address = nullptr;  // the reference that was empty (to find its field name)
  std::string name;               // set when the reference knows its own name
};

[[noreturn]] void throwMissing(const void* address, std::string_view name = {});

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);  // NOLINT: implicit from a live object
  ObjectRef(GameObject& object) : ObjectRef(&object) {}

  GameObject* get() const { return objectSlots().get(key_); }
  explicit operator bool() const { return get() != nullptr; }
  // Throws MissingReference when empty.
  GameObject* operator->() const { return &operator*(); }
  GameObject& operator*() const {
    GameObject* o = get();
    if (!o) throwMissing(this);
    return *o;
  }
  bool operator==(const ObjectRef& other) const {
    return key_.index == other.key_.index && key_.generation == other.key_.generation;
  }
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

  T* get() const { return static_cast<T*>(componentSlots().get(key_)); }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &operator*(); }
  T& operator*() const {
    T* c = get();
    if (!c) throwMissing(this);
    return *c;
  }
  bool operator==(const Ref& other) const {
    return key_.index == other.key_.index && key_.generation == other.key_.generation;
  }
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
