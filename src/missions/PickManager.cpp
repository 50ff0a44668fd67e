/*
 * Counts arrivals against a goal and reacts at two counts: one short of it and equal to it.
 * AssignValues supplies the goal and the objects revealed later, so it has to run before the first
 * UpdatePick. At the goal, control goes either to the tutorial or to the ending that leads to
 * MakeLevelComplete.
 */
#include "missions/PickManager.h"

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "flight/FollowTargetCamera.h"
#include "flight/UIController.h"
#include "missions/Tutorial.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Text.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

void PickManager::onCreated() {
  // Set at creation because PickableCounter reaches for Instance in its onStart.
  Instance.set(this);
}

void PickManager::AssignValues(std::int32_t winAmmt, ud::ObjectRef Finish_Pt,
                               ud::ObjectRef L_Target) {
  PickToWin = static_cast<float>(winAmmt);
  // Follows the new goal, so the text shows it; picked is not reset here and is displayed as it
  // stands.
  ShowInitialText();
  FinishPoint = Finish_Pt;
  LastTarget = L_Target;
  L_Target->setActive(false);
}

void PickManager::ShowInitialText() {
  PickToWinText->text = ud::toText(PickToWin);
  PickedText->text = ud::toText(picked);
}

void PickManager::UpdatePick() {
  picked += 1.0f;
  PickedText->text = ud::toText(picked);
  // With a goal of 5, the fourth arrival shows the last item and the fifth goes on to the ending.
  if (picked == PickToWin - 1.0f) LastTarget->setActive(true);
  // The exact comparison lets the ending start once: a count beyond the goal returns here too.
  if (picked != PickToWin) return;
  if (Preferences::Instance().Tutorial() == 0) {
    // The tutorial finishes the level itself.
    Tut->AllPicked();
    return;
  }
  UIController& ui = *UIController::Instance;
  ui.HideHeliControls();
  ui.Throttle->setValue(0.0f);  // stops the forward flight
  FinishPoint->setActive(true);
  FollowTargetCamera::Instance->Target = FinishPoint;
  invoke("MakeLevelComplete", 5.0);
}

void PickManager::MakeLevelComplete() {
  GameManager::Instance->LevelComplete();
}

void PickManager::describe(ud::ClassBuilder<PickManager>& c) {
  c.field("PickToWin", &PickManager::PickToWin)
      .field("picked", &PickManager::picked)
      .field("PickToWinText", &PickManager::PickToWinText)
      .field("PickedText", &PickManager::PickedText)
      .field("Tut", &PickManager::Tut)
      .field("FinishPoint", &PickManager::FinishPoint)
      .field("LastTarget", &PickManager::LastTarget);
  c.op("ShowInitialText", &PickManager::ShowInitialText)
      .op("UpdatePick", &PickManager::UpdatePick)
      .op("MakeLevelComplete", &PickManager::MakeLevelComplete);
  c.single(Instance);
}

UD_REGISTER_COMPONENT(PickManager)
