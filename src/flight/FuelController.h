// The helicopter's fuel: a level from 0 to 100 that drains by ConsumeFactor
// once a second from the engine start. When it runs out the helicopter holds
// still and the fuel panel offers a refuel for 1000 coins, a refuel by a
// rewarded ad, or giving up.
#pragma once

#include <cstdint>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Image;
class Text;
}  // namespace ud

class FuelController : public ud::Component {
  UD_COMPONENT(FuelController)

  static inline ud::Single<FuelController> Instance{"FuelController.Instance"};
  bool isVideoAvaialble = false;
  float TotalFuel = 100.0f;
  ud::Ref<ud::Image> FuelBar;  // fill = TotalFuel / 100
  float ConsumeFactor = 0.0f;  // fuel per tick
  bool isConsume = false;
  ud::ObjectRef FuelPanel;
  ud::ObjectRef FuelBG;  // scaled 0 (closed) to 1 (open)
  ud::ObjectRef CancelRefuelBtn;
  ud::Ref<ud::Text> PromptText;
  // The open panel's choice is made (a refuel paid for or watched, or the
  // level given up): its buttons act once per showing, even while it closes.
  bool choiceMade = false;

  static constexpr std::int32_t kRefuelPrice = 1000;

  void onCreated() override;

  void StartConsume(float factor);
  void UseFuel();
  void ShowFuelPanel();
  void SpendCoinsoRefuel();
  void WatcVideotoRefuel();
  void Watchvideo();
  void OnVideoComplete();
  void CancelRefuel();
  void CloseFuelPanel();
  void Refueling();

  static void describe(ud::ClassBuilder<FuelController>& c);

 private:
  void ScheduleTick();  // the next tick in 1 s, replacing one still pending
};
