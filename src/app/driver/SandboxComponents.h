// The sandbox scene's own components (assets/scenes/Sandbox.json): small
// pieces that exercise the engine for the driver's scenario tests. Each
// writes a log line a script can expect.
#pragma once

#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/widgets/Text.h"

namespace ud {

// Moves its object along +x by speed x step time in every physics step.
class SandboxMover : public Component {
  UD_COMPONENT(SandboxMover)
  float speed = 1.0f;  // units per second
  int steps = 0;       // physics steps taken

  void onPhysics() override;
  static void describe(ClassBuilder<SandboxMover>& c);
};

// Logs "entered <other object's name>" on each trigger enter.
class SandboxTriggerLog : public Component {
  UD_COMPONENT(SandboxTriggerLog)
  int entered = 0;

  void onTriggerEnter(Collider& other) override;
  static void describe(ClassBuilder<SandboxTriggerLog>& c);
};

// Tweens its object to `to` (world position) over `duration` when it
// starts; logs "tween done" on completion.
class SandboxTween : public Component {
  UD_COMPONENT(SandboxTween)
  Vec3 to{0.0f};
  float duration = 1.0f;
  bool done = false;

  void onStart() override;
  static void describe(ClassBuilder<SandboxTween>& c);
};

// Calls its own Fire after `delay` seconds; Fire logs "delayed call".
class SandboxDelayedCall : public Component {
  UD_COMPONENT(SandboxDelayedCall)
  float delay = 0.5f;
  int fired = 0;

  void onStart() override;
  void Fire();
  static void describe(ClassBuilder<SandboxDelayedCall>& c);
};

// A timed sequence: logs "step 1", waits `seconds`, logs "step 2".
class SandboxSequence : public Component {
  UD_COMPONENT(SandboxSequence)
  float seconds = 1.0f;
  int step = 0;

  void onStart() override;
  static void describe(ClassBuilder<SandboxSequence>& c);

 private:
  Sequence steps();
};

// Shows what the input phase delivered: touches and tilt each frame, and
// logs "key <name>" for every key that went down.
class SandboxInputProbe : public Component {
  UD_COMPONENT(SandboxInputProbe)
  int touches = 0;
  Vec3 tilt{0.0f};
  std::string lastKey;

  void onFrame() override;
  static void describe(ClassBuilder<SandboxInputProbe>& c);
};

// The sandbox canvas's handlers.
class SandboxUi : public Component {
  UD_COMPONENT(SandboxUi)
  static inline Single<SandboxUi> Instance{"SandboxUi.Instance"};

  int clicks = 0;
  float lastValue = 0.0f;
  ObjectRef button;  // for @SandboxUi.button
  ObjectRef slider;
  Ref<Text> label;
  Ref<AudioSource> clickSound;
  std::string site = "https://example.com/updraft";

  // The button: logs "clicked", counts, plays the click sound, raises the
  // "sandbox_click" event and shows "clicked N" on the label.
  void Clicked();
  // The slider: logs "slider <value with one decimal>".
  void SliderChanged(float value);
  // A hold button: logs "hold true" / "hold false".
  void Hold(bool down);
  // A button kept behind a panel: logs "behind pressed" if it is ever reached.
  void Behind();
  void OpenSite();
  void QuitGame();

  void onCreated() override;
  void onApplicationQuit() override;
  static void describe(ClassBuilder<SandboxUi>& c);
};

// Puts the sandbox classes in the class registry.
void registerSandboxClasses();

}  // namespace ud
