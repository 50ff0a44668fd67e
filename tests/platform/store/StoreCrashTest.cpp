// A process killed at any moment leaves the state of its last completed save
// (or a later one), never a damaged file. Runs under ThreadSanitizer too: the
// test process has no other threads when it forks, and the child only uses
// the store until it is killed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "StoreTestUtil.h"
#include "platform/store/Store.h"

namespace {

using ud::Store;
using ud::test::TempDir;

constexpr int kKeys = 10;
constexpr int kKills = 20;

std::string keyName(int i) {
  return "gen" + std::to_string(i);
}

// The child: carry on from the generation on disk, writing all keys with the
// next generation and saving, forever. After each save it reports the
// generation on the pipe.
[[noreturn]] void writeGenerationsForever(const std::string& dir, int reportFd) {
  auto store = Store::open(dir);
  for (std::int32_t gen = store->getInt(keyName(0)) + 1;; ++gen) {
    for (int i = 0; i < kKeys; ++i) store->setInt(keyName(i), gen);
    if (!store->save()) ::_exit(2);
    if (::write(reportFd, &gen, sizeof gen) != sizeof gen) ::_exit(3);
  }
}

// Reads every report until the pipe closes; returns the last one (or `last`).
std::int32_t lastReported(int fd, std::int32_t last) {
  std::int32_t gen;
  while (::read(fd, &gen, sizeof gen) == sizeof gen) last = gen;
  return last;
}

TEST(StoreCrashTest, KillAtAnyMomentLeavesTheLastSaveOrLater) {
  TempDir dir;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 3000);

  std::int32_t saved = 0;  // highest generation known to be saved
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      writeGenerationsForever(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    // Every fourth kill may land while the child is still opening the file;
    // the others wait for its first save, so they land mid-loop.
    if (round % 4 != 0) {
      pollfd report{fds[0], POLLIN, 0};
      ASSERT_EQ(::poll(&report, 1, 10000), 1) << "the child never saved";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited on its own with " << WEXITSTATUS(status);
    const std::int32_t reported = lastReported(fds[0], saved);
    ::close(fds[0]);
    if (round % 4 != 0) {
      ASSERT_GT(reported, saved);
    }
    saved = reported;

    ud::test::ErrorCapture errors;
    auto store = Store::open(dir.path());
    ASSERT_TRUE(store->persistent());
    const std::int32_t gen = store->getInt(keyName(0));
    for (int i = 1; i < kKeys; ++i) ASSERT_EQ(store->getInt(keyName(i)), gen) << keyName(i);
    ASSERT_GE(gen, saved);
    ASSERT_TRUE(errors.lines().empty()) << errors.lines()[0];
    saved = gen;  // the next child starts from here
  }
  EXPECT_TRUE(ud::test::filesStartingWith(dir.path(), "prefs.sqlite3.corrupt").empty());
}

}  // namespace
