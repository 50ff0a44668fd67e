// Reading, writing, deleting and saving values, in memory and on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "StoreTestUtil.h"
#include "platform/store/Store.h"

namespace {

using ud::Store;
using ud::test::TempDir;

// Every behaviour here holds for both kinds of store.
class StoreValuesTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the kind: true opens a store in the temporary directory, false makes one
  // in memory. The assertion stops the test if the store is not of the kind asked for.
  void SetUp() override {
    store_ = GetParam() ? Store::open(dir_.path()) : Store::inMemory();
    ASSERT_EQ(store_->persistent(), GetParam());
  }
  // Declared before the store so that it is destroyed after it: an open store never loses its
  // directory.
  TempDir dir_;
  std::unique_ptr<Store> store_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, StoreValuesTest, ::testing::Values(false, true),
                         [](const auto& instance) {
                           return instance.param ? "OnDisk" : "InMemory";
                         });

TEST_P(StoreValuesTest, AbsentKeyReadsAsTheDefaultOrZero) {
  EXPECT_FALSE(store_->hasKey("HighScore"));
  EXPECT_EQ(store_->getInt("HighScore"), 0);
  // The default is handed back but not stored, as the next check confirms.
  EXPECT_EQ(store_->getInt("HighScore", -7), -7);
  EXPECT_FALSE(store_->hasKey("HighScore"));  // reading never creates a key
}

TEST_P(StoreValuesTest, WriteIsVisibleAtOnceWithoutSave) {
  store_->setInt("Coins", 120);
  EXPECT_TRUE(store_->hasKey("Coins"));
  EXPECT_EQ(store_->getInt("Coins"), 120);
  EXPECT_EQ(store_->getInt("Coins", 5), 120);
  store_->setInt("Coins", 0);
  EXPECT_EQ(store_->getInt("Coins", 5), 0);  // a stored 0 is not absent
}

TEST_P(StoreValuesTest, KeysAreCaseSensitiveAndTakeAnyText) {
  store_->setInt("level", 1);
  store_->setInt("Level", 2);
  store_->setInt("", 3);
  store_->setInt("Level 3 unlocked \xC3\xA9", 4);
  EXPECT_EQ(store_->getInt("level"), 1);
  EXPECT_EQ(store_->getInt("Level"), 2);
  EXPECT_EQ(store_->getInt(""), 3);
  EXPECT_EQ(store_->getInt("LEVEL", -1), -1);
  // Four distinct keys, the empty one included. The failed lookup of "LEVEL" added none.
  EXPECT_EQ(store_->snapshot().size(), 4u);
}

TEST_P(StoreValuesTest, DeleteAllRemovesEveryKey) {
  store_->setInt("a", 1);
  store_->setInt("b", 2);
  store_->deleteAll();
  EXPECT_FALSE(store_->hasKey("a"));
  EXPECT_TRUE(store_->snapshot().empty());
  // The store stays usable after deleteAll, and a deleted key can be written again.
  store_->setInt("b", 3);
  EXPECT_EQ(store_->getInt("b"), 3);
}

TEST_P(StoreValuesTest, SaveSucceeds) {
  EXPECT_TRUE(store_->save());  // nothing pending
  store_->setInt("a", 1);
  EXPECT_TRUE(store_->save());
  EXPECT_TRUE(store_->save());
}

TEST_P(StoreValuesTest, SnapshotIsSortedByKey) {
  store_->setInt("b", 2);
  store_->setInt("B", 1);
  store_->setInt("a", 3);
  // Keys compare by byte value, so "B" (0x42) comes before "a" (0x61), whatever the order of
  // writing.
  const std::map<std::string, std::int32_t> want = {{"B", 1}, {"a", 3}, {"b", 2}};
  EXPECT_EQ(store_->snapshot(), want);
}

// A write reports its key and value, deleteAll reports "*" without a value, and a save reports an
// empty key without a value. Both kinds of store must give the same list.
TEST_P(StoreValuesTest, ObserverSeesWritesDeleteAllAndSaves) {
  std::vector<std::pair<std::string, std::optional<std::int32_t>>> seen;
  store_->setObserver([&](std::string_view key, std::optional<std::int32_t> value) {
    // The key arrives as a view, so it is copied into a string that can outlive the call.
    seen.emplace_back(std::string(key), value);
    // Called outside the lock: reading the store from here is fine.
    if (value) {
      EXPECT_EQ(store_->getInt(key), *value);
    }
  });
  store_->setInt("Fuel", 3);
  store_->setInt("", 4);
  store_->deleteAll();
  store_->save();
  // An empty function removes the observer, so the write of 5 is not recorded. It also matters
  // because the fixture's store outlives `seen`, and saving pending writes at destruction would
  // otherwise notify an observer whose vector is gone.
  store_->setObserver({});
  store_->setInt("Fuel", 5);
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> want = {
      {"Fuel", 3}, {"", 4}, {"*", std::nullopt}, {"", std::nullopt}};
  // A write to the empty key and a save both carry "" as the key. Only the presence of a value
  // tells them apart.
  EXPECT_EQ(seen, want);
}

TEST(StoreTest, InMemoryStoreHasNoPath) {
  auto store = Store::inMemory();
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(store->path(), "");
  store->close();  // nothing to close; still usable
  store->setInt("a", 1);
  EXPECT_TRUE(store->save());
}

// --- what survives a reopen --------------------------------------------------

TEST(StorePersistenceTest, SavedValuesSurviveAReopen) {
  TempDir dir;
  // Covers the ends of the 32-bit range, a stored zero, an empty key and a long one. The key with
  // a NUL needs its explicit length of 10 (3 + 1 + 6), since a plain literal would end at the NUL.
  const std::vector<std::pair<std::string, std::int32_t>> values = {
      {"HighScore", 9001},
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
      {"zero", 0},
      {"", -1},
      {std::string("nul\0inside", 10), 7},
      {std::string(1000, 'k'), 8},
  };
  {
    auto store = Store::open(dir.path());
    EXPECT_EQ(store->path(), dir / "prefs.sqlite3");
    for (const auto& [key, value] : values) store->setInt(key, value);
    store->setInt("HighScore", 9002);  // the last write wins
    ASSERT_TRUE(store->save());
  }
  auto store = Store::open(dir.path());
  for (const auto& [key, value] : values) {
    // Keeps the trace short for the 1000-character key.
    SCOPED_TRACE(key.substr(0, 20));
    // The default 42 is none of the stored values, so a lost key shows up as a mismatch, even for
    // the one holding 0.
    EXPECT_EQ(store->getInt(key, 42), key == "HighScore" ? 9002 : value);
  }
  EXPECT_EQ(store->snapshot().size(), values.size());
}

TEST(StorePersistenceTest, UnsavedWritesAreSavedByCloseAndByDestruction) {
  TempDir dir;
  {
    auto store = Store::open(dir.path());
    store->setInt("closed", 1);
    int saves = 0;
    store->setObserver([&](std::string_view key, std::optional<std::int32_t> value) {
      // Matches saves alone: a write to the empty key would carry a value.
      if (key.empty() && !value) ++saves;
    });
    store->close();
    // close() saved the pending write and reported it as one save. The second close() must add no
    // other.
    EXPECT_EQ(saves, 1);
    store->close();  // twice is fine
    EXPECT_EQ(saves, 1);
  }
  {
    auto store = Store::open(dir.path());
    EXPECT_EQ(store->getInt("closed"), 1);
    // Neither save nor close follows. The end of the block destroys the store, which has to write
    // this value itself.
    store->setInt("destroyed", 2);
  }
  auto store = Store::open(dir.path());
  EXPECT_EQ(store->getInt("destroyed"), 2);
}

TEST(StorePersistenceTest, DeleteAllReachesTheFileAtTheNextSave) {
  TempDir dir;
  {
    auto store = Store::open(dir.path());
    store->setInt("old", 1);
    store->setInt("older", 2);
    ASSERT_TRUE(store->save());
    // The deletion and the write after it go out in the same save. Their order must hold in the
    // file: "old" and "older" disappear while "new" stays.
    store->deleteAll();
    store->setInt("new", 3);
    ASSERT_TRUE(store->save());
  }
  auto store = Store::open(dir.path());
  const std::map<std::string, std::int32_t> want = {{"new", 3}};
  EXPECT_EQ(store->snapshot(), want);
}

TEST(StorePersistenceTest, WritesAfterCloseStayInMemoryAndSaySo) {
  TempDir dir;
  ud::test::ErrorCapture errors;
  auto store = Store::open(dir.path());
  store->close();
  store->setInt("late", 1);
  EXPECT_EQ(store->getInt("late"), 1);
  // The value is readable in memory, but save reports failure because it can no longer reach the
  // file. A closed in-memory store, by contrast, still saves successfully.
  EXPECT_FALSE(store->save());
  // Writing, reading and saving after the close produce a single error line between them, not one
  // per call.
  ASSERT_EQ(errors.lines().size(), 1u);
  EXPECT_NE(errors.lines()[0].find("closed"), std::string::npos) << errors.lines()[0];
  store.reset();
  EXPECT_FALSE(Store::open(dir.path())->hasKey("late"));
}

}  // namespace
