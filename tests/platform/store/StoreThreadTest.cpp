// One other thread reads and writes while the main thread does; save may be
// called from either. Meant to run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "StoreTestUtil.h"
#include "platform/store/Store.h"

namespace {

using ud::Store;
using ud::test::TempDir;

// The observer counts what each thread does, and the exact totals at the end show that no
// notification was lost or doubled.
TEST(StoreThreadTest, SecondThreadWritesWhileTheMainThreadWritesReadsAndSaves) {
  TempDir dir;
  auto store = Store::open(dir.path());
  ASSERT_TRUE(store->persistent());

  // The observer runs on whichever thread wrote.
  std::atomic<int> mainWrites{0}, otherWrites{0}, saves{0};
  const auto mainId = std::this_thread::get_id();
  store->setObserver([&](std::string_view key, std::optional<std::int32_t> value) {
    // A notification without a value means a save here, because this test never calls deleteAll,
    // the other source of one.
    if (!value) {
      ++saves;
    } else if (key == "Analytics Check") {
      EXPECT_NE(std::this_thread::get_id(), mainId);
      ++otherWrites;
    } else {
      EXPECT_EQ(std::this_thread::get_id(), mainId);
      ++mainWrites;
    }
  });

  constexpr int kRounds = 300;
  std::atomic<bool> started{false};
  std::thread other([&] {
    for (std::int32_t i = 1; i <= kRounds; ++i) {
      store->setInt("Analytics Check", i);
      EXPECT_GE(store->getInt("Analytics Check"), i);
      // Set after the first write, so the main loop can expect the key to exist with a value of at
      // least 1.
      if (i == 1) started = true;
      if (i % 50 == 0) {
        EXPECT_TRUE(store->save());
      }
    }
  });
  while (!started) std::this_thread::yield();
  for (std::int32_t i = 1; i <= kRounds; ++i) {
    store->setInt("Coins", i);
    store->setInt("Level" + std::to_string(i % 5), i);
    // Only this thread writes "Coins", so an exact match holds even while the other thread writes.
    EXPECT_EQ(store->getInt("Coins"), i);
    EXPECT_GE(store->getInt("Analytics Check"), 1);
    EXPECT_TRUE(store->hasKey("Analytics Check"));
    if (i % 10 == 0) {
      EXPECT_TRUE(store->save());
    }
    if (i % 100 == 0) {
      EXPECT_GE(store->snapshot().size(), 2u);
    }
  }
  other.join();
  EXPECT_TRUE(store->save());
  EXPECT_EQ(mainWrites, 2 * kRounds);
  EXPECT_EQ(otherWrites, kRounds);
  // 300/10 main saves, 300/50 from the other thread and the final one: 30 + 6 + 1 = 37. Each call
  // counts, whether or not it had anything to write.
  EXPECT_EQ(saves, kRounds / 10 + kRounds / 50 + 1);

  store.reset();
  store = Store::open(dir.path());
  EXPECT_EQ(store->getInt("Analytics Check"), kRounds);
  EXPECT_EQ(store->getInt("Coins"), kRounds);
  // 300 % 5 is 0, so the last round wrote 300 to "Level0".
  EXPECT_EQ(store->getInt("Level0"), kRounds);
}

TEST(StoreThreadTest, DeleteAllRacingWritesLeavesAConsistentFile) {
  TempDir dir;
  auto store = Store::open(dir.path());
  std::thread other([&] {
    for (std::int32_t i = 0; i < 200; ++i) {
      store->setInt("bg", i);
      if (i % 20 == 0) store->save();
    }
  });
  for (int i = 0; i < 50; ++i) {
    store->setInt("fg", i);
    // Runs at i = 0, 10, 20, 30 and 40, right after "fg" is written, so that save can have no
    // "fg".
    if (i % 10 == 0) store->deleteAll();
    store->save();
  }
  other.join();
  store->save();
  // Whether "bg" survives depends on timing, so the file is compared with this snapshot, not with
  // fixed values. The join and save before it leave no write pending.
  const auto inMemory = store->snapshot();
  store.reset();
  EXPECT_EQ(Store::open(dir.path())->snapshot(), inMemory);
}

}  // namespace
