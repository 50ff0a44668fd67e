// What the audio sources and the listener ask of a sound system. The
// headless build uses a recording null backend; the desktop front end
// provides one on SDL_mixer.
#pragma once

#include <cstdint>
#include <string>

namespace ud {

using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` (a name under assets/sounds, without extension) and returns
  // a voice, or kNoVoice when the clip is unknown or there is no device.
  virtual VoiceId play(const std::string& clip, bool loop, float volume) = 0;
  virtual void stop(VoiceId voice) = 0;
  // Effective volume 0..1 of a voice (source volume, mute, listener volume
  // already combined by the caller).
  virtual void setVolume(VoiceId voice, float volume) = 0;
  virtual bool playing(VoiceId voice) const = 0;
  // Listener pause: every voice holds its place and is silent.
  virtual void setPaused(bool paused) = 0;
  // Called once per frame (desktop: reaps finished voices).
  virtual void update() {}
};

}  // namespace ud
