/*
 * Plays the sources' clips through the engine's audio backend and keeps their voices up to date.
 * Both kinds of playback go through start(), which traces the sound, runs refresh() on the voices
 * already playing and starts the new one at the same volume and pitch. AudioSystem runs refresh()
 * again at the end of each frame. sentVolume_ and sentPitch_ hold what a source's voices were last
 * given, so the backend hears only of changes.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

namespace ud {

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
  c.field("clip", &AudioSource::clip);
  c.field("volume", &AudioSource::volume);
  c.field("pitch", &AudioSource::pitch);
  c.field("mute", &AudioSource::mute);
  c.field("loop", &AudioSource::loop);
  c.field("playOnEnable", &AudioSource::playOnEnable);
  c.op("play", &AudioSource::play);
  c.op("stop", &AudioSource::stop);
  c.op("playOneShot", &AudioSource::playOneShotByName);
  c.op("setClip", &AudioSource::setClipByName);
  c.check([](const AudioSource& s) -> Status {
    // Written as a negated range so that NaN, whose comparisons are all false, is refused too.
    if (!(s.volume >= 0.0f && s.volume <= 1.0f))
      return fail("volume " + toText(s.volume) + " is outside 0..1");
    if (!(s.pitch >= kMinPitch && s.pitch <= kMaxPitch))
      return fail("pitch " + toText(s.pitch) + " is outside " + toText(kMinPitch) + ".." +
                  toText(kMaxPitch));
    return {};
  });
}

float AudioSource::effectiveVolume(float listenerVolume) const {
  if (mute) return 0.0f;
  return std::clamp(volume, 0.0f, 1.0f) * std::clamp(listenerVolume, 0.0f, 1.0f);
}

float AudioSource::effectivePitch() const {
  // Must come before the clamp, which cannot bring a NaN into range.
  if (std::isnan(pitch)) return 1.0f;
  return std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioSource::sendPitch(AudioBackend& backend) {
  const float p = effectivePitch();
  // Also true for NaN, which equals nothing. A pitch of 5 is sent as 3 and logged once; later bad
  // values on this source are clamped silently.
  if (p != pitch && !pitchReported_) {
    pitchReported_ = true;
    logError("audio: object '" + gameObject().path() + "', AudioSource: pitch " + toText(pitch) +
             " is outside " + toText(kMinPitch) + ".." + toText(kMaxPitch) + ", playing at " +
             toText(p));
  }
  if (p == sentPitch_) return;
  sentPitch_ = p;
  if (main_ != kNoVoice) backend.setPitch(main_, p);
  for (VoiceId id : oneShots_) backend.setPitch(id, p);
}

VoiceId AudioSource::start(const std::string& clipName, bool looped) {
  Engine& e = gameObject().engine_ref();
  // Traced before the backend is looked up, so a run without sound leaves the same record.
  if (e.tracing()) e.trace({{"kind", "sound"}, {"clip", clipName}});
  AudioBackend* backend = e.audio();
  if (!backend) return kNoVoice;
  // Bring the voices already playing to the volume the new one starts at.
  refresh(*backend, e.app().listenerVolume);
  // refresh() has just updated both values: source volume 0.5 under listener volume 0.5 starts at
  // 0.25. A voice started at other values would stay wrong, since later refreshes would see no
  // change.
  return backend->play(clipName, looped, sentVolume_, sentPitch_);
}

void AudioSource::play() {
  if (clip.name.empty() || !isActiveAndEnabled()) return;
  AudioBackend* backend = gameObject().engine_ref().audio();
  // main_ keeps the stopped id for now; reap(), reached through start(), clears it once the
  // backend no longer reports it as playing.
  if (backend && main_ != kNoVoice) backend->stop(main_);
  main_ = start(clip.name, loop);
  mainPlaying_ = true;
}

void AudioSource::playOneShot(const ClipName& oneShot) {
  if (oneShot.name.empty() || !isActiveAndEnabled()) return;
  VoiceId v = start(oneShot.name, false);
  if (v != kNoVoice) oneShots_.push_back(v);
}

void AudioSource::stop() {
  stopVoices();
}

void AudioSource::stopVoices() {
  if (AudioBackend* backend = gameObject().engine_ref().audio()) {
    if (main_ != kNoVoice) backend->stop(main_);
    for (VoiceId v : oneShots_) backend->stop(v);
  }
  // Cleared with or without a backend. A second call then finds no ids to stop, so the disable and
  // destroy hooks can both run this.
  main_ = kNoVoice;
  oneShots_.clear();
  mainPlaying_ = false;
}

bool AudioSource::isPlaying() const {
  const AudioBackend* backend = gameObject().engine_ref().audio();
  if (!backend) return mainPlaying_;
  if (main_ != kNoVoice && backend->playing(main_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](VoiceId v) { return backend->playing(v); });
}

void AudioSource::setClipByName(std::string name) {
  // Setting the same name again leaves the current voice playing.
  if (name == clip.name) return;
  clip.name = std::move(name);
  if (AudioBackend* backend = gameObject().engine_ref().audio(); backend && main_ != kNoVoice)
    backend->stop(main_);
  main_ = kNoVoice;
  mainPlaying_ = false;
}

void AudioSource::reap(AudioBackend& backend) {
  if (main_ != kNoVoice && !backend.playing(main_)) main_ = kNoVoice;
  // Without this the list would grow with every one-shot started.
  std::erase_if(oneShots_, [&](VoiceId v) { return !backend.playing(v); });
}

void AudioSource::refresh(AudioBackend& backend, float listenerVolume) {
  reap(backend);
  sendPitch(backend);
  float v = effectiveVolume(listenerVolume);
  // sentVolume_ starts at -1, outside 0..1, so the first refresh stores a real volume even if that
  // is 0.
  if (v == sentVolume_) return;
  sentVolume_ = v;
  if (main_ != kNoVoice) backend.setVolume(main_, v);
  for (VoiceId id : oneShots_) backend.setVolume(id, v);
}

void AudioSource::onEnable() {
  if (playOnEnable) play();
}

void AudioSource::onDisable() {
  stopVoices();
}

void AudioSource::onDestroyed() {
  stopVoices();
}

void AudioSystem::endOfFrame(Engine& engine) {
  AudioBackend* backend = engine.audio();
  if (!backend) return;
  const AppState& app = engine.app();
  if (app.listenerPaused != pauseSent_) {
    backend->setPaused(app.listenerPaused);
    pauseSent_ = app.listenerPaused;
  }
  // Runs after the pause is passed on, so a newly paused backend knows it before time advances,
  // and before the refresh, so voices that end in this update are forgotten in the same frame.
  backend->update(engine.time().unscaledDelta);
  for (AudioSource* s : engine.liveOf<AudioSource>()) s->refresh(*backend, app.listenerVolume);
}

void registerAudioClasses() {
  classInfoOf<AudioSource>();
}

}  // namespace ud
