/*
 * Adds up a spin angle from the rotor speed and writes it over one component of the rest rotation
 * captured at start. The speed is pulled from the helicopter every frame, so a value set through
 * the property lasts only while no helicopter is found.
 */
#include "flight/HeliRotorController.h"

#include <algorithm>

#include "flight/TolvikHelicopter.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"

void HeliRotorController::describe(ud::ClassBuilder<HeliRotorController>& c) {
  c.field("InverceRotate", &HeliRotorController::InverceRotate);
  c.field("RotateAxis", &HeliRotorController::RotateAxis);
  c.field("_rotarSpeed", &HeliRotorController::_rotarSpeed);
  c.field("OwnerHeli", &HeliRotorController::OwnerHeli);
  c.field("rotateDegree", &HeliRotorController::rotateDegree);
  c.field("OriginalRotate", &HeliRotorController::OriginalRotate);
  c.property("RotarSpeed", &HeliRotorController::RotarSpeed, &HeliRotorController::SetRotarSpeed);
}

void HeliRotorController::SetRotarSpeed(float value) {
  _rotarSpeed = std::clamp(value, 0.0f, 3000.0f);
}

void HeliRotorController::onStart() {
  OriginalRotate = gameObject().localEulerAngles();
  OwnerHeli = gameObject().getComponentInParent<TolvikHelicopter>();
}

void HeliRotorController::onFrame() {
  // The helicopter's speed is copied as it is; only the property clamps.
  if (TolvikHelicopter* heli = OwnerHeli.get()) _rotarSpeed = heli->RotorSpeed;
  float step = _rotarSpeed * ud::deltaTime();
  if (InverceRotate) step = -step;
  // Wrapping keeps the angle small, so float precision holds over a long flight: 350 plus a step
  // of 20 becomes 10, and in reverse -350 minus 20 becomes -10.
  rotateDegree = ud::fmod(rotateDegree + step, 360.0f);
  ud::Vec3 euler = OriginalRotate;
  // The enum values double as vector indexes. The rest angle on this axis is replaced, not added
  // to.
  euler[static_cast<int>(RotateAxis)] = rotateDegree;
  gameObject().setLocalEulerAngles(euler);
}

UD_REGISTER_COMPONENT(HeliRotorController)
