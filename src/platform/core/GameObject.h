// A scene object: name, tag, active flag, a transform, components and
// children. The engine owns every object; code keeps ObjectRef handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {

class Engine;

// Only the local pose is plain state. The world pose is a cache in mutable fields beside a dirty
// flag, so const methods can write it. The private constructor leaves creation to the friends and
// the class itself.
class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // The handle carries the slot's generation, so it reads empty once that slot is erased, even if
  // another object reuses the index.
  ObjectRef ref() const { return ObjectRef::fromKey(slot_); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Shows or hides the object; runs created/enable/disable steps at once.
  void setActive(bool active);
  bool markedForDestroy() const { return destroying_; }

  // Path from the scene root, names joined by '/'.
  std::string path() const;
  // "Name (Type)".
  std::string text(std::string_view type = "GameObject") const;

  // --- transform ---
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 e);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);

  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 e);
  void setPositionAndRotation(Vec3 p, Quat q);
  Vec3 lossyScale() const;

  // Turns the unit Z axis by the world rotation, not the local one, so a parent's rotation counts;
  // an identity rotation gives (0, 0, 1).
  Vec3 forward() const { return rotate(rotation(), Vec3(0, 0, 1)); }
  Vec3 up() const { return rotate(rotation(), Vec3(0, 1, 0)); }
  Vec3 right() const { return rotate(rotation(), Vec3(1, 0, 0)); }
  // Moves along the object's own axes: position += rotation * localDelta.
  void translate(Vec3 localDelta);
  Mat4 localToWorld() const;

  // --- hierarchy ---
  GameObject* parent() const { return parent_; }
  // Re-parents, keeping the world pose when keepWorld (nullptr: a root).
  void setParent(GameObject* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  // An index past the end gives nullptr: with two children, child(2) is nullptr.
  GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  GameObject* findChild(std::string_view name) const;
  // Descendant by relative path "a/b/c".
  GameObject* findPath(std::string_view path) const;
  // This is the live list, not a copy, so adding or removing children during a loop over it can
  // invalidate the iterators.
  const std::vector<GameObject*>& children() const { return children_; }
  bool isDescendantOf(const GameObject* other) const;

  // --- components ---
  template <class T>
  T* getComponent() const {
    // The cast also accepts classes derived from T, and the first match in list order wins when
    // several fit.
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    // The search starts at this object, so its own component wins over an ancestor's, and the
    // nearest ancestor wins over those further up.
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out) const {
    // Matches are appended and `out` is not cleared first, so a reused vector keeps its old
    // entries. Active flags are not checked, so inactive objects contribute too.
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    // Depth first, parents before children: if A has children B and C, and B has child D, the
    // order is A, B, D, C.
    for (const GameObject* ch : children_) ch->getComponentsInChildren(out);
  }
  Component* getComponent(std::string_view className) const;
  template <class T>
  T& addComponent();
  Component& addComponent(std::string_view className);
  Component& addComponent(const ClassInfo& info);  // a class already looked up (the loader)
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  std::uint64_t sceneOrder() const { return sceneOrder_; }
  Engine& engine_ref() const { return engine_; }
  bool persistent() const { return persistent_; }

 private:
  friend class Engine;
  friend class Component;
  GameObject(Engine& engine, std::string name);

  void markTransformDirty();
  void updateWorld() const;
  void setActiveInHierarchy(bool on);
  Component& attach(std::unique_ptr<Component> c, const ClassInfo& info);

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  // Until a key is assigned this is the default one, whose index kNoSlot lies outside the table,
  // so ref() gives an empty handle.
  SlotTable<GameObject>::Key slot_;
  std::uint64_t sceneOrder_ = 0;
  bool activeSelf_ = true;
  // Starts false although activeSelf_ starts true, so a new object is not yet active in the
  // hierarchy.
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool persistent_ = false;
  bool hasColliders_ = false;
  bool inScene_ = false;  // false while a loader is still building it
  bool movedQueued_ = false;

  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localPosition_{0.0f};
  Quat localRotation_ = identityQuat();
  Vec3 localScale_{1.0f};
  // Starts true, so the default world values below do not pass for a computed pose.
  mutable bool worldDirty_ = true;
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_ = identityQuat();
  mutable Vec3 worldScale_{1.0f};
};

}  // namespace ud
