#include "app/desktop/MixerAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log/Log.h"

namespace ud::desktop {

namespace {
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;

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
  owner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kStartChannels)), kNoVoice);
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

VoiceId MixerAudio::play(const std::string& clip, bool loop, float volume) {
  if (!open_) return kNoVoice;
  Mix_Chunk* c = chunk(clip);
  if (!c) return kNoVoice;
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 && static_cast<int>(owner_.size()) < kMaxChannels) {
    owner_.resize(static_cast<std::size_t>(Mix_AllocateChannels(
                      std::min(kMaxChannels, static_cast<int>(owner_.size()) * 2))),
                  kNoVoice);
    ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  }
  if (ch < 0) return kNoVoice;  // every channel busy: this sound is dropped
  if (static_cast<std::size_t>(ch) >= owner_.size())
    owner_.resize(static_cast<std::size_t>(ch) + 1);
  Mix_Volume(ch, mixVolume(volume));
  if (paused_ || background_) Mix_Pause(ch);
  const VoiceId id = next_++;
  owner_[static_cast<std::size_t>(ch)] = id;
  return id;
}

void MixerAudio::stop(VoiceId voice) {
  const int ch = channelOf(voice);
  if (ch < 0) return;
  owner_[static_cast<std::size_t>(ch)] = kNoVoice;
  Mix_HaltChannel(ch);
}

void MixerAudio::setVolume(VoiceId voice, float volume) {
  const int ch = channelOf(voice);
  if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::playing(VoiceId voice) const {
  const int ch = channelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;  // a paused channel still counts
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
  for (std::size_t ch = 0; ch < owner_.size(); ++ch)
    if (owner_[ch] != kNoVoice && !Mix_Playing(static_cast<int>(ch))) owner_[ch] = kNoVoice;
}

}  // namespace ud::desktop
