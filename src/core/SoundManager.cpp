/*
 * Plays the game's short effects through one shared speaker. Each public method passes its own
 * clip to Play, so any new effect needs a clip field, a method and their entries in describe.
 */
#include "core/SoundManager.h"

#include "platform/audio/Audio.h"
#include "platform/core/FieldCodecs.h"

void SoundManager::describe(ud::ClassBuilder<SoundManager>& c) {
  c.single(Instance);
  c.field("Speaker", &SoundManager::Speaker);
  c.field("_pickClip", &SoundManager::_pickClip);
  c.field("_blastClip", &SoundManager::_blastClip);
  c.field("_btnClickClip", &SoundManager::_btnClickClip);
  c.op("PlayPickSound", &SoundManager::PlayPickSound);
  c.op("PlayBlastSound", &SoundManager::PlayBlastSound);
  c.op("PlayBtnClick", &SoundManager::PlayBtnClick);
}

void SoundManager::onCreated() {
  Instance.set(this);
}

void SoundManager::Play(const ud::ClipName& clip) {
  ud::AudioSource& speaker = *Speaker;
  // The clip has to be set before play; it replaces whichever clip the previous effect left on the
  // speaker.
  speaker.setClip(clip);
  speaker.play();
}

void SoundManager::PlayPickSound() {
  Play(_pickClip);
}

void SoundManager::PlayBlastSound() {
  Play(_blastClip);
}

void SoundManager::PlayBtnClick() {
  Play(_btnClickClip);
}

UD_REGISTER_COMPONENT(SoundManager)
