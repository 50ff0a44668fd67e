/*
 * Registers the Image fields, limits the fill amount, and starts alpha and fill tweens. Each tween
 * gives the engine a getter and a setter that cast the component back to Image, so they must only
 * be used with the image the tween was started on.
 */
#include "platform/widgets/Image.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"

namespace ud {

void Image::setFillAmount(float amount) {
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::describe(ClassBuilder<Image>& c) {
  c.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("raycastTarget", &Image::raycastTarget);
  c.check([](const Image& i) -> Status {
    // The allowed origins depend on the fill method: 3 is valid for Radial360 but refused for
    // Horizontal, whose range is 0..1. With None the origin is not checked.
    int origins = i.fillMethod == FillMethod::Radial360 ? 4 : 2;
    if (i.fillMethod != FillMethod::None && (i.fillOrigin < 0 || i.fillOrigin >= origins))
      return fail("fillOrigin " + std::to_string(i.fillOrigin) + " is out of range 0.." +
                  std::to_string(origins - 1) + " for its fill method");
    return {};
  });
}

void tweenAlpha(Image& image, float to, double duration, Tweens::Completion done) {
  engine().tweens().animateFloat(
      image, [](Component& c) { return static_cast<Image&>(c).alpha(); },
      [](Component& c, float v) { static_cast<Image&>(c).setAlpha(v); }, to, duration,
      std::move(done));
}

// Steps go through setFillAmount, so a value of 1.5 is stored as 1; tweenAlpha has no such limit.
void tweenFill(Image& image, float to, double duration, Tweens::Completion done) {
  engine().tweens().animateFloat(
      image, [](Component& c) { return static_cast<Image&>(c).fillAmount(); },
      [](Component& c, float v) { static_cast<Image&>(c).setFillAmount(v); }, to, duration,
      std::move(done));
}

}  // namespace ud
