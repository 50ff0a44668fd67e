// The base of every component: a piece of behaviour or data attached to a
// scene object. The engine calls the lifecycle steps a class overrides; a
// class that does not override a step costs nothing for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

namespace ud {

class GameObject;
class Collider;
struct ClassInfo;
struct OpInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Lifecycle, in the order the engine calls them.
  virtual void onCreated() {}    // first activation of the object (or clone)
  virtual void onEnable() {}     // each time it becomes active and enabled
  virtual void onStart() {}      // once, before its first frame step
  virtual void onPhysics() {}    // each physics step (0.02 s of game time)
  virtual void onFrame() {}      // each frame
  virtual void onLateFrame() {}  // each frame, after scheduled work
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onDisable() {}  // each time it stops being active and enabled
  virtual void onApplicationQuit() {}
  virtual void onDestroyed() {}

  GameObject& gameObject() const { return *object_; }
  const ClassInfo& classInfo() const { return *info_; }
  const std::string& className() const;
  Ref<Component> ref() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Object active in the hierarchy, component enabled, not being destroyed.
  bool isActiveAndEnabled() const;

  // Delayed calls of this component's own operations, by name, in seconds of
  // game (scaled) time. A delay of 0 runs in the next frame.
  void invoke(std::string_view operation, double delay);
  void invokeRepeating(std::string_view operation, double delay, double interval);
  void cancelInvoke(std::string_view operation);  // every pending call of that name
  void cancelInvoke();                            // every pending call of this component
  bool isInvoking(std::string_view operation) const;

  // Timed sequences: runs at once up to its first wait.
  void startSequence(Sequence sequence);
  void stopAllSequences();

  // Writes "<Class> on <object path>: <what>" to the error log.
  void reportError(std::string_view what) const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class Scheduler;

  GameObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  SlotTable<Component>::Key slot_;
  std::uint64_t sortKey_ = 0;  // class order, then scene order
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool live_ = false;  // active and enabled: gets its steps
  bool inLiveVec_ = false;
  bool deleting_ = false;
  // This component's pending delayed calls, with their operations at hand so
  // that cancelling by name scans a short contiguous list.
  struct PendingCall {
    std::uint32_t id;
    const OpInfo* op;
  };
  std::vector<PendingCall> pendingCalls_;
  std::vector<Sequence::Handle> sequences_;
};

template <class T>
Ref<T>::Ref(T* component) {
  if (component) key_ = static_cast<const Component*>(component)->ref().key();
}

}  // namespace ud
