// A slider: a value between minValue and maxValue that a player drags along
// the slider's rect (its track) in `direction`.
//
// Setting the value, from code or by a drag, clamps it to the range (and
// rounds it when wholeNumbers), and when that changes the value it reports
// onValueChanged with the new value. Code may set it at any time, even while
// the slider is not interactable, disabled or hidden, and that reports too;
// setValueWithoutNotify does not. A player's drag moves it only while the
// slider is interactable. onRelease reports when the pointer that pressed it
// lets go, or at once when the slider is hidden, disabled or made not
// interactable while held (a destroyed slider reports nothing). Both events
// pass the current value to bindings without an "arg" of their own.
//
// Optional parts for drawing: `fill`, an image whose fill amount the slider
// keeps at its normalised value, and `handle`, a child object it keeps at the
// value's place along the track (its local x or y; the other stays).
#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "platform/widgets/Binding.h"
#include "platform/widgets/Canvas.h"

namespace ud {

class Image;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
  static constexpr std::pair<const char*, int> names[] = {
      {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
};

class Slider : public Component {
  UD_COMPONENT(Slider)
  bool wholeNumbers = false;
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  std::vector<Binding> onValueChanged;
  std::vector<Binding> onRelease;
  Ref<Image> fill;
  ObjectRef handle;

  float value() const { return clamped(value_); }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // Changing the range re-clamps the value (reporting a change).
  void setMinValue(float v);
  void setMaxValue(float v);
  // Where the value sits in the range, 0..1 (0 when the range is empty).
  float normalizedValue() const;

  // Track geometry in canvas units: the value a pointer at `canvasPoint`
  // selects (clamped to the track), and the point on the track's centre line
  // that shows `value`.
  float valueAt(Vec2 canvasPoint, const CanvasArea& canvas = {}) const;
  Vec2 pointFor(float value, const CanvasArea& canvas = {}) const;

  // Pointer routing, called by the widget system.
  void pointerDown(int pointer, Vec2 canvasPoint, const CanvasArea& canvas);
  void pointerMove(int pointer, Vec2 canvasPoint, const CanvasArea& canvas);
  void pointerUp(int pointer);
  bool holding(int pointer) const;
  bool held() const { return !holds_.empty(); }
  // Ends every hold at once, reporting onRelease (once).
  void releaseAll();

  void onCreated() override;
  void onEnable() override;
  void onDisable() override;
  static void describe(ClassBuilder<Slider>& c);

 private:
  float clamped(float v) const;
  void set(float v, bool notify);
  // Clamps the stored value, updates the parts, reports a change from `before`.
  void settle(float before, bool notify);
  void updateParts();
  // Field setters for the scene loader and the driver: raw until the slider
  // is created, so the order fields load in does not matter.
  void loadValue(float v);
  void loadMin(float v);
  void loadMax(float v);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  bool ready_ = false;
  std::vector<int> holds_;
};

}  // namespace ud
