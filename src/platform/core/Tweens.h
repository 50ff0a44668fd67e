// Tweens: one value of one target moves from the value it has when the tween
// is made to a target value over a duration of scaled time, with the
// quadratic ease-out e(t) = 1 - (1 - t)^2. At the end the value is set
// exactly, then the completion runs once. A tween whose target is destroyed
// ends silently. Tweens are never stopped by the game.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace ud {

class GameObject;
class Component;

enum class TweenKind : std::uint8_t {
  Position,       // world position
  LocalPosition,  // local position
  LocalRotation,  // local rotation, toward Euler angles along the shorter arc
  Scale,          // local scale
  Float,          // a component's float through accessors (image alpha, fill)
};

// Float tweens reach their value through these (set by the widget service).
using FloatGetter = float (*)(Component&);
using FloatSetter = void (*)(Component&, float);

class Tweens {
 public:
  using Completion = std::function<void()>;

  void move(GameObject& o, Vec3 to, double duration, Completion done = {});
  void moveLocal(GameObject& o, Vec3 to, double duration, Completion done = {});
  void rotateLocal(GameObject& o, Vec3 toEuler, double duration, Completion done = {});
  void scale(GameObject& o, Vec3 to, double duration, Completion done = {});
  void animateFloat(Component& c, FloatGetter get, FloatSetter set, float to, double duration,
                    Completion done = {});

  // The engine advances every tween made before this frame.
  void advance(double now, std::int64_t frame,
               const std::function<void(const Completion&)>& runCompletion);
  std::size_t size() const { return tweens_.size(); }
  void clear() { tweens_.clear(); }

  static float ease(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

 private:
  struct Tween {
    TweenKind kind;
    ObjectRef object;
    Ref<Component> component;
    FloatSetter set = nullptr;
    Vec3 from{0.0f}, to{0.0f};
    Quat qFrom = identityQuat(), qTo = identityQuat();
    double start = 0.0;
    double duration = 0.0;
    std::int64_t madeFrame = 0;
    Completion done;
  };
  void add(Tween t);
  std::vector<Tween> tweens_;
  std::vector<Tween> added_;  // made during advance(), joined afterwards
  bool advancing_ = false;
};

}  // namespace ud
