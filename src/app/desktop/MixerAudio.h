// The engine's audio backend on SDL_mixer: each voice is a mixer channel
// playing a clip loaded once from assets/sounds/NAME.wav (or .ogg).
//
// SDL_mixer has no playback rate of its own, so every voice reads its clip
// through a channel effect (Resample.h): the mixer plays the chunk looped,
// and the effect writes the channel's output from its own position at the
// voice's pitch; a clip played once ends when the effect has read it all.
// At pitch 1 the effect hands on the recorded samples unchanged.
//
// SDL_mixer is opened with the dynamic loader when the sound starts (the
// window starts it after its first frame, on a thread), so its many codec
// libraries are not mapped while the window starts; the browser links it in.
// A sound asked for before then waits for the device.
//
// Without the library, or without a sound device (no card, SDL_AUDIODRIVER
// unset on a server), it writes one error line to the terminal and every
// play returns no voice: the game goes on silent. The front end also holds every voice while the
// window is in the background, as a phone does, on top of the listener's own pause.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/Resample.h"
#include "platform/check/Result.h"

namespace ud::desktop {

// The SDL_mixer entry points the game uses.
// clang-format off
#define UD_MIXER_FUNCTIONS(X) \
  X(AllocateChannels) X(CloseAudio) X(FadeOutChannel) X(FreeChunk) X(HaltChannel) X(LoadWAV) \
  X(OpenAudio) X(Pause) X(PlayChannel) X(Playing) X(QuerySpec) X(RegisterEffect) X(Resume) \
  X(UnregisterAllEffects) X(Volume)
// clang-format on
struct MixerFunctions {
#define UD_MIXER_POINTER(name) decltype(&Mix_##name) name = nullptr;
  UD_MIXER_FUNCTIONS(UD_MIXER_POINTER)
#undef UD_MIXER_POINTER
};

// Opens the library (natively by its file name; in the browser it is linked
// in) and finds every entry point; an error names the library and what is
// missing.
Result<MixerFunctions> loadMixer(const std::string& library);

inline constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

class MixerAudio : public AudioBackend {
 public:
  explicit MixerAudio(std::string soundsDir, std::string library = kMixerLibrary);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Starts loading the library on a thread (once); the device opens on the
  // main thread at the next update() after it loaded, or at the first play.
  void start();
  bool hasDevice() const { return state_ == State::Open; }
  // Why it plays silent ("" while it may still play).
  const std::string& failure() const { return failure_; }

  VoiceId play(const std::string& clip, bool loop, float volume, float pitch) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  bool playing(VoiceId voice) const override;
  void setPaused(bool paused) override;
  void update(double elapsedSeconds) override;

  // The window went to the background (true) or came back.
  void setBackground(bool background);

  // What the effect of one channel reads. The main thread fills it while the
  // channel is silent, before the effect is registered; after that the
  // mixing thread owns `read`, and `pitch` and `finished` cross between them.
  struct Channel {
    Mix_Chunk* chunk = nullptr;
    int channels = 2;
    bool loop = false;
    ResampleState read;
    std::atomic<float> pitch{1.0f};
    std::atomic<bool> finished{false};
  };

 private:
  enum class State { Idle, Loading, Open, Silent };
  void finishStart();  // waits for the library, then opens the device
  void silent(const std::string& why);
  Mix_Chunk* chunk(const std::string& clip);
  void applyPause();
  int channelOf(VoiceId voice) const;
  int freeChannel();

  std::string soundsDir_;
  std::string library_;
  State state_ = State::Idle;
  std::string failure_;
  std::future<Result<MixerFunctions>> loading_;
  MixerFunctions mix_;
  bool paused_ = false;
  bool background_ = false;
  bool pitched_ = false;  // the device takes 16-bit samples: voices read through the effect
  int deviceChannels_ = 2;
  VoiceId next_ = 1;
  std::map<std::string, Mix_Chunk*> chunks_;        // nullptr: known missing
  std::vector<VoiceId> owner_;                      // by channel
  std::vector<std::unique_ptr<Channel>> channels_;  // by channel; never moves while mixed
};

}  // namespace ud::desktop
