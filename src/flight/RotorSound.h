// The engine sound of the player's helicopter, following the flight. Each
// frame it eases the engine source's pitch and volume toward what the
// helicopter is doing: silent and low while the engine is off, spooling up
// to an idle whine when it starts, rising with the ramped throttle, a little
// higher while climbing and lower while diving, and falling away when the
// level is over or completed. A crash switches the source off with the
// helicopter; the blast covers it.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class AudioSource;
}  // namespace ud
class TolvikHelicopter;

class RotorSound : public ud::Component {
  UD_COMPONENT(RotorSound)

  // The engine sound; when empty, the helicopter's own (MyAud).
  ud::Ref<ud::AudioSource> source;
  // When empty, the helicopter on this object or its nearest parent.
  ud::Ref<TolvikHelicopter> heli;

  float startPitch = 0.55f;  // where the engine spools up from, and falls back to
  float idlePitch = 0.8f;    // engine running, throttle at 0
  float fullPitch = 1.2f;    // ramped throttle at 1
  float climbPitch = 0.1f;   // added at a full climb, taken off at a full dive
  float climbSpeed = 5.0f;   // vertical speed (units/s) that counts as a full climb
  float idleVolume = 0.5f;
  float fullVolume = 0.9f;
  float response = 0.6f;  // seconds for the sound to go most (63%) of the way; 0: at once

  void onStart() override;
  void onFrame() override;

  static void describe(ud::ClassBuilder<RotorSound>& c);

 private:
  struct Target {
    float pitch, volume;
  };
  Target target() const;

  float pitch_ = 0.0f;
  float volume_ = 0.0f;
  bool ready_ = false;  // a helicopter and a source were found
};
