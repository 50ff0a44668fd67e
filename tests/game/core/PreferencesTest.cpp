// The ten settings over the store: defaults, write-through, reset, and
// following the store of whichever engine runs.
#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"

namespace gametest {
namespace {

// Built on GameTest and not on LevelTest, so there is a store but no level whose components could
// read or write settings during a test.
class PreferencesTest : public GameTest {
 protected:
  // Every write and save the store sees: "key=value", "*" for delete-all,
  // "save" for a save.
  void watch() {
    // A write arrives with its value. Without a value, an empty key means a save, and another key
    // is noted as it stands, which is how the "*" of a delete-all gets into the list.
    store().setObserver([this](std::string_view key, std::optional<std::int32_t> v) {
      if (v)
        writes_.push_back(std::string(key) + "=" + std::to_string(*v));
      else
        writes_.push_back(key.empty() ? "save" : std::string(key));
    });
  }
  std::vector<std::string> writes_;
};

// Level, unlock, rate-us, sound and control start at 1, the other five at 0. Both lists must keep
// the same order, since they are compared entry by entry.
TEST_F(PreferencesTest, EmptyStoreReadsTheLoadDefaults) {
  const Preferences& p = Preferences::Instance();
  EXPECT_EQ(
      (std::vector<int>{p.Level(), p.LevelUnlock(), p.RateUs(), p.SoundStatus(), p.QualityStatus(),
                        p.Coins(), p.HeliID(), p.Tutorial(), p.Mode(), p.Control()}),
      (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(PreferencesTest, LoadsWhatTheStoreHolds) {
  store().setInt("level", 7);
  store().setInt("coins", 1200);
  store().setInt("heliID", 3);
  const Preferences& p = Preferences::Instance();
  EXPECT_EQ(p.Level(), 7);
  EXPECT_EQ(p.Coins(), 1200);
  EXPECT_EQ(p.HeliID(), 3);
  // A key the store does not hold keeps its default, even when others are loaded.
  EXPECT_EQ(p.LevelUnlock(), 1);
}

TEST_F(PreferencesTest, EveryWriteStoresAllTenKeysInLoadOrderThenSaves) {
  Preferences& p = Preferences::Instance();
  // Watching starts after the first look-up, so the list holds only what the setters cause.
  watch();
  p.SetCoins(p.Coins());  // the same value still writes everything
  EXPECT_EQ(writes_, (std::vector<std::string>{"level=1", "levelUnlock=1", "rateUs=1", "control=1",
                                               "sound=1", "quality=0", "coins=0", "heliID=0",
                                               "tutorial=0", "mode=0", "save"}));
  writes_.clear();
  p.SetLevel(4);
  // Ten keys and one save. This is an ASSERT because the next line indexes the list.
  ASSERT_EQ(writes_.size(), 11u);
  EXPECT_EQ(writes_[0], "level=4");
  EXPECT_EQ(store().getInt("level"), 4);
}

// The setters do no range check. Whoever reads a value has to bring it into range, as the level
// manager and the spawner do in the out-of-range tests of SpawnTest.
TEST_F(PreferencesTest, ValuesAreStoredUnchecked) {
  Preferences& p = Preferences::Instance();
  p.SetLevel(-3);
  p.SetHeliID(99);
  EXPECT_EQ(store().getInt("level"), -3);
  EXPECT_EQ(store().getInt("heliID"), 99);
}

// None of these keys belongs to the ten settings, yet Reset must remove them too.
TEST_F(PreferencesTest, ResetDeletesEveryKeyOfTheGame) {
  for (const char* key : {"Heli0unlock", "Heli10unlock", "RemoveAds", "FireBaseDB", "GDPR",
                          "ConsentValue", "Failed", "health_Index"})
    store().setInt(key, 1);
  Preferences& p = Preferences::Instance();
  p.SetLevel(5);
  p.SetCoins(800);
  watch();
  p.Reset();
  // Reset does not write the defaults back: it deletes everything and saves, and the getters then
  // give the defaults over an empty store.
  EXPECT_EQ(writes_, (std::vector<std::string>{"*", "save"}));
  EXPECT_TRUE(store().snapshot().empty());
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.Coins(), 0);
  EXPECT_EQ(p.Control(), 1);
}

TEST_F(PreferencesTest, AFieldSetByHandIsKeptUntilSave) {
  Preferences::Instance()._Tutorial = 1;
  Preferences::Instance().Save();  // a second look-up keeps the unsaved field
  EXPECT_EQ(store().getInt("tutorial"), 1);
  EXPECT_EQ(Preferences::Instance().Tutorial(), 1);
}

// Here the store itself changed between two look-ups, so Instance() has to read it again. With an
// unchanged store it must keep its fields, as the test above shows.
TEST_F(PreferencesTest, FollowsTheStoreWhenWrittenAroundIt) {
  EXPECT_EQ(Preferences::Instance().Level(), 1);
  store().setInt("level", 6);
  EXPECT_EQ(Preferences::Instance().Level(), 6);
}

// What one engine's store held does not leak into the next engine's.
TEST_F(PreferencesTest, ANewEngineIsReadAfresh) {
  Preferences::Instance().SetLevel(9);
  Preferences::Instance().SetCoins(5000);
  // The new store is empty, so a 9 or 5000 read below would have been carried over from the old
  // engine.
  newEngine();
  EXPECT_EQ(Preferences::Instance().Level(), 1);
  EXPECT_EQ(Preferences::Instance().Coins(), 0);
  store().setInt("coins", 70);
  EXPECT_EQ(Preferences::Instance().Coins(), 70);
}

}  // namespace
}  // namespace gametest
