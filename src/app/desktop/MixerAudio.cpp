#include "app/desktop/MixerAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>

#include "app/desktop/StartTimes.h"
#include "platform/log/Log.h"

namespace ud::desktop {

namespace {
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;
constexpr int kStopFadeMs = 12;

// Sound libraries below SDL (ALSA) print their own lines when there is no
// card; the player gets our one line instead. Only used before the run
// starts any thread that could write to stderr.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

int mixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Runs on the mixing thread: `stream` holds the chunk's own samples for this
// part of the mix; they are replaced by what the voice reads at its pitch.
void SDLCALL readAtPitch(int, void* stream, int len, void* udata) {
  auto& ch = *static_cast<MixerAudio::Channel*>(udata);
  const std::span<const std::int16_t> clip(reinterpret_cast<const std::int16_t*>(ch.chunk->abuf),
                                           ch.chunk->alen / sizeof(std::int16_t));
  const std::span<std::int16_t> out(static_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(len) / sizeof(std::int16_t));
  resample(clip, ch.channels, ch.loop, ch.pitch.load(std::memory_order_relaxed), ch.read, out);
  if (ch.read.finished) ch.finished.store(true, std::memory_order_release);
}
}  // namespace

MixerAudio::MixerAudio(std::string soundsDir) : soundsDir_(std::move(soundsDir)) {
  std::string failure;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
    } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      failure = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (!failure.empty()) {
    logError("audio: no sound device (" + failure + "); playing silent");
    return;
  }
  open_ = true;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_S16SYS) {
    pitched_ = true;
    deviceChannels_ = channels;
  } else {
    logError("audio: the device does not take 16-bit samples; every clip plays at its own pitch");
  }
  owner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kStartChannels)), kNoVoice);
  markStart("audio");
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  bool found = false;
  for (const char* ext : {".wav", ".ogg"}) {
    const std::string path = soundsDir_ + "/" + clip + ext;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    found = true;
    c = Mix_LoadWAV(path.c_str());
    if (!c) logError("audio: cannot read " + path + ": " + Mix_GetError());
    break;
  }
  if (!found) logError("audio: no clip \"" + clip + "\" in " + soundsDir_);
  chunks_[clip] = c;  // a missing clip is reported once
  return c;
}

int MixerAudio::channelOf(VoiceId voice) const {
  if (voice == kNoVoice) return -1;
  for (std::size_t ch = 0; ch < owner_.size(); ++ch)
    if (owner_[ch] == voice) return static_cast<int>(ch);
  return -1;
}

int MixerAudio::freeChannel() {
  for (std::size_t ch = 0; ch < owner_.size(); ++ch)
    if (owner_[ch] == kNoVoice && !Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
  if (static_cast<int>(owner_.size()) >= kMaxChannels) return -1;
  const std::size_t before = owner_.size();
  owner_.resize(static_cast<std::size_t>(Mix_AllocateChannels(
                    std::min(kMaxChannels, static_cast<int>(owner_.size()) * 2))),
                kNoVoice);
  return owner_.size() > before ? static_cast<int>(before) : -1;
}

VoiceId MixerAudio::play(const std::string& clip, bool loop, float volume, float pitch) {
  if (!open_) return kNoVoice;
  Mix_Chunk* c = chunk(clip);
  if (!c) return kNoVoice;
  const int ch = freeChannel();
  if (ch < 0) return kNoVoice;  // every channel busy: this sound is dropped
  const auto at = static_cast<std::size_t>(ch);
  // The effect is put on the silent channel before it starts, so it reads
  // from the first sample; the mixer loops the chunk and the effect decides
  // where a clip played once ends.
  bool viaEffect = false;
  if (pitched_) {
    if (channels_.size() <= at) channels_.resize(at + 1);
    if (!channels_[at]) channels_[at] = std::make_unique<Channel>();
    Channel& state = *channels_[at];
    state.chunk = c;
    state.channels = deviceChannels_;
    state.loop = loop;
    state.read = ResampleState{0.0, pitch, false};
    state.pitch.store(pitch);
    state.finished.store(false);
    viaEffect = Mix_RegisterEffect(ch, readAtPitch, nullptr, &state) != 0;
    if (!viaEffect)
      logError(std::string("audio: cannot set the pitch of a channel: ") + Mix_GetError());
  }
  Mix_Volume(ch, mixVolume(volume));
  if (Mix_PlayChannel(ch, c, viaEffect || loop ? -1 : 0) < 0) {
    Mix_UnregisterAllEffects(ch);
    return kNoVoice;
  }
  if (paused_ || background_) Mix_Pause(ch);
  const VoiceId id = next_++;
  owner_[at] = id;
  return id;
}

void MixerAudio::stop(VoiceId voice) {
  const int ch = channelOf(voice);
  if (ch < 0) return;
  owner_[static_cast<std::size_t>(ch)] = kNoVoice;
  // Cut mid-wave a sound clicks: it fades out over a few milliseconds (the
  // channel is taken again only once it is silent). A held channel is
  // silent already.
  if (paused_ || background_ || Mix_FadeOutChannel(ch, kStopFadeMs) == 0) Mix_HaltChannel(ch);
}

void MixerAudio::setVolume(VoiceId voice, float volume) {
  const int ch = channelOf(voice);
  if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

void MixerAudio::setPitch(VoiceId voice, float pitch) {
  const int ch = channelOf(voice);
  const auto at = static_cast<std::size_t>(ch);
  if (ch >= 0 && at < channels_.size() && channels_[at])
    channels_[at]->pitch.store(pitch, std::memory_order_relaxed);
}

bool MixerAudio::playing(VoiceId voice) const {
  const int ch = channelOf(voice);
  if (ch < 0 || Mix_Playing(ch) == 0) return false;  // a paused channel still counts
  const auto at = static_cast<std::size_t>(ch);
  return !(at < channels_.size() && channels_[at] &&
           channels_[at]->finished.load(std::memory_order_acquire));
}

void MixerAudio::setPaused(bool paused) {
  paused_ = paused;
  applyPause();
}

void MixerAudio::setBackground(bool background) {
  background_ = background;
  applyPause();
}

void MixerAudio::applyPause() {
  if (!open_) return;
  if (paused_ || background_)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void MixerAudio::update(double) {
  // Finished channels free their voice, so a reused channel is never
  // mistaken for the voice that played on it before.
  // A clip read to its end by the effect is halted here, on the main thread.
  for (std::size_t ch = 0; ch < owner_.size(); ++ch) {
    if (owner_[ch] == kNoVoice) continue;
    if (!playing(owner_[ch])) {
      Mix_HaltChannel(static_cast<int>(ch));
      owner_[ch] = kNoVoice;
    }
  }
}

}  // namespace ud::desktop
