/*
 * Steps heliId through parallel lists and redraws the shop from it. Browsing, buying and the start
 * all go through ShowHeli, which checks the index, swaps the visible model and then refreshes
 * buttons, bars, price and name. Ownership is not cached: ShowPrice reads it from the store on
 * each redraw, so Buy has only to write the key and redraw. Coins and the chosen index live in
 * Preferences, and the check in describe keeps Heli, specs and Price at one length, which the
 * indexing relies on.
 */
#include "ui/HeliSelection.h"

#include "ads/CustomAnalytics.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Text.h"
#include "platform/media/Visuals.h"
#include "platform/store/Store.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "ui/Panels.h"

namespace {

constexpr double kBarTween = 0.3;
constexpr double kCoinPromptTime = 2.0;

}  // namespace

void HeliSelection::Specification::describe(ud::RecordBuilder<Specification>& r) {
  r.field("speed", &Specification::speed);
  r.field("handling", &Specification::handling);
  r.field("economy", &Specification::economy);
}

// Index 3 gives "Heli3unlock". Purchases are stored under this text, so changing its form would
// orphan the ones already made.
std::string HeliSelection::unlockKey(std::int32_t index) {
  return "Heli" + ud::toText(index) + "unlock";
}

// The sign is tested before the casts, because a negative index would become a huge unsigned
// number. Callers return on false and leave the reporting to this method.
bool HeliSelection::inLists(std::int32_t index, const char* what) const {
  if (index >= 0 && static_cast<std::size_t>(index) < Heli.size() &&
      static_cast<std::size_t>(index) < specs.size() &&
      static_cast<std::size_t>(index) < Price.size())
    return true;
  reportError(std::string(what) + ": helicopter " + ud::toText(index) + " is not in the lists (" +
              ud::toText(Heli.size()) + " models, " + ud::toText(specs.size()) + " specs, " +
              ud::toText(Price.size()) + " prices)");
  return false;
}

void HeliSelection::onStart() {
  heliId = Preferences::Instance().HeliID();
  if (heliId < 0 || static_cast<std::size_t>(heliId) >= Heli.size()) {
    // A stored choice the shop no longer has (a shorter list): show the
    // first helicopter, keep the stored value until the player presses play.
    reportError("stored HeliID " + ud::toText(heliId) +
                " is not in the shop; showing helicopter 0");
    heliId = 0;
  }
  // ShowHeli decides this button again through checkBtnStatus; the line matters when ShowHeli
  // returns early on an index missing from a list.
  PrevBtn->setActive(false);
  ShowHeli();
  ShowCoins();
  ud::Store& store = ud::engine().store();
  for (std::size_t n = 0; n < Heli.size(); ++n) {
    const std::string key = unlockKey(static_cast<std::int32_t>(n));
    // Only absent keys are filled in, so helicopters bought in earlier runs keep their 1.
    if (!store.hasKey(key)) store.setInt(key, 0);
  }
  // Written after the loop, so helicopter 0 ends up owned even where the loop has just stored 0 or
  // an older 0 was there.
  store.setInt(unlockKey(0), 1);
}

void HeliSelection::NextHeli() {
  PlaySound();
  // The step has no bound of its own: checkBtnStatus hides NextBtn at the last helicopter and
  // PrevBtn at the first.
  ++heliId;
  ShowHeli();
}

void HeliSelection::PrevHeli() {
  PlaySound();
  --heliId;
  ShowHeli();
}

void HeliSelection::Buy() {
  PlaySound();
  if (!inLists(heliId, "Buy")) return;
  Preferences& prefs = Preferences::Instance();
  const std::int32_t price = Price[static_cast<std::size_t>(heliId)];
  // Coins equal to the price are enough: 500 coins against a price of 500 pass this test and leave
  // 0.
  if (prefs.Coins() < price) {
    ShowCoinPrompt();
    return;
  }
  ud::engine().store().setInt(unlockKey(heliId), 1);
  prefs.SetCoins(prefs.Coins() - price);
  ShowCoins();
  Confetti->play();
  // Redrawing rereads the ownership key written above, which turns the price into "Purchased" and
  // swaps BuyBtn for PlayBtn.
  ShowHeli();
}

void HeliSelection::Next() {
  PlaySound();
  // Browsing leaves the stored choice alone; it is replaced here, before the panel leading to the
  // level opens.
  Preferences::Instance().SetHeliID(heliId);
  showIfHidden(gamePlayLoading);
}

void HeliSelection::Back() {
  PlaySound();
  showIfHidden(levelLoading);
  CustomAnalytics::EventMessage("back_to_levels_from_heli_selection");
}

void HeliSelection::ShowCoins() {
  CoinsText->text = ud::toText(Preferences::Instance().Coins());
}

void HeliSelection::ShowHeli() {
  if (!inLists(heliId, "ShowHeli")) return;
  // Hiding comes before showing because both indices can be equal, as in a first call with 0 and 0
  // or the redraw after a purchase; the other order would leave no model visible. With a stored
  // choice of 2, the first call hides model 0 and shows model 2.
  if (prevId >= 0 && static_cast<std::size_t>(prevId) < Heli.size())
    Heli[static_cast<std::size_t>(prevId)]->setActive(false);
  Heli[static_cast<std::size_t>(heliId)]->setActive(true);
  prevId = heliId;
  checkBtnStatus();
  ShowSpecs();
  ShowPrice();
  // A names list shorter than Heli clears the text, so the previous helicopter's name does not
  // stay under this one.
  if (ud::Text* name = NameText.get())
    name->text = static_cast<std::size_t>(heliId) < names.size()
                     ? names[static_cast<std::size_t>(heliId)]
                     : std::string();
}

void HeliSelection::checkBtnStatus() {
  // NextBtn goes on without a look at the size, which holds because the check in describe demands
  // at least two helicopters.
  if (heliId == 0) {
    NextBtn->setActive(true);
    PrevBtn->setActive(false);
    return;
  }
  PrevBtn->setActive(true);
  // With five helicopters, index 4 gives 5 < 5 and hides the button. Adding on the left avoids
  // subtracting from an unsigned size.
  NextBtn->setActive(static_cast<std::size_t>(heliId) + 1 < Heli.size());
}

void HeliSelection::ShowSpecs() {
  // Indexed without a test, as ShowHeli has already passed heliId through inLists; the same goes
  // for Price in ShowPrice.
  const Specification& spec = specs[static_cast<std::size_t>(heliId)];
  ud::tweenFill(*SpeedBar, spec.speed, kBarTween);
  ud::tweenFill(*HandlingBar, spec.handling, kBarTween);
  if (EconomyBar) ud::tweenFill(*EconomyBar, spec.economy, kBarTween);
}

// Only a stored 1 owns a helicopter: a damaged value never gives one away.
void HeliSelection::ShowPrice() {
  bool owned = true;
  // Helicopter 0 is settled without the store, so no stored value can lock it.
  if (heliId == 0) {
    PriceText->text = "Free";
  } else if (ud::engine().store().getInt(unlockKey(heliId)) == 1) {
    PriceText->text = "Purchased";
  } else {
    PriceText->text = ud::toText(Price[static_cast<std::size_t>(heliId)]) + " $";
    owned = false;
  }
  PlayBtn->setActive(owned);
  BuyBtn->setActive(!owned);
}

void HeliSelection::ShowCoinPrompt() {
  CoinPrompt->setActive(true);
  invoke("HideCoinPrompt", kCoinPromptTime);
}

void HeliSelection::HideCoinPrompt() {
  // The prompt can be closed before its time is up, and each refused purchase schedules another
  // call; cancelling here drops what is still waiting.
  cancelInvoke("HideCoinPrompt");
  CoinPrompt->setActive(false);
}

void HeliSelection::PlaySound() {
  SoundManager::Instance->PlayBtnClick();
}

void HeliSelection::describe(ud::ClassBuilder<HeliSelection>& c) {
  c.field("gamePlayLoading", &HeliSelection::gamePlayLoading)
      .field("levelLoading", &HeliSelection::levelLoading)
      .field("Heli", &HeliSelection::Heli)
      .field("specs", &HeliSelection::specs)
      .field("Price", &HeliSelection::Price)
      .field("Confetti", &HeliSelection::Confetti)
      .field("prevId", &HeliSelection::prevId)
      .field("heliId", &HeliSelection::heliId)
      .field("SpeedBar", &HeliSelection::SpeedBar)
      .field("HandlingBar", &HeliSelection::HandlingBar)
      .field("EconomyBar", &HeliSelection::EconomyBar)
      .field("PriceText", &HeliSelection::PriceText)
      .field("names", &HeliSelection::names)
      .field("NameText", &HeliSelection::NameText)
      .field("CoinsText", &HeliSelection::CoinsText)
      .field("NextBtn", &HeliSelection::NextBtn)
      .field("PrevBtn", &HeliSelection::PrevBtn)
      .field("BuyBtn", &HeliSelection::BuyBtn)
      .field("PlayBtn", &HeliSelection::PlayBtn)
      .field("CoinPrompt", &HeliSelection::CoinPrompt);
  c.op("NextHeli", &HeliSelection::NextHeli)
      .op("PrevHeli", &HeliSelection::PrevHeli)
      .op("Buy", &HeliSelection::Buy)
      .op("Next", &HeliSelection::Next)
      .op("Back", &HeliSelection::Back)
      .op("ShowCoins", &HeliSelection::ShowCoins)
      .op("HideCoinPrompt", &HeliSelection::HideCoinPrompt);
  c.check([](const HeliSelection& s) -> ud::Status {
    if (s.Heli.size() < 2) return ud::fail("the shop needs at least two helicopters in Heli");
    // names is left out of the comparison because ShowHeli copes with a short or empty list.
    if (s.specs.size() != s.Heli.size() || s.Price.size() != s.Heli.size())
      return ud::fail("Heli, specs and Price need one entry per helicopter: " +
                      ud::toText(s.Heli.size()) + " models, " + ud::toText(s.specs.size()) +
                      " specs, " + ud::toText(s.Price.size()) + " prices");
    for (std::size_t i = 0; i < s.specs.size(); ++i) {
      const Specification& spec = s.specs[i];
      for (float v : {spec.speed, spec.handling, spec.economy})
        if (v < 0.0f || v > 1.0f)
          return ud::fail("specs entry " + ud::toText(i) +
                          ": speed, handling and economy are fill amounts from 0 to 1");
    }
    return {};
  });
}

UD_REGISTER_COMPONENT(HeliSelection)
