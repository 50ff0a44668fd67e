/*
 * Keeps a number inside a range and converts pointer positions on a track to that number and back.
 * Once the slider is created, changes go through settle(), which clamps the stored value, moves
 * the fill and handle, and only then tells the bindings. Before onCreated() the loaders store raw
 * numbers, so nothing is clamped or reported while fields arrive one by one. Holds are kept by
 * pointer id and end singly in pointerUp() or together in releaseAll().
 */
#include "platform/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Rect.h"

namespace ud {

namespace {
bool horizontal(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
bool reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

// Sorting the bounds keeps std::clamp's precondition even while min_ is above max_. Rounding comes
// first so the range has the last word: with a maximum of 2.5, 2.7 rounds to 3 and comes back as
// 2.5.
float Slider::clamped(float v) const {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (wholeNumbers) v = std::round(v);
  return std::clamp(v, lo, hi);
}

void Slider::set(float v, bool notify) {
  float before = value();
  value_ = v;
  settle(before, notify);
}

void Slider::settle(float before, bool notify) {
  value_ = clamped(value_);
  // The parts are updated even when the value stays: with 5 in 0..10, raising the maximum to 20
  // reports nothing but moves the normalised value from 0.5 to 0.25.
  updateParts();
  if (!notify || value_ == before) return;
  const Json now = value_;
  callBindings(onValueChanged, *this, "onValueChanged", &now);
}

void Slider::setValue(float v) {
  set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
  set(v, false);
}

void Slider::setMinValue(float v) {
  // Read before the bound moves, because value() clamps with the current bounds and would
  // otherwise already equal the settled value, hiding the change.
  float before = value();
  min_ = v;
  settle(before, true);
}

void Slider::setMaxValue(float v) {
  float before = value();
  max_ = v;
  settle(before, true);
}

float Slider::normalizedValue() const {
  if (max_ == min_) return 0.0f;
  return std::clamp((value() - min_) / (max_ - min_), 0.0f, 1.0f);
}

float Slider::valueAt(Vec2 canvasPoint, const CanvasArea& canvas) const {
  CanvasRect r = layoutFrameOf(gameObject(), canvas).rect();
  int axis = horizontal(direction) ? 0 : 1;
  float length = r.size[axis];
  if (length <= 0.0f) return value();
  // On a track 200 long centred at 0 with range 0..10, a point at 50 gives t = 0.75 and so 7.5, or
  // 2.5 when reversed.
  float t = std::clamp((canvasPoint[axis] - r.min()[axis]) / length, 0.0f, 1.0f);
  if (reversed(direction)) t = 1.0f - t;
  return clamped(min_ + (max_ - min_) * t);
}

Vec2 Slider::pointFor(float v, const CanvasArea& canvas) const {
  CanvasRect r = layoutFrameOf(gameObject(), canvas).rect();
  float t = max_ == min_ ? 0.0f : std::clamp((clamped(v) - min_) / (max_ - min_), 0.0f, 1.0f);
  if (reversed(direction)) t = 1.0f - t;
  int axis = horizontal(direction) ? 0 : 1;
  Vec2 p = r.center;
  p[axis] = r.min()[axis] + r.size[axis] * t;
  return p;
}

bool Slider::holding(int pointer) const {
  return std::find(holds_.begin(), holds_.end(), pointer) != holds_.end();
}

void Slider::pointerDown(int pointer, Vec2 canvasPoint, const CanvasArea& canvas) {
  if (!interactable || !isActiveAndEnabled() || holding(pointer)) return;
  // The hold is recorded first, so a binding run by setValue() that disables the slider finds it
  // and releases it.
  holds_.push_back(pointer);
  setValue(valueAt(canvasPoint, canvas));
}

void Slider::pointerMove(int pointer, Vec2 canvasPoint, const CanvasArea& canvas) {
  if (!holding(pointer) || !interactable) return;
  setValue(valueAt(canvasPoint, canvas));
}

void Slider::pointerUp(int pointer) {
  auto it = std::find(holds_.begin(), holds_.end(), pointer);
  if (it == holds_.end()) return;
  // Removed before the bindings run, so one that calls releaseAll() does not find this hold again.
  holds_.erase(it);
  const Json now = value();
  callBindings(onRelease, *this, "onRelease", &now);
}

void Slider::releaseAll() {
  if (holds_.empty()) return;
  holds_.clear();
  const Json now = value();
  callBindings(onRelease, *this, "onRelease", &now);
}

void Slider::updateParts() {
  float t = normalizedValue();
  if (Image* image = fill.get()) image->setFillAmount(t);
  GameObject* h = handle.get();
  if (!h || h->parent() != &gameObject()) return;
  // The handle's local position is relative to the track's centre, in the
  // track's own (unscaled) units.
  Vec2 size = layoutFrameOf(gameObject()).size;
  int axis = horizontal(direction) ? 0 : 1;
  if (reversed(direction)) t = 1.0f - t;
  Vec3 p = h->localPosition();
  // The track's centre is 0: at t = 0.75 on a 200-unit track the handle sits at 50.
  p[axis] = (t - 0.5f) * size[axis];
  h->setLocalPosition(p);
}

void Slider::onCreated() {
  ready_ = true;
  value_ = clamped(value_);
}

void Slider::onEnable() {
  updateParts();
}

void Slider::onDisable() {
  if (gameObject().markedForDestroy()) {
    holds_.clear();
    return;
  }
  releaseAll();
}

// Clamping early would lose data: a value of 50 loaded before its maximum of 100 would be cut to
// the default maximum of 1.
void Slider::loadValue(float v) {
  if (ready_)
    setValue(v);
  else
    value_ = v;
}

void Slider::loadMin(float v) {
  if (ready_)
    setMinValue(v);
  else
    min_ = v;
}

void Slider::loadMax(float v) {
  if (ready_)
    setMaxValue(v);
  else
    max_ = v;
}

void Slider::describe(ClassBuilder<Slider>& c) {
  c.property("minValue", &Slider::minValue, &Slider::loadMin)
      .property("maxValue", &Slider::maxValue, &Slider::loadMax)
      .property("value", &Slider::value, &Slider::loadValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .field("direction", &Slider::direction)
      .field("onValueChanged", &Slider::onValueChanged)
      .field("onRelease", &Slider::onRelease)
      .field("fill", &Slider::fill)
      .field("handle", &Slider::handle);
  c.check([](const Slider& s) -> Status {
    if (s.minValue() > s.maxValue()) return fail("minValue is above maxValue");
    if (const GameObject* h = s.handle.get(); h && h->parent() != &s.gameObject())
      return fail("handle '" + h->path() + "' must be a child of the slider");
    return {};
  });
}

}  // namespace ud
