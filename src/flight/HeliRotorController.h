// Spins a rotor about one of its local axes at its helicopter's rotor speed
// (or at its own stored speed when no helicopter is above it).
#pragma once

#include <utility>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

class TolvikHelicopter;

class HeliRotorController : public ud::Component {
  UD_COMPONENT(HeliRotorController)

  enum class Axis { X = 0, Y = 1, Z = 2 };

  bool InverceRotate = false;
  Axis RotateAxis = Axis::Y;
  float _rotarSpeed = 0.0f;  // degrees/s
  ud::Ref<TolvikHelicopter> OwnerHeli;
  float rotateDegree = 0.0f;  // remainder of the spin angle by 360, sign kept
  ud::Vec3 OriginalRotate{0.0f};

  float RotarSpeed() const { return _rotarSpeed; }
  void SetRotarSpeed(float value);  // clamped to 0..3000

  void onStart() override;
  void onFrame() override;

  static void describe(ud::ClassBuilder<HeliRotorController>& c);
};

template <>
struct ud::EnumNames<HeliRotorController::Axis> {
  static constexpr std::pair<const char*, int> names[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
};
