/*
 * Simulates playback with a table of voices and a bounded log of calls. A voice counts as playing
 * for as long as it is in voices_: play() adds it, and stop() or update() erases it. Stop, volume
 * and pitch calls are logged even when the voice is unknown, so the log shows what was asked for,
 * not what took effect.
 */
#include "platform/audio/NullAudioBackend.h"

namespace ud {

void NullAudioBackend::record(Call call) {
  // The oldest call goes before the new one is added; after 1030 calls the log holds the last 1024
  // while callCount_ says 1030.
  if (calls_.size() == kKeptCalls) calls_.pop_front();
  calls_.push_back(std::move(call));
  ++callCount_;
}

VoiceId NullAudioBackend::play(const std::string& clip, bool loop, float volume, float pitch) {
  VoiceId id = nextVoice_++;
  if (nextVoice_ == kNoVoice) ++nextVoice_;  // wrapped after four billion sounds
  auto length = clipSeconds_.find(clip);
  Voice v{clip,  loop, volume,
          pitch, 0.0,  length != clipSeconds_.end() ? length->second : kDefaultClipSeconds};
  voices_[id] = v;
  record({CallKind::Play, id, clip, loop, volume, false, pitch});
  return id;
}

void NullAudioBackend::stop(VoiceId voice) {
  record({CallKind::Stop, voice, {}, false, 0.0f, false});
  voices_.erase(voice);
}

void NullAudioBackend::setVolume(VoiceId voice, float volume) {
  record({CallKind::Volume, voice, {}, false, volume, false});
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.volume = volume;
}

void NullAudioBackend::setPitch(VoiceId voice, float pitch) {
  record({CallKind::Pitch, voice, {}, false, 0.0f, false, pitch});
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.pitch = pitch;
}

void NullAudioBackend::setPaused(bool paused) {
  record({CallKind::Pause, kNoVoice, {}, false, 0.0f, paused});
  paused_ = paused;
}

void NullAudioBackend::update(double elapsedSeconds) {
  if (paused_) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    // The clock counts clip time: at pitch 2, an update of 0.25 s adds 0.5 s.
    v.elapsed += elapsedSeconds * v.pitch;
    if (!v.loop && v.elapsed >= v.length) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

const NullAudioBackend::Voice* NullAudioBackend::voice(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace ud
