// The helicopter shop: the opening view, browsing, buying, the coin prompt,
// the play and back buttons, and what the shop makes of bad data.
#include "ui/HeliSelection.h"

#include "MenuTestUtil.h"
#include "core/Preferences.h"
#include "platform/media/Visuals.h"
#include "platform/store/Store.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"

namespace comptest {
namespace {

// These tests open a shop of three helicopters and press its buttons by calling the methods
// directly. Ownership, coins and the chosen helicopter live in the store, so tests set them before
// the first frame, when the shop reads them. Browsing changes the view, Buy() spends coins and
// unlocks, and Next() stores the choice. The last two tests cover lists that don't match, before
// and during play.
class HeliSelectionTest : public MenuTest {
 protected:
  // A shop of three helicopters; the scene shows the first model.
  HeliSelection& shop() {
    // No frame is run in here, so the caller can still change stored values or add an EconomyBar
    // before the shop starts.
    HeliSelection& s = add<HeliSelection>("HeliSelection");
    s.gamePlayLoading = &panel("gamePlayLoading");
    s.levelLoading = &panel("levelLoading");
    s.Heli = {&object("Heli0"), &hiddenObject("Heli1"), &hiddenObject("Heli2")};
    // Each entry is speed, handling, economy, and the same index in Heli, specs and Price means
    // the same helicopter.
    s.specs = {{0.5f, 0.6f, 1.0f}, {0.75f, 0.8f, 1.0f}, {1.0f, 1.0f, 0.8f}};
    s.Price = {0, 1500, 3500};
    built("Confetti", [&](ud::GameObject& o) {
      s.Confetti = &o.addComponent<ud::ParticleSystem>();
      // Confetti that played on enable could make isPlaying() true without a purchase.
      s.Confetti->playOnEnable = false;
    });
    s.SpeedBar = &object("SpeedBar").addComponent<ud::Image>();
    s.HandlingBar = &object("HandlingBar").addComponent<ud::Image>();
    // Empty bars make sure that the values seen later were put there by the shop.
    s.SpeedBar->setFillAmount(0.0f);
    s.HandlingBar->setFillAmount(0.0f);
    s.PriceText = &object("PriceText").addComponent<ud::Text>();
    s.CoinsText = &object("CoinsText").addComponent<ud::Text>();
    s.NextBtn = &object("NextBtn");
    s.PrevBtn = &object("PrevBtn");
    s.BuyBtn = &object("BuyBtn");
    s.PlayBtn = &object("PlayBtn");
    s.CoinPrompt = &hiddenObject("CoinPrompt");
    return s;
  }
  static std::vector<bool> shownModels(const HeliSelection& s) {
    std::vector<bool> v;
    for (const ud::ObjectRef& m : s.Heli) v.push_back(m->activeSelf());
    return v;
  }
  void coins(int n) { Preferences::Instance().SetCoins(n); }
};

TEST_F(HeliSelectionTest, AFreshInstallOpensOnTheFreeHelicopter) {
  HeliSelection& s = shop();
  frame();
  EXPECT_EQ(s.heliId, 0);
  EXPECT_EQ(shownModels(s), std::vector<bool>({true, false, false}));
  EXPECT_EQ(s.PriceText->text, "Free");
  EXPECT_TRUE(s.PlayBtn->activeSelf());
  EXPECT_FALSE(s.BuyBtn->activeSelf());
  EXPECT_TRUE(s.NextBtn->activeSelf());
  EXPECT_FALSE(s.PrevBtn->activeSelf());
  EXPECT_EQ(s.CoinsText->text, "0");
  // The default of -1 tells a missing key from a stored 0. Start-up writes a value for each of the
  // three helicopters, 1 for the first and 0 for the others, and nothing for a fourth.
  EXPECT_EQ(store().getInt("Heli0unlock", -1), 1);
  EXPECT_EQ(store().getInt("Heli1unlock", -1), 0);
  EXPECT_EQ(store().getInt("Heli2unlock", -1), 0);
  EXPECT_FALSE(store().hasKey("Heli3unlock"));
  runUntil(now() + 0.3);
  EXPECT_FLOAT_EQ(s.SpeedBar->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(s.HandlingBar->fillAmount(), 0.6f);
}

TEST_F(HeliSelectionTest, TheStoredChoiceOpensTheShopAndOwnershipIsKept) {
  Preferences::Instance().SetHeliID(2);
  // An unlock that is already stored must survive start-up, while the absent one for helicopter 1
  // is filled in with 0.
  store().setInt("Heli2unlock", 1);
  HeliSelection& s = shop();
  frame();
  EXPECT_EQ(shownModels(s), std::vector<bool>({false, false, true}));
  EXPECT_EQ(s.PriceText->text, "Purchased");
  EXPECT_TRUE(s.PrevBtn->activeSelf());
  EXPECT_FALSE(s.NextBtn->activeSelf());
  EXPECT_EQ(store().getInt("Heli2unlock"), 1);
  EXPECT_EQ(store().getInt("Heli1unlock", -1), 0);
}

TEST_F(HeliSelectionTest, AStoredChoiceOutsideTheListShowsTheFirstAndKeepsTheStoredValue) {
  // Valid indices are 0 to 2. The view falls back to 0, but 7 stays in the store and an error line
  // names it.
  Preferences::Instance().SetHeliID(7);
  HeliSelection& s = shop();
  frame();
  EXPECT_EQ(s.heliId, 0);
  EXPECT_EQ(shownModels(s), std::vector<bool>({true, false, false}));
  EXPECT_EQ(Preferences::Instance().HeliID(), 7);
  EXPECT_NE(errorText().find("stored HeliID 7 is not in the shop"), std::string::npos)
      << errorText();
}

TEST_F(HeliSelectionTest, AnEconomyBarWhereTheSceneHasOneFollowsTheViewedHelicopter) {
  HeliSelection& s = shop();
  // The bar is optional: shop() leaves it unset and the other tests run without it.
  s.EconomyBar = &object("EconomyBar").addComponent<ud::Image>();
  s.EconomyBar->setFillAmount(0.0f);
  frame();
  struct Step {
    void (HeliSelection::*press)();
    float speed, handling, economy;
  };
  const Step steps[] = {
      {nullptr, 0.5f, 0.6f, 1.0f},
      {&HeliSelection::NextHeli, 0.75f, 0.8f, 1.0f},
      {&HeliSelection::NextHeli, 1.0f, 1.0f, 0.8f},
      {&HeliSelection::PrevHeli, 0.75f, 0.8f, 1.0f},
  };
  for (const Step& step : steps) {
    if (step.press) (s.*step.press)();
    // The bars move by tween, so their values are compared after 0.3 s, when they have arrived.
    runUntil(now() + 0.3);
    EXPECT_FLOAT_EQ(s.SpeedBar->fillAmount(), step.speed) << "heli " << s.heliId;
    EXPECT_FLOAT_EQ(s.HandlingBar->fillAmount(), step.handling) << "heli " << s.heliId;
    EXPECT_FLOAT_EQ(s.EconomyBar->fillAmount(), step.economy) << "heli " << s.heliId;
  }
  EXPECT_EQ(errorText(), "");
}

TEST_F(HeliSelectionTest, BrowsingShowsEachOnesPriceAndLeavesTheStoredChoice) {
  HeliSelection& s = shop();
  frame();
  s.NextHeli();
  EXPECT_EQ(shownModels(s), std::vector<bool>({false, true, false}));
  EXPECT_EQ(s.PriceText->text, "1500 $");
  EXPECT_FALSE(s.PlayBtn->activeSelf());
  EXPECT_TRUE(s.BuyBtn->activeSelf());
  EXPECT_TRUE(s.PrevBtn->activeSelf());
  EXPECT_TRUE(s.NextBtn->activeSelf());
  s.NextHeli();
  EXPECT_FALSE(s.NextBtn->activeSelf());
  EXPECT_EQ(s.PriceText->text, "3500 $");
  s.PrevHeli();
  s.PrevHeli();
  EXPECT_FALSE(s.PrevBtn->activeSelf());
  // Two presses forward and two back give one click each.
  EXPECT_EQ(clicks(), 4);
  // Looking at a helicopter must not choose it; the key is still absent after browsing.
  EXPECT_FALSE(store().hasKey("heliID"));
}

TEST_F(HeliSelectionTest, OnlyAStoredOneOwnsAHelicopter) {
  // Ownership is a comparison with exactly 1, not with anything non-zero, so a 2 leaves the
  // helicopter for sale.
  store().setInt("Heli1unlock", 2);  // damaged
  HeliSelection& s = shop();
  frame();
  s.NextHeli();
  EXPECT_EQ(s.PriceText->text, "1500 $");
  EXPECT_TRUE(s.BuyBtn->activeSelf());
}

TEST_F(HeliSelectionTest, BuyingWithExactlyThePriceLeavesNothing) {
  // Having exactly the price is enough: 1500 - 1500 leaves 0. The test after this one starts with
  // 1499 and is refused.
  coins(1500);
  HeliSelection& s = shop();
  frame();
  s.NextHeli();
  // The bar is full to its value before the purchase, so a tween that restarted from zero would be
  // caught by the check one frame after Buy().
  runUntil(now() + 0.3);
  EXPECT_FLOAT_EQ(s.SpeedBar->fillAmount(), 0.75f);
  s.Buy();
  EXPECT_EQ(Preferences::Instance().Coins(), 0);
  EXPECT_EQ(store().getInt("Heli1unlock"), 1);
  EXPECT_EQ(s.CoinsText->text, "0");
  EXPECT_EQ(s.PriceText->text, "Purchased");
  EXPECT_TRUE(s.PlayBtn->activeSelf());
  EXPECT_FALSE(s.BuyBtn->activeSelf());
  EXPECT_TRUE(s.Confetti->isPlaying());
  EXPECT_FALSE(s.CoinPrompt->activeSelf());
  // The bars tween again, to the same values.
  frame();
  EXPECT_FLOAT_EQ(s.SpeedBar->fillAmount(), 0.75f);
  EXPECT_EQ(analytics.total(), 0u);
}

TEST_F(HeliSelectionTest, TooFewCoinsShowTheCoinPromptForTwoSecondsFromTheFirstPress) {
  // One coin short is the smallest amount that must be refused, with coins and unlock left as they
  // were.
  coins(1499);
  HeliSelection& s = shop();
  frame();
  s.NextHeli();
  s.Buy();
  const double first = now();
  EXPECT_TRUE(s.CoinPrompt->activeSelf());
  runUntil(first + 1.0);
  s.Buy();
  // The second press at 1 s does not extend the prompt. It is still up one frame before 2 s and
  // gone on the next, not at 3 s.
  runUntil(first + 2.0 - kFrame);
  EXPECT_TRUE(s.CoinPrompt->activeSelf());
  frame();
  EXPECT_FALSE(s.CoinPrompt->activeSelf());
  // The second press's call was cancelled with the first's.
  EXPECT_FALSE(s.isInvoking("HideCoinPrompt"));
  EXPECT_EQ(Preferences::Instance().Coins(), 1499);
  EXPECT_EQ(store().getInt("Heli1unlock"), 0);
  EXPECT_FALSE(s.Confetti->isPlaying());
  EXPECT_EQ(analytics.total(), 0u);
}

TEST_F(HeliSelectionTest, PlayStoresTheChoiceAndBackReportsAfterThePanel) {
  store().setInt("Heli1unlock", 1);
  HeliSelection& s = shop();
  frame();
  s.NextHeli();
  // Remembering the journal's length lets since() return just the entries made by the press that
  // follows.
  std::size_t from = journal.size();
  // Next() is the play button and NextHeli() the browsing one. The helicopter in view is stored
  // and then the loading panel appears.
  s.Next();
  EXPECT_EQ(Preferences::Instance().HeliID(), 1);
  EXPECT_EQ(since(from), std::vector<std::string>({"sound click", "shown gamePlayLoading"}));
  from = journal.size();
  s.Back();
  // The order matters here: click, panel, then the analytics event.
  EXPECT_EQ(since(from), std::vector<std::string>({"sound click", "shown levelLoading",
                                                   event("back_to_levels_from_heli_selection")}));
}

TEST_F(HeliSelectionTest, TheSceneCheckWantsOneEntryPerHelicopterInEveryList) {
  HeliSelection& s = shop();
  const ud::ClassInfo& info = ud::classInfoOf<HeliSelection>();
  // An ASSERT, because the lines below index checks[0].
  ASSERT_EQ(info.checks.size(), 1u);
  EXPECT_EQ(whatFailed(info.checks[0](s)), "");
  s.Price.pop_back();
  EXPECT_EQ(whatFailed(info.checks[0](s)),
            "Heli, specs and Price need one entry per helicopter: 3 models, 3 specs, 2 prices");
  // Any price will do, as the check compares list lengths. Each fault is repaired before the next
  // one is made, so that the message belongs to the new fault.
  s.Price.push_back(0);
  s.specs[1].speed = 1.5f;
  EXPECT_EQ(whatFailed(info.checks[0](s)),
            "specs entry 1: speed, handling and economy are fill amounts from 0 to 1");
  s.specs[1].speed = 0.75f;
  s.specs[2].economy = -0.1f;
  EXPECT_EQ(whatFailed(info.checks[0](s)),
            "specs entry 2: speed, handling and economy are fill amounts from 0 to 1");
  // One model now disagrees with three specs and three prices, and the bad economy value is still
  // in place, yet the too-short list is what gets reported: that test comes first.
  s.Heli.resize(1);
  EXPECT_EQ(whatFailed(info.checks[0](s)), "the shop needs at least two helicopters in Heli");
}

TEST_F(HeliSelectionTest, BrowsingPastAListsEndIsAnErrorLineNotACrash) {
  HeliSelection& s = shop();
  frame();
  // Two specs remain, so helicopter 1 can still be shown and the second NextHeli() is the one that
  // fails.
  s.specs.pop_back();  // changed at run time
  s.NextHeli();
  s.NextHeli();
  EXPECT_NE(errorText().find("ShowHeli: helicopter 2 is not in the lists"), std::string::npos)
      << errorText();
  // The lists are checked before any model is switched, so the previous helicopter stays on view.
  EXPECT_EQ(shownModels(s), std::vector<bool>({false, true, false}));
}

}  // namespace
}  // namespace comptest
