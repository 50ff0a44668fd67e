// The coin balance and its label; the one-source sound effects.
#include "GameFixture.h"

namespace gametest {
namespace {

class CoinsAndSoundTest : public LevelTest {};

TEST_F(CoinsAndSoundTest, TheLabelShowsTheBalanceWithADollarSign) {
  go();
  EXPECT_EQ(coinsText->text, "0 $");  // shown when created
  coins->UpdateCoins(250);
  EXPECT_EQ(coinsText->text, "250 $");
  EXPECT_EQ(store().getInt("coins"), 250);
}

// UpdateCoins takes a change, not a new balance: 1200 - 1000 leaves 200. The store is filled
// before go() because the label is first written when its component is created.
TEST_F(CoinsAndSoundTest, SpendingLeavesTheRest) {
  store().setInt("coins", 1200);
  go();
  EXPECT_EQ(coinsText->text, "1200 $");
  coins->UpdateCoins(-1000);
  EXPECT_EQ(coinsText->text, "200 $");
  EXPECT_EQ(Preferences::Instance().Coins(), 200);
}

// The effects share one AudioSource, so a new one replaces the clip even while the previous one is
// still playing.
TEST_F(CoinsAndSoundTest, TheLatestEffectTakesTheSpeaker) {
  go();
  ud::AudioSource& speaker = *sounds->Speaker;
  sounds->PlayPickSound();
  EXPECT_EQ(speaker.clip.name, "pick");
  EXPECT_TRUE(speaker.isPlaying());
  sounds->PlayBtnClick();
  EXPECT_EQ(speaker.clip.name, "click");
  sounds->PlayBlastSound();
  EXPECT_EQ(speaker.clip.name, "blast");
}

}  // namespace
}  // namespace gametest
