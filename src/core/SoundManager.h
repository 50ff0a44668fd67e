// The game's three one-shot effects (item picked, explosion, button click),
// all through one source: a new effect cuts off the one playing.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class AudioSource;
}

class SoundManager : public ud::Component {
  UD_COMPONENT(SoundManager)

  static inline ud::Single<SoundManager> Instance{"SoundManager.Instance"};
  ud::Ref<ud::AudioSource> Speaker;
  ud::ClipName _pickClip;
  ud::ClipName _blastClip;
  ud::ClipName _btnClickClip;

  void onCreated() override;

  void PlayPickSound();
  void PlayBlastSound();
  void PlayBtnClick();

  static void describe(ud::ClassBuilder<SoundManager>& c);

 private:
  void Play(const ud::ClipName& clip);
};
