// What the audio sources and the listener ask of a sound system. The
// headless build uses a recording null backend (NullAudioBackend.h); the
// desktop front end provides one on SDL_mixer.
//
// A backend starts unpaused. Sources combine their own volume, mute and the
// listener volume before they call in, so a backend only ever sees one
// effective volume per voice. Pitch is a playback rate per voice: 1 plays the
// clip as recorded, 2 an octave up and twice as fast; sources clamp it to
// kMinPitch..kMaxPitch before they call in.
#pragma once

#include <cstdint>
#include <string>

namespace ud {

using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;
inline constexpr float kMinPitch = 0.25f;
inline constexpr float kMaxPitch = 3.0f;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` (a name under assets/sounds, without extension) and returns
  // a voice, or kNoVoice when the clip is unknown or there is no device. A
  // voice started while the listener is paused starts held.
  virtual VoiceId play(const std::string& clip, bool loop, float volume, float pitch) = 0;
  // Stopping an unknown or finished voice does nothing.
  virtual void stop(VoiceId voice) = 0;
  // Effective volume 0..1 of a voice (source volume, mute, listener volume
  // already combined by the caller).
  virtual void setVolume(VoiceId voice, float volume) = 0;
  // Playback rate of a voice from now on; the clip goes on from where it is.
  virtual void setPitch(VoiceId voice, float pitch) = 0;
  // False once a voice has finished or was stopped (or was never started).
  virtual bool playing(VoiceId voice) const = 0;
  // Listener pause: every voice holds its place and is silent.
  virtual void setPaused(bool paused) = 0;
  // Called once per frame with the real time since the last call (the
  // desktop backend reaps finished voices; the null backend advances its
  // voices' clocks).
  virtual void update(double /*elapsedSeconds*/) {}
};

}  // namespace ud
