// Sound sources and the system that keeps them in step with the listener.
//
// A source plays its clip on one main voice (play() cuts what that voice
// played) and any number of one-shots over it. Every clip start writes
// {"kind":"sound","clip":NAME} to the engine trace. Mute and the listener's
// volume only change what a voice's volume is; the listener's pause holds
// every voice in place. A source that is disabled, or whose object is
// switched off, stops all its voices and cannot start new ones.
//
// Pitch is the playback rate of every voice of the source (1 = as recorded,
// 2 = an octave up and twice as fast), clamped to kMinPitch..kMaxPitch when it
// is sent; a change reaches the playing voices at the end of the frame, and
// the clip goes on from where it was. A scene value outside the range is
// refused; a value set by code outside it (or not a number) is clamped, with
// one error line per source.
//
// Without a backend (engine().audio() is null) a source still traces and
// keeps its state, but knows no clip lengths: it counts as playing from
// play() until stop() or until it is disabled; one-shots are not tracked.
#pragma once

#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace ud {

class AudioSource : public Component {
  UD_COMPONENT(AudioSource)
  ClipName clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate, kMinPitch..kMaxPitch
  bool mute = false;
  bool loop = false;
  // Starts the clip whenever the source becomes enabled on an active object.
  bool playOnEnable = true;

  // Starts the clip from the beginning on the main voice, cutting what it
  // played. Does nothing without a clip or while the source is disabled.
  void play();
  // Plays `oneShot` once over whatever the source plays (never looped).
  void playOneShot(const ClipName& oneShot);
  // Stops the main voice and every one-shot.
  void stop();
  // Whether any voice of this source still plays (a paused listener holds
  // voices; they still count as playing).
  bool isPlaying() const;
  // A different clip stops the main voice; the next play() starts the new
  // one. One-shots go on.
  void setClip(const ClipName& newClip) { setClipByName(newClip.name); }

  // source volume x mute x listener volume, each clamped to 0..1
  float effectiveVolume(float listenerVolume) const;
  // pitch clamped to kMinPitch..kMaxPitch (1 when it is not a number)
  float effectivePitch() const;

  // Called by AudioSystem each frame: forgets finished voices and sends a
  // changed effective volume or pitch to the backend.
  void refresh(AudioBackend& backend, float listenerVolume);

  void onEnable() override;
  void onDisable() override;
  void onDestroyed() override;

  // Operations by name for scene bindings and the driver.
  void playOneShotByName(std::string name) { playOneShot(ClipName{std::move(name)}); }
  void setClipByName(std::string name);

  static void describe(ClassBuilder<AudioSource>& c);

 private:
  VoiceId start(const std::string& clipName, bool looped);
  void stopVoices();
  void sendPitch(AudioBackend& backend);
  void reap(AudioBackend& backend);

  VoiceId main_ = kNoVoice;
  std::vector<VoiceId> oneShots_;
  bool mainPlaying_ = false;  // without a backend: between play() and stop()
  float sentVolume_ = -1.0f;  // last effective volume the voices were given
  float sentPitch_ = 1.0f;    // last pitch the voices were given
  bool pitchReported_ = false;
};

// Joins the frame loop at the end of each frame: hands the listener's pause
// to the backend when it changes, advances the backend by the frame's real
// time, then refreshes every live source (finished voices, volumes).
class AudioSystem : public EngineSystem {
 public:
  void endOfFrame(Engine& engine) override;

 private:
  bool pauseSent_ = false;  // backends start unpaused
};

void registerAudioClasses();

}  // namespace ud
