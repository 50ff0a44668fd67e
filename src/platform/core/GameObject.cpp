/*
 * Keeps one scene object's place in the tree, its transform and its components. Local pose values
 * are the source of truth: setters write them and mark the subtree dirty, and the world pose is
 * worked out again on the next read. Activation also runs down the tree, combining each object's
 * own flag with its parent's state and telling the engine which components change between live and
 * not live. Component steps run in the middle of these walks and may call back into the same
 * object, so the loops go by index and check the state again.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/ClassInfo.h"
#include "platform/core/Colliders.h"
#include "platform/core/Engine.h"

namespace ud {

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
  slot_ = engine.handles().objects.insert(this);
}

GameObject::~GameObject() {
  engine_.handles().objects.erase(slot_);
}

std::string GameObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

std::string GameObject::text(std::string_view type) const {
  return name_ + " (" + std::string(type) + ")";
}

// --- activation ---

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Outside the scene only the flag is recorded, and no component step runs.
  if (!inScene_) return;
  bool now = active && !destroying_ && (!parent_ || parent_->activeInHierarchy_);
  if (now != activeInHierarchy_) setActiveInHierarchy(now);
}

void GameObject::setActiveInHierarchy(bool on) {
  activeInHierarchy_ = on;
  if (on) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
      // A created or enable step may have switched this object off again;
      // that call has already brought the tree to its new state.
      if (!activeInHierarchy_) return;
      Component* c = components_[i].get();
      if (!c->created_) {
        // Set before the step runs, so a step that switches the object off and on again cannot run
        // created twice.
        c->created_ = true;
        if (c->info_->hooks & kHookCreated) {
          engine_.guarded(c, "created", [c] { c->onCreated(); });
          if (!activeInHierarchy_) return;
        }
      }
      if (c->enabled_ && !c->live_) engine_.componentLiveChanged(*c);
    }
  } else {
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->live_) engine_.componentLiveChanged(*c);
      // Runs for components that were not live too, so a disabled component's sequences also end
      // with its object.
      engine_.endSequences(*c);
    }
  }
  // Children follow the state this object is in now, which a step above may
  // have changed.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    GameObject* ch = children_[i];
    bool want = activeInHierarchy_ && ch->activeSelf_ && !ch->destroying_;
    if (want != ch->activeInHierarchy_) ch->setActiveInHierarchy(want);
  }
}

// --- transform ---

void GameObject::markTransformDirty() {
  worldDirty_ = true;
  // The flag keeps an object that moves several times from being queued again while its first
  // entry is pending.
  if (hasColliders_ && inScene_ && !movedQueued_) {
    movedQueued_ = true;
    engine_.objectMoved(*this);
  }
  for (GameObject* c : children_) c->markTransformDirty();
}

void GameObject::updateWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    // Ancestors are brought up to date first. With an unrotated parent at x = 10 and scale 2, a
    // local x of 1 gives 10 + 2 * 1 = 12.
    parent_->updateWorld();
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = parent_->worldScale_ * localScale_;
    worldPosition_ = parent_->worldPosition_ +
                     rotate(parent_->worldRotation_, parent_->worldScale_ * localPosition_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

void GameObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markTransformDirty();
}

void GameObject::setLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  markTransformDirty();
}

Vec3 GameObject::localEulerAngles() const {
  return toEuler(localRotation_);
}
void GameObject::setLocalEulerAngles(Vec3 e) {
  setLocalRotation(fromEuler(e));
}

void GameObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  markTransformDirty();
}

Vec3 GameObject::position() const {
  updateWorld();
  return worldPosition_;
}

Quat GameObject::rotation() const {
  updateWorld();
  return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
  updateWorld();
  return worldScale_;
}

static Vec3 safeDivide(Vec3 a, Vec3 b) {
  // An axis the parent has scaled to zero has no inverse, so it yields 0 instead of infinity or
  // NaN.
  auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

void GameObject::setPosition(Vec3 p) {
  if (parent_) {
    Quat inv = glm::inverse(parent_->rotation());
    // Undoes updateWorld in reverse order: subtract the parent's position, unrotate, then divide
    // by scale. World x 12 under an unrotated parent at 10 with scale 2 gives (12 - 10) / 2 = 1.
    localPosition_ = safeDivide(rotate(inv, p - parent_->position()), parent_->lossyScale());
  } else {
    localPosition_ = p;
  }
  markTransformDirty();
}

void GameObject::setRotation(Quat q) {
  q = glm::normalize(q);
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  markTransformDirty();
}

Vec3 GameObject::eulerAngles() const {
  return toEuler(rotation());
}
void GameObject::setEulerAngles(Vec3 e) {
  setRotation(fromEuler(e));
}

void GameObject::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

void GameObject::translate(Vec3 localDelta) {
  // The delta follows the object's axes but not its scale, so its length is in world units.
  setPosition(position() + rotate(rotation(), localDelta));
}

Mat4 GameObject::localToWorld() const {
  updateWorld();
  return trsMatrix(worldPosition_, worldRotation_, worldScale_);
}

// --- hierarchy ---

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  // Refusing itself and its own descendants keeps the tree free of cycles, which the recursive
  // walks rely on to end.
  if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
  // The world pose is read before the links change, since afterwards it would be computed from the
  // new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    engine_.removeRoot(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    engine_.addRoot(this);
  }
  if (keepWorld) {
    if (parent_) {
      Quat inv = glm::inverse(parent_->rotation());
      localPosition_ = safeDivide(rotate(inv, wp - parent_->position()), parent_->lossyScale());
      localRotation_ = glm::normalize(inv * wr);
      localScale_ = safeDivide(ws, parent_->lossyScale());
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  markTransformDirty();
  // Colliders below may now belong to another body.
  if (inScene_) {
    std::vector<Collider*> cols;
    getComponentsInChildren(cols);
    for (Collider* c : cols)
      if (c->live_) engine_.colliderChanged(*c);
    // The new parent may be in another activation state than the old one, so the move can switch
    // the whole subtree on or off.
    bool want = activeSelf_ && !destroying_ && (!parent_ || parent_->activeInHierarchy_);
    if (want != activeInHierarchy_) setActiveInHierarchy(want);
  }
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
  const GameObject* o = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Takes the first child of that name and never backtracks: with two children "a", "a/b" fails
    // if only the second has "b". An empty path returns this object.
    o = o->findChild(part);
    if (!o) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(o);
}

bool GameObject::isDescendantOf(const GameObject* other) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == other) return true;
  return false;
}

// --- components ---

Component* GameObject::getComponent(std::string_view className) const {
  for (const auto& c : components_)
    if (c->className() == className) return c.get();
  return nullptr;
}

Component& GameObject::addComponent(std::string_view className) {
  const ClassInfo* info = Registry::instance().find(className);
  if (!info) throw std::runtime_error("unknown component type '" + std::string(className) + "'");
  return addComponent(*info);
}

Component& GameObject::addComponent(const ClassInfo& info) {
  return attach(info.create(), info);
}

Component& GameObject::attach(std::unique_ptr<Component> c, const ClassInfo& info) {
  Component& ref = *c;
  ref.object_ = this;
  ref.info_ = &info;
  ref.slot_ = engine_.handles().components.insert(&ref);
  // The key holds 16 bits of execution order, 40 of scene order and 8 of component index, so plain
  // integer comparison sorts in that priority. Adding 32768 makes negative orders sort first: -100
  // becomes 32668, below 32768 for order 0. Orders outside -32768 to 32767 wrap around.
  std::uint64_t order = static_cast<std::uint64_t>(info.executionOrder + 32768) & 0xffff;
  ref.sortKey_ = (order << 48) | ((sceneOrder_ & 0xffffffffffull) << 8) |
                 (static_cast<std::uint64_t>(components_.size()) & 0xff);
  if (dynamic_cast<Collider*>(&ref)) hasColliders_ = true;
  // Added after the key is made, because the key uses the current count as this component's index,
  // and before the created step, so that step can already find the component on its object.
  components_.push_back(std::move(c));
  // On an inactive object the created step waits until setActiveInHierarchy switches the object
  // on.
  if (inScene_ && activeInHierarchy_) {
    ref.created_ = true;
    if (info.hooks & kHookCreated) engine_.guarded(&ref, "created", [&ref] { ref.onCreated(); });
    if (activeInHierarchy_ && ref.enabled_ && !ref.live_) engine_.componentLiveChanged(ref);
  }
  return ref;
}

}  // namespace ud
