// The helicopter shop: browse the helicopters one at a time (model, speed
// and handling bars, and an economy bar where the scene has one; price or
// state), buy locked ones with coins, and start
// the level with an owned one. The chosen index is stored as HeliID for the
// gameplay scene, whose helicopter list is in the same order as the shop's.
//
// Ownership of helicopter N is the store key "Heli" + N + "unlock" (1 owned,
// 0 or absent not owned). Helicopter 0 is always owned and free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Image;
class Text;
class ParticleSystem;
}  // namespace ud

class HeliSelection : public ud::Component {
  UD_COMPONENT(HeliSelection)

  // A helicopter's bar values, each a fill amount from 0 to 1. economy is
  // how far a tank goes (full: the thriftiest); it shows only in a shop that
  // sets EconomyBar.
  struct Specification {
    float speed = 0.0f;
    float handling = 0.0f;
    float economy = 0.0f;
    static void describe(ud::RecordBuilder<Specification>& r);
  };

  ud::ObjectRef gamePlayLoading;  // loading panel that leads toward "GamePlay"
  ud::ObjectRef levelLoading;     // loading panel that leads back to "LevelSelection"
  std::vector<ud::ObjectRef> Heli;
  std::vector<Specification> specs;
  std::vector<std::int32_t> Price;  // entry 0 is never shown or charged
  ud::Ref<ud::ParticleSystem> Confetti;
  // Index of the model shown now, and of the helicopter viewed. Kept by the
  // shop itself; readable for tests and the driver.
  std::int32_t prevId = 0;
  std::int32_t heliId = 0;
  ud::Ref<ud::Image> SpeedBar;
  ud::Ref<ud::Image> HandlingBar;
  ud::Ref<ud::Image> EconomyBar;  // optional: left empty, the shop shows two bars
  ud::Ref<ud::Text> PriceText;
  // Each helicopter's name, shown under it (both optional).
  std::vector<std::string> names;
  ud::Ref<ud::Text> NameText;
  ud::Ref<ud::Text> CoinsText;
  ud::ObjectRef NextBtn;
  ud::ObjectRef PrevBtn;
  ud::ObjectRef BuyBtn;
  ud::ObjectRef PlayBtn;
  ud::ObjectRef CoinPrompt;

  void onStart() override;

  void NextHeli();
  void PrevHeli();
  void Buy();
  void Next();
  void Back();
  void ShowCoins();
  // Target of the coin prompt's delayed call.
  void HideCoinPrompt();

  // The store key of helicopter `index`'s ownership.
  static std::string unlockKey(std::int32_t index);

  static void describe(ud::ClassBuilder<HeliSelection>& c);

 private:
  void ShowHeli();
  void checkBtnStatus();
  void ShowSpecs();
  void ShowPrice();
  void ShowCoinPrompt();
  void PlaySound();
  // Whether `index` is a helicopter of every list; else an error line.
  bool inLists(std::int32_t index, const char* what) const;
};
