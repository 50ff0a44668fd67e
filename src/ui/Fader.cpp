/*
 * Plays each of the three looks as two halves joined by a delayed call. Fade stores the uncover
 * time and starts a covering half; when its tween completes, that half invokes its uncovering
 * partner by name after the wait, and the partner hides its objects once its own tween ends.
 * FadeOutsec is the one value the two halves share.
 */
#include "ui/Fader.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Image.h"

namespace {
constexpr ud::Vec3 kGateClosed{0.0f, 0.0f, 0.0f};
constexpr ud::Vec3 kLeftGateOpen{-1040.0f, 0.0f, 0.0f};
constexpr ud::Vec3 kRightGateOpen{1040.0f, 0.0f, 0.0f};
}  // namespace

void Fader::onCreated() {
  Instance.set(this);
}

void Fader::Fade(float fadeintime, float waitTime, float FadeoutTime, transition curtrans) {
  // Stored ahead of the switch, since the uncovering halves take no arguments and read this field
  // when they start.
  FadeOutsec = FadeoutTime;
  switch (curtrans) {
    case fadeInOut:
      FadeIn(fadeintime, waitTime);
      break;
    case gates:
      GatesClose(fadeintime, waitTime);
      break;
    case radial:
      RadialFillIn(fadeintime, waitTime);
      break;
    default:
      break;  // an unknown look only stores the uncover time
  }
}

// The tweens target the overlay's images; their completions call back into
// the Fader, which may have gone with its scene, so they hold a handle.
void Fader::FadeIn(float fadeInTime, float FadeWait) {
  ud::Image& img = *FadeImg;
  img.gameObject().setActive(true);
  ud::Ref<Fader> self(this);
  // Fade(0.5, 1, 0.25, fadeInOut) reaches full alpha at 0.5 s, starts FadeOut at 1.5 s and hides
  // the image at 1.75 s.
  ud::tweenAlpha(img, 1.0f, fadeInTime, [self, FadeWait] {
    if (Fader* f = self.get()) f->invoke("FadeOut", FadeWait);
  });
}

void Fader::FadeOut() {
  ud::Ref<ud::Image> img = FadeImg;
  ud::tweenAlpha(*img, 0.0f, FadeOutsec, [img] {
    if (ud::Image* i = img.get()) i->gameObject().setActive(false);
  });
}

void Fader::GatesClose(float closetime, float closeWait) {
  ud::GameObject& left = *LeftGate;
  ud::GameObject& right = *RightGate;
  left.setActive(true);
  right.setActive(true);
  ud::Ref<Fader> self(this);
  auto& tweens = ud::engine().tweens();
  // The left gate alone carries the completion: both tweens share closetime, so one call to
  // GateOpen is enough, and a second would start the opening tweens twice.
  tweens.moveLocal(left, kGateClosed, closetime, [self, closeWait] {
    if (Fader* f = self.get()) f->invoke("GateOpen", closeWait);
  });
  tweens.moveLocal(right, kGateClosed, closetime);
}

void Fader::GateOpen() {
  ud::GameObject& left = *LeftGate;
  ud::GameObject& right = *RightGate;
  auto& tweens = ud::engine().tweens();
  // A tween whose object is gone ends without its completion, so the
  // completions may use the gates directly.
  ud::ObjectRef l = left, r = right;
  tweens.moveLocal(left, kLeftGateOpen, FadeOutsec, [l] { l->setActive(false); });
  tweens.moveLocal(right, kRightGateOpen, FadeOutsec, [r] { r->setActive(false); });
}

void Fader::RadialFillIn(float fillTime, float fillwait) {
  ud::Image& img = *RadialImg;
  img.gameObject().setActive(true);
  ud::Ref<Fader> self(this);
  ud::tweenFill(img, 1.0f, fillTime, [self, fillwait] {
    if (Fader* f = self.get()) f->invoke("RadialFadeOut", fillwait);
  });
}

void Fader::RadialFadeOut() {
  ud::Ref<ud::Image> img = RadialImg;
  // The completion holds the image rather than the Fader, as hiding needs nothing else.
  ud::tweenFill(*img, 0.0f, FadeOutsec, [img] {
    if (ud::Image* i = img.get()) i->gameObject().setActive(false);
  });
}

void Fader::describe(ud::ClassBuilder<Fader>& c) {
  c.field("FadeOutsec", &Fader::FadeOutsec)
      .field("LeftGate", &Fader::LeftGate)
      .field("RightGate", &Fader::RightGate)
      .field("RadialImg", &Fader::RadialImg)
      .field("FadeImg", &Fader::FadeImg);
  // These names are the strings the covering halves give to invoke, so a rename has to change both
  // places.
  c.op("FadeOut", &Fader::FadeOut)
      .op("GateOpen", &Fader::GateOpen)
      .op("RadialFadeOut", &Fader::RadialFadeOut);
  c.single(Instance);
}

UD_REGISTER_COMPONENT(Fader)
