// The on-screen flight controls of the "GamePlay" scene: the panel slides in
// once the helicopter has climbed to its start height and out whenever the
// player loses control; the sliders are reset when another part of the game
// takes control away.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Slider;
}

class UIController : public ud::Component {
  UD_COMPONENT(UIController)

  static inline ud::Single<UIController> Instance{"UIController.Instance"};
  ud::ObjectRef HeliControlsUI;  // local position (0, 0, 0) is the shown position
  ud::Ref<ud::Slider> Throttle;
  ud::Ref<ud::Slider> UpDownSlider;
  ud::ObjectRef StartEngineBtn;

  void onCreated() override;

  void ShowHeliControls();
  void HideHeliControls();
  void ResetInputs();
  void ResetUpDown_Handle();
  void enableThrottle(bool status);
  void enableUpDownSlider(bool status);
  void EnableStartEngineBtn();
  void DisableStartEngineBtn();

  static void describe(ud::ClassBuilder<UIController>& c);
};
