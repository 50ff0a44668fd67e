// Collider and body components. Their world shape follows the object's
// transform and scale; a collider belongs to the body on its own object or
// on its nearest ancestor that has one.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsWorld.h"

namespace ud {

class Collider : public Component {
 public:
  bool isTrigger = false;

  void onEnable() override;
  void onDisable() override;
  void onDestroyed() override;

  // The object that carries this collider's body, or nullptr.
  GameObject* bodyObject() const;
  virtual WorldShape worldShape() const = 0;
  ColliderId id() const { return id_; }

 private:
  friend class Engine;
  ColliderId id_ = kNoCollider;
};

class BoxCollider : public Collider {
  UD_COMPONENT(BoxCollider)
  Vec3 center{0.0f};
  Vec3 size{1.0f};
  WorldShape worldShape() const override;
  static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public Collider {
  UD_COMPONENT(SphereCollider)
  Vec3 center{0.0f};
  float radius = 0.5f;
  WorldShape worldShape() const override;
  static void describe(ClassBuilder<SphereCollider>& c);
};

// Marks an object as moved by physics. Kinematic bodies are moved by code; a
// body with gravity falls at 9.81 units/s^2 once gravity is on.
class Rigidbody : public Component {
  UD_COMPONENT(Rigidbody)
  bool isKinematic = true;
  bool useGravity = false;
  Vec3 velocity{0.0f};

  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<Rigidbody>& c);
};

void registerCoreClasses();

}  // namespace ud
