// The tutorial level: locks most controls at first, shows one pointer hint at
// a time (start the engine, speed up, climb or dive), unlocks each control as
// its hint shows, and completes the level once its items are collected. It
// keeps the stored tutorial flag at 0 while it runs and sets 1 when done.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Slider;
}

class Tutorial : public ud::Component {
  UD_COMPONENT(Tutorial)

  ud::ObjectRef startEnginePointer;
  ud::ObjectRef SpeedUpPointer;
  ud::ObjectRef UpDownPointer;
  ud::Ref<ud::Slider> UpDownSlider;
  ud::Ref<ud::Slider> Throttle;
  ud::ObjectRef LeftBtn;
  ud::ObjectRef RightBtn;
  ud::ObjectRef LeftBtn_Fake;
  ud::ObjectRef RightBtn_Fake;
  ud::ObjectRef EngineStartBtn;
  ud::ObjectRef TutorialEngineStartBtn;

  // Bound to the tutorial's own start-engine button.
  void EngineStart();
  void ShowSpeedUpInstruction();
  void DisableSpeedUp();
  // The helicopter reached the tutorial's stopper.
  void ShowUpdownPointer();
  void DisableUpDownPointer();
  // Every item arrived while the tutorial flag is 0.
  void AllPicked();
  void CompleteTutorial();

  void onStart() override;
  static void describe(ud::ClassBuilder<Tutorial>& c);
};
