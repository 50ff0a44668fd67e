// The gameplay scene's screen-transition overlay. One call covers the screen,
// holds it covered and uncovers it again, so callers can move the helicopter
// or switch cameras out of the player's sight. Callers time their hidden work
// against the timeline: covered at fadeintime, clear again at
// fadeintime + waitTime + FadeoutTime.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Image;
}

class Fader : public ud::Component {
  UD_COMPONENT(Fader)

  // On int, so that any number a scene file gives is a value of the type (an
  // unknown look only stores the uncover time).
  enum transition : int { fadeInOut = 0, gates = 1, radial = 2 };

 private:
  // Uncover time of the transition last started: read when an uncovering
  // begins, so an earlier call still running uncovers at the newer pace.
  float FadeOutsec = 0.0f;

 public:
  static inline ud::Single<Fader> Instance{"Fader.Instance"};
  ud::ObjectRef LeftGate;        // closed at local (0, 0, 0), open at (-1040, 0, 0)
  ud::ObjectRef RightGate;       // closed at local (0, 0, 0), open at (1040, 0, 0)
  ud::Ref<ud::Image> RadialImg;  // covered at fill 1, clear at 0
  ud::Ref<ud::Image> FadeImg;    // covered at alpha 1, clear at 0

  // Returns at once; the transition runs on by itself. Never cancels a
  // transition already running.
  void Fade(float fadeintime, float waitTime, float FadeoutTime, transition curtrans);

  float fadeOutSeconds() const { return FadeOutsec; }

  void onCreated() override;
  static void describe(ud::ClassBuilder<Fader>& c);

 private:
  void FadeIn(float fadeInTime, float FadeWait);
  void FadeOut();
  void GatesClose(float closetime, float closeWait);
  void GateOpen();
  void RadialFillIn(float fillTime, float fillwait);
  void RadialFadeOut();
};

namespace ud {
template <>
struct EnumNames<Fader::transition> {
  static constexpr std::pair<const char*, int> names[] = {
      {"fadeInOut", 0}, {"gates", 1}, {"radial", 2}};
};
}  // namespace ud
