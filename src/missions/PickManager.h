// The gameplay scene's collection counter: counts icon arrivals, reveals the
// last item when one remains and, when everything is collected, sends the
// camera to the finish point and completes the level 5 s later (or, while the
// tutorial is unfinished, hands over to the tutorial).
#pragma once

#include <cstdint>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Text;
}
class Tutorial;

class PickManager : public ud::Component {
  UD_COMPONENT(PickManager)

  static inline ud::Single<PickManager> Instance{"PickManager.Instance"};

  // Whole numbers held as floats and compared exactly.
  float PickToWin = 0.0f;
  float picked = 0.0f;
  ud::Ref<ud::Text> PickToWinText;
  ud::Ref<ud::Text> PickedText;
  ud::Ref<Tutorial> Tut;
  ud::ObjectRef FinishPoint;
  ud::ObjectRef LastTarget;

  // Called once per level by the level's counter; hides L_Target.
  void AssignValues(std::int32_t winAmmt, ud::ObjectRef Finish_Pt, ud::ObjectRef L_Target);
  void ShowInitialText();
  // One icon has arrived.
  void UpdatePick();
  void MakeLevelComplete();

  void onCreated() override;
  static void describe(ud::ClassBuilder<PickManager>& c);
};
