/*
 * Places colliders in the world from their object's transform, and reports changes in colliders
 * and bodies to the engine. Enabling and disabling make the same call, which passes the component
 * but not which of the two happened.
 */
#include "platform/core/Colliders.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

namespace ud {

void Collider::onEnable() {
  gameObject().engine_ref().colliderChanged(*this);
}
void Collider::onDisable() {
  gameObject().engine_ref().colliderChanged(*this);
}
void Collider::onDestroyed() {
  gameObject().engine_ref().colliderRemoved(*this);
}

GameObject* Collider::bodyObject() const {
  // The walk starts at the collider's own object, so a body there wins over one on a parent.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (o->getComponent<Rigidbody>()) return o;
  return nullptr;
}

static float maxAbs(Vec3 v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

WorldShape BoxCollider::worldShape() const {
  const GameObject& o = gameObject();
  Vec3 s = o.lossyScale();
  WorldShape w;
  w.kind = ShapeKind::Box;
  w.rotation = o.rotation();
  // The offset is scaled, then rotated, then moved, so it follows the object's own axes.
  w.center = o.position() + rotate(w.rotation, s * center);
  // The absolute value keeps extents positive under mirroring: size 2 at scale -3 gives 3.
  w.halfExtents = glm::abs(s * size) * 0.5f;
  return w;
}

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
  c.field("isTrigger", &BoxCollider::isTrigger)
      .field("center", &BoxCollider::center)
      .field("size", &BoxCollider::size);
}

WorldShape SphereCollider::worldShape() const {
  const GameObject& o = gameObject();
  Vec3 s = o.lossyScale();
  WorldShape w;
  w.kind = ShapeKind::Sphere;
  w.rotation = o.rotation();
  w.center = o.position() + rotate(w.rotation, s * center);
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -4, 2) gives 2.
  w.radius = radius * maxAbs(s);
  return w;
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
  c.field("isTrigger", &SphereCollider::isTrigger)
      .field("center", &SphereCollider::center)
      .field("radius", &SphereCollider::radius);
}

void Rigidbody::onEnable() {
  gameObject().engine_ref().bodyChanged(*this);
}
void Rigidbody::onDisable() {
  gameObject().engine_ref().bodyChanged(*this);
}

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
  c.field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("velocity", &Rigidbody::velocity);
}

// Repeated calls are harmless, as classInfoOf registers a class only on first use.
void registerCoreClasses() {
  classInfoOf<BoxCollider>();
  classInfoOf<SphereCollider>();
  classInfoOf<Rigidbody>();
}

}  // namespace ud
