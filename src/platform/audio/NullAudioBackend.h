// A backend that makes no sound: it keeps the most recent calls (so tests
// can see what the game asked for) and keeps voices "playing" for as long as
// their clip would last. Only the last kKeptCalls calls are kept, and a count
// of all of them, so a long headless run does not grow with every sound.
//
// Clip lengths come from an optional table; a clip not in it lasts
// kDefaultClipSeconds when played once. A looping voice never ends by
// itself. Voice clocks advance by the time passed to update(), and not at
// all while paused. A length of 0 or less ends the voice at the next update.
// Pitch is recorded, and a voice's clock runs at its pitch (a clip played at
// pitch 2 ends in half its length), as a real device plays it.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace ud {

class NullAudioBackend : public AudioBackend {
 public:
  static constexpr double kDefaultClipSeconds = 1.0;
  static constexpr std::size_t kKeptCalls = 1024;

  enum class CallKind { Play, Stop, Volume, Pitch, Pause };
  struct Call {
    CallKind kind;
    VoiceId voice = kNoVoice;  // Play: the voice handed out
    std::string clip;          // Play only
    bool loop = false;         // Play only
    float volume = 0.0f;       // Play and Volume
    bool paused = false;       // Pause only
    float pitch = 1.0f;        // Play and Pitch
  };
  struct Voice {
    std::string clip;
    bool loop = false;
    float volume = 0.0f;
    float pitch = 1.0f;
    double elapsed = 0.0;  // seconds of the clip played so far
    double length = kDefaultClipSeconds;
  };

  NullAudioBackend() = default;
  explicit NullAudioBackend(std::map<std::string, double> clipSeconds)
      : clipSeconds_(std::move(clipSeconds)) {}
  void setClipLength(const std::string& clip, double seconds) { clipSeconds_[clip] = seconds; }

  VoiceId play(const std::string& clip, bool loop, float volume, float pitch) override;
  void stop(VoiceId voice) override;
  void setVolume(VoiceId voice, float volume) override;
  void setPitch(VoiceId voice, float pitch) override;
  bool playing(VoiceId voice) const override { return voices_.count(voice) > 0; }
  void setPaused(bool paused) override;
  void update(double elapsedSeconds) override;

  // --- for tests and the headless driver ---
  // The most recent calls, oldest first (at most kKeptCalls).
  const std::deque<Call>& calls() const { return calls_; }
  // Every call since the start (or the last clearCalls), kept or not.
  std::size_t callCount() const { return callCount_; }
  void clearCalls() {
    calls_.clear();
    callCount_ = 0;
  }
  // The voice while it plays, else nullptr.
  const Voice* voice(VoiceId id) const;
  std::size_t playingCount() const { return voices_.size(); }
  bool paused() const { return paused_; }

 private:
  std::map<std::string, double> clipSeconds_;
  std::map<VoiceId, Voice> voices_;
  std::deque<Call> calls_;
  std::size_t callCount_ = 0;

  void record(Call call);
  VoiceId nextVoice_ = 1;
  bool paused_ = false;
};

}  // namespace ud
