#include "app/desktop/MixerAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/log/Log.h"
#include "platform/threads/Threads.h"

namespace ud::desktop {

namespace {
constexpr int kStartChannels = 16;
constexpr int kMaxChannels = 64;
constexpr int kStopFadeMs = 12;

// Sound libraries below SDL (ALSA) print their own lines when there is no
// card; the player gets our one line instead. Used on the main thread for
// the moment the device opens: a line another thread echoes then reaches
// the log file but not the terminal.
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

Result<MixerFunctions> loadMixer(const std::string& library) {
  MixerFunctions f;
#ifdef __EMSCRIPTEN__
  (void)library;
#define UD_MIXER_LINKED(name) f.name = &Mix_##name;
  UD_MIXER_FUNCTIONS(UD_MIXER_LINKED)
#undef UD_MIXER_LINKED
#else
  // Stays loaded for the rest of the run.
  void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return fail(std::string("cannot load ") + dlerror());
#define UD_MIXER_LOOKUP(name)                                            \
  f.name = reinterpret_cast<decltype(f.name)>(dlsym(lib, "Mix_" #name)); \
  if (!f.name) return fail(library + " has no Mix_" #name);
  UD_MIXER_FUNCTIONS(UD_MIXER_LOOKUP)
#undef UD_MIXER_LOOKUP
#endif
  return f;
}

// The machine's, not the run's: the terminal hears it, the run's log and
// trace do not (a scripted run on a machine without sound still passes).
void MixerAudio::silent(const std::string& why) {
  failure_ = why;
  echoError("audio: " + why + "; playing silent");
}

MixerAudio::MixerAudio(std::string soundsDir, std::string library)
    : soundsDir_(std::move(soundsDir)), library_(std::move(library)) {}

void MixerAudio::start() {
  if (state_ != State::Idle) return;
  state_ = State::Loading;
  const std::string library = library_;
  loading_ = std::async(kHaveThreads ? std::launch::async : std::launch::deferred,
                        [library] { return loadMixer(library); });
  if constexpr (!kHaveThreads) finishStart();  // linked in: nothing to wait for
}

void MixerAudio::finishStart() {
  start();
  if (state_ != State::Loading) return;
  state_ = State::Silent;
  Result<MixerFunctions> loaded = loading_.get();
  if (!loaded) {
    silent(loaded.error().message());
    return;
  }
  mix_ = *loaded;
  std::string failure;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = SDL_GetError();
    } else if (mix_.OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      failure = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (!failure.empty()) {
    silent("no sound device (" + failure + ")");
    return;
  }
  state_ = State::Open;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (mix_.QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_S16SYS) {
    pitched_ = true;
    deviceChannels_ = channels;
  } else {
    echoError("audio: the device does not take 16-bit samples; every clip plays at its own pitch");
  }
  owner_.assign(static_cast<std::size_t>(mix_.AllocateChannels(kStartChannels)), kNoVoice);
  applyPause();  // held before the device opened
}

MixerAudio::~MixerAudio() {
  if (state_ != State::Open) return;
  mix_.HaltChannel(-1);
  for (auto& [name, c] : chunks_)
    if (c) mix_.FreeChunk(c);
  mix_.CloseAudio();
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
    c = mix_.LoadWAV(path.c_str());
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
    if (owner_[ch] == kNoVoice && !mix_.Playing(static_cast<int>(ch))) return static_cast<int>(ch);
  if (static_cast<int>(owner_.size()) >= kMaxChannels) return -1;
  const std::size_t before = owner_.size();
  owner_.resize(static_cast<std::size_t>(mix_.AllocateChannels(
                    std::min(kMaxChannels, static_cast<int>(owner_.size()) * 2))),
                kNoVoice);
  return owner_.size() > before ? static_cast<int>(before) : -1;
}

VoiceId MixerAudio::play(const std::string& clip, bool loop, float volume, float pitch) {
  finishStart();  // a sound before the window's first frame waits for the device
  if (state_ != State::Open) return kNoVoice;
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
    viaEffect = mix_.RegisterEffect(ch, readAtPitch, nullptr, &state) != 0;
    if (!viaEffect)
      logError(std::string("audio: cannot set the pitch of a channel: ") + Mix_GetError());
  }
  mix_.Volume(ch, mixVolume(volume));
  if (mix_.PlayChannel(ch, c, viaEffect || loop ? -1 : 0) < 0) {
    mix_.UnregisterAllEffects(ch);
    return kNoVoice;
  }
  if (paused_ || background_) mix_.Pause(ch);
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
  if (paused_ || background_ || mix_.FadeOutChannel(ch, kStopFadeMs) == 0) mix_.HaltChannel(ch);
}

void MixerAudio::setVolume(VoiceId voice, float volume) {
  const int ch = channelOf(voice);
  if (ch >= 0) mix_.Volume(ch, mixVolume(volume));
}

void MixerAudio::setPitch(VoiceId voice, float pitch) {
  const int ch = channelOf(voice);
  const auto at = static_cast<std::size_t>(ch);
  if (ch >= 0 && at < channels_.size() && channels_[at])
    channels_[at]->pitch.store(pitch, std::memory_order_relaxed);
}

bool MixerAudio::playing(VoiceId voice) const {
  const int ch = channelOf(voice);
  if (ch < 0 || mix_.Playing(ch) == 0) return false;  // a paused channel still counts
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
  if (state_ != State::Open) return;
  if (paused_ || background_)
    mix_.Pause(-1);
  else
    mix_.Resume(-1);
}

void MixerAudio::update(double) {
  if (state_ == State::Loading &&
      loading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    finishStart();
  // Finished channels free their voice, so a reused channel is never
  // mistaken for the voice that played on it before.
  // A clip read to its end by the effect is halted here, on the main thread.
  for (std::size_t ch = 0; ch < owner_.size(); ++ch) {
    if (owner_[ch] == kNoVoice) continue;
    if (!playing(owner_[ch])) {
      mix_.HaltChannel(static_cast<int>(ch));
      owner_[ch] = kNoVoice;
    }
  }
}

}  // namespace ud::desktop
