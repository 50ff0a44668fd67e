// The engine's audio backend on SDL_mixer: each voice is a mixer channel
// playing a clip loaded once from assets/sounds/NAME.wav (or .ogg).
//
// Without a sound device (no card, SDL_AUDIODRIVER unset on a server) it
// writes one error line and every play returns no voice: the game goes on
// silent. The front end also holds every voice while the window is in the
// background, as a phone does, on top of the listener's own pause.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace ud::desktop {

class MixerAudio : public AudioBackend {
 public:
  explicit MixerAudio(std::string soundsDir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool hasDevice() const { return open_; }

  VoiceId play(const std::string& clip, bool loop, float volume) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  bool playing(VoiceId voice) const override;
  void setPaused(bool paused) override;
  void update(double elapsedSeconds) override;

  // The window went to the background (true) or came back.
  void setBackground(bool background);

 private:
  Mix_Chunk* chunk(const std::string& clip);
  void applyPause();
  int channelOf(VoiceId voice) const;

  std::string soundsDir_;
  bool open_ = false;
  bool paused_ = false;
  bool background_ = false;
  VoiceId next_ = 1;
  std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: known missing
  std::vector<VoiceId> owner_;                // by channel
};

}  // namespace ud::desktop
