// An image widget: a sprite tinted by a colour (with alpha), optionally drawn
// partly filled. It takes pointers by default (raycastTarget), so an image in
// front of a button keeps the button from being pressed unless the image is
// the button's own or one of its children.
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Tweens.h"
#include "platform/math/Math.h"

namespace ud {

// How a partly filled image is drawn. fillOrigin picks where the fill starts:
// Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left (turning clockwise when fillClockwise).
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<const char*, int> names[] = {
      {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}};
};

class Image : public Component {
  UD_COMPONENT(Image)
  Vec4 color{1.0f};
  SpriteName sprite;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool raycastTarget = true;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);  // clamped to [0, 1]
  float alpha() const { return color.w; }
  void setAlpha(float a) { color.w = a; }

  static void describe(ClassBuilder<Image>& c);

 private:
  float fillAmount_ = 1.0f;
};

// Tween the image's colour alpha / fill amount to `to` over `duration`
// seconds of game time, then run `done`.
void tweenAlpha(Image& image, float to, double duration, Tweens::Completion done = {});
void tweenFill(Image& image, float to, double duration, Tweens::Completion done = {});

}  // namespace ud
