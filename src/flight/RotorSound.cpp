/*
 * Turns flight state into engine sound in two stages: a target pitch and volume is worked out from
 * the helicopter and the level flags, then the stored values ease toward it and are written to the
 * source. Start-up must find both a helicopter and a source, otherwise the per-frame work stays
 * off. The flight code's enabling and disabling of the source serves as the signal for engine
 * start and stop.
 */
#include "flight/RotorSound.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "flight/TolvikHelicopter.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

void RotorSound::describe(ud::ClassBuilder<RotorSound>& c) {
  c.field("source", &RotorSound::source);
  c.field("heli", &RotorSound::heli);
  c.field("startPitch", &RotorSound::startPitch);
  c.field("idlePitch", &RotorSound::idlePitch);
  c.field("fullPitch", &RotorSound::fullPitch);
  c.field("climbPitch", &RotorSound::climbPitch);
  c.field("climbSpeed", &RotorSound::climbSpeed);
  c.field("idleVolume", &RotorSound::idleVolume);
  c.field("fullVolume", &RotorSound::fullVolume);
  c.field("response", &RotorSound::response);

  c.check([](const RotorSound& r) -> ud::Status {
    const auto range = ud::toText(ud::kMinPitch) + ".." + ud::toText(ud::kMaxPitch);
    // Negated comparisons such as !(p >= min) also reject NaN, which a plain p < min would let
    // through.
    for (auto [name, p] : {std::pair{"startPitch", r.startPitch},
                           {"idlePitch", r.idlePitch},
                           {"fullPitch", r.fullPitch}})
      if (!(p >= ud::kMinPitch && p <= ud::kMaxPitch))
        return ud::fail(std::string(name) + " " + ud::toText(p) + " is outside " + range);
    // The highest and lowest the climb can take the pitch must stay playable.
    if (!(r.climbPitch >= 0.0f) || r.idlePitch - r.climbPitch < ud::kMinPitch ||
        r.fullPitch + r.climbPitch > ud::kMaxPitch)
      return ud::fail("climbPitch " + ud::toText(r.climbPitch) + " takes the pitch outside " +
                      range);
    if (!(r.climbSpeed > 0.0f)) return ud::fail("climbSpeed must be above 0 (units per second)");
    for (auto [name, v] : {std::pair{"idleVolume", r.idleVolume}, {"fullVolume", r.fullVolume}})
      if (!(v >= 0.0f && v <= 1.0f))
        return ud::fail(std::string(name) + " " + ud::toText(v) + " is outside 0..1");
    if (!(r.response >= 0.0f)) return ud::fail("response must be 0 or more (seconds)");
    return {};
  });
}

void RotorSound::onStart() {
  // The helicopter has to be resolved first, because the fallback source is read from it.
  if (!heli) heli = gameObject().getComponentInParent<TolvikHelicopter>();
  if (!source && heli) source = heli->MyAud;
  if (!heli || !source) {
    ud::logError("RotorSound on '" + gameObject().path() + "': no " +
                 (heli ? "engine sound source" : "helicopter") +
                 " found; the engine sound stays as it is");
    return;
  }
  ready_ = true;
  pitch_ = startPitch;
  volume_ = 0.0f;
  source->pitch = pitch_;
  source->volume = volume_;
}

RotorSound::Target RotorSound::target() const {
  const TolvikHelicopter& h = *heli;
  const GameManager* game = GameManager::Instance.get();
  // The end of the level is tested before the throttle, whose ramped value stays where it was once
  // the flight step stops running.
  if (game && (game->isOver || game->isCompleted)) return {startPitch, 0.0f};

  const float throttle = std::clamp(h.ThrottleSpeed, 0.0f, 1.0f);
  // Vertical speed as the flight model makes it: the start climb goes
  // straight up; in flight the helicopter moves along its pitched nose.
  float climb = 0.0f;
  if (h.EngineON) {
    climb = TolvikHelicopter::kClimbSpeed;
  } else if (h.isStart && !(game && game->isPaused)) {
    // With Forward_Speed 20, a ramped throttle of 0.5 and the nose 30 degrees up, this gives 20 *
    // 0.5 * 0.5 = 5 units/s, a full climb at the default climbSpeed. While paused the helicopter
    // does not move, so the climb stays 0.
    climb = h.Forward_Speed * h.ThrottleSpeed * gameObject().forward().y;
  }
  const float climbShare = std::clamp(climb / climbSpeed, -1.0f, 1.0f);
  return {idlePitch + (fullPitch - idlePitch) * throttle + climbPitch * climbShare,
          idleVolume + (fullVolume - idleVolume) * throttle};
}

void RotorSound::onFrame() {
  if (!ready_ || !source || !heli) return;
  ud::AudioSource& s = *source;
  if (!s.isActiveAndEnabled()) {
    // Engine off: the next start spools up from the bottom again.
    pitch_ = startPitch;
    volume_ = 0.0f;
  } else {
    const Target t = target();
    const float dt = ud::deltaTime();
    // The exponential makes the easing independent of frame rate: with a response of 0.6, a 0.03 s
    // frame closes about 4.9% of the gap, and two of them close as much as one 0.06 s frame. A
    // response of 0 is split off to avoid dividing by it.
    const float k = response > 0.0f ? 1.0f - std::exp(-dt / response) : 1.0f;
    pitch_ += (t.pitch - pitch_) * k;
    volume_ += (t.volume - volume_) * k;
    // Settle on the target rather than creep toward it for ever.
    if (std::abs(t.pitch - pitch_) < 1e-4f) pitch_ = t.pitch;
    if (std::abs(t.volume - volume_) < 1e-4f) volume_ = t.volume;
  }
  s.pitch = pitch_;
  s.volume = std::clamp(volume_, 0.0f, 1.0f);
}

UD_REGISTER_COMPONENT(RotorSound)
