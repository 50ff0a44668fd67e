#include "flight/FuelController.h"

#include "ads/AdManager.h"
#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/Preferences.h"
#include "flight/TolvikHelicopter.h"
#include "flight/UIController.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Math.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"

namespace {

constexpr double kTick = 1.0;        // one fuel tick a second
constexpr double kPanelTime = 0.3;   // the panel's opening and closing
constexpr double kRefillTime = 5.0;  // the bar fills up again
constexpr float kFullTank = 100.0f;

}  // namespace

void FuelController::describe(ud::ClassBuilder<FuelController>& c) {
  c.single(Instance);
  c.field("isVideoAvaialble", &FuelController::isVideoAvaialble);
  c.field("TotalFuel", &FuelController::TotalFuel);
  c.field("FuelBar", &FuelController::FuelBar);
  c.field("ConsumeFactor", &FuelController::ConsumeFactor);
  c.field("isConsume", &FuelController::isConsume);
  c.field("FuelPanel", &FuelController::FuelPanel);
  c.field("FuelBG", &FuelController::FuelBG);
  c.field("CancelRefuelBtn", &FuelController::CancelRefuelBtn);
  c.field("PromptText", &FuelController::PromptText);
  c.op("StartConsume", &FuelController::StartConsume);
  c.op("UseFuel", &FuelController::UseFuel);
  c.op("ShowFuelPanel", &FuelController::ShowFuelPanel);
  c.field("choiceMade", &FuelController::choiceMade);
  c.op("SpendCoinsoRefuel", &FuelController::SpendCoinsoRefuel);
  c.op("WatcVideotoRefuel", &FuelController::WatcVideotoRefuel);
  c.op("Watchvideo", &FuelController::Watchvideo);
  c.op("OnVideoComplete", &FuelController::OnVideoComplete);
  c.op("CancelRefuel", &FuelController::CancelRefuel);
  c.op("CloseFuelPanel", &FuelController::CloseFuelPanel);
  c.op("Refueling", &FuelController::Refueling);
}

void FuelController::onCreated() {
  Instance.set(this);
}

void FuelController::ScheduleTick() {
  cancelInvoke("UseFuel");
  invoke("UseFuel", kTick);
}

void FuelController::StartConsume(float factor) {
  ConsumeFactor = factor;
  isConsume = true;
  UseFuel();
}

void FuelController::UseFuel() {
  const GameManager& game = *GameManager::Instance;
  if (game.isCompleted || game.isOver || game.isPaused) {
    // Consumption ends until resume (or a refill) calls this again.
    cancelInvoke("UseFuel");
    return;
  }
  // The test comes before the subtraction: the last tick may take the tank
  // to 0 or below, and the panel opens on the tick after.
  if (TotalFuel > 0.0f && isConsume) {
    TotalFuel -= ConsumeFactor;
    FuelBar->setFillAmount(TotalFuel / kFullTank);
    ScheduleTick();
    return;
  }
  UIController::Instance->HideHeliControls();
  isConsume = false;
  TolvikHelicopter::Instance->isStart = false;
  cancelInvoke("UseFuel");
  ShowFuelPanel();
}

void FuelController::ShowFuelPanel() {
  choiceMade = false;
  FuelPanel->setActive(true);
  const ud::Ref<FuelController> self(this);
  ud::engine().tweens().scale(*FuelBG, ud::Vec3(1.0f), kPanelTime, [self] {
    if (FuelController* fuel = self.get()) fuel->CancelRefuelBtn->setActive(true);
  });
}

void FuelController::CloseFuelPanel() {
  const ud::Ref<FuelController> self(this);
  ud::engine().tweens().scale(*FuelBG, ud::Vec3(0.0f), kPanelTime, [self] {
    FuelController* fuel = self.get();
    if (!fuel) return;
    fuel->FuelPanel->setActive(false);
    fuel->CancelRefuelBtn->setActive(false);
    fuel->PromptText->setText("");
  });
}

void FuelController::SpendCoinsoRefuel() {
  if (choiceMade) return;  // a second tap on a panel already closing
  if (Preferences::Instance().Coins() < kRefuelPrice) {
    PromptText->setText("Don't have enough coins");
    return;
  }
  choiceMade = true;
  CoinManager::Instance->UpdateCoins(-kRefuelPrice);
  CloseFuelPanel();
  Refueling();
}

void FuelController::WatcVideotoRefuel() {
  // Asking for a video spends nothing: the panel stays usable until one pays.
  if (choiceMade) return;
  if (!isVideoAvaialble) {
    PromptText->setText("Video is not available");
    return;
  }
  Watchvideo();
}

void FuelController::Watchvideo() {
  // The reward may come frames later, from the ad manager: reach this
  // component through a handle then, and run it as one of its steps.
  const ud::Ref<FuelController> self(this);
  AdManager::CheckRewardedAds([self] {
    if (FuelController* fuel = self.get())
      ud::engine().guarded(fuel, "OnVideoComplete", [fuel] { fuel->OnVideoComplete(); });
  });
}

void FuelController::OnVideoComplete() {
  if (choiceMade) return;
  choiceMade = true;
  Refueling();
  CloseFuelPanel();
}

void FuelController::CancelRefuel() {
  if (choiceMade) return;
  choiceMade = true;
  CloseFuelPanel();
  GameManager::Instance->overReason = "You ran out of fuel";
  GameManager::Instance->GameOver(1.0f);
}

void FuelController::Refueling() {
  const ud::Ref<FuelController> self(this);
  ud::tweenFill(*FuelBar, 1.0f, kRefillTime, [self] {
    FuelController* fuel = self.get();
    if (!fuel) return;
    fuel->TotalFuel = kFullTank;
    fuel->isConsume = true;
    UIController& ui = *UIController::Instance;
    ui.ResetInputs();
    ui.ShowHeliControls();
    TolvikHelicopter::Instance->isStart = true;
    fuel->ScheduleTick();
  });
}

UD_REGISTER_COMPONENT(FuelController)
