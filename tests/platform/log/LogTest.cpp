/*
 * Checks the process-wide log from the outside: the tests publish a clock, log lines, and compare
 * what registered sinks received. The fixture keeps one sink registered during each of its tests
 * and copies every delivered line under a mutex, since several tests log from many threads.
 * Further sinks are added by single tests and removed by id before the variables they capture go
 * away. The last part covers the one-line text form and the file sink that writes it.
 */
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Captures every line the log delivers while the fixture lives.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock outlives a single test, so it is set back to zero; otherwise lines would carry the
    // stamps of whichever test ran before.
    ud::publishLogClock(0, 0.0, 0.0);
    id_ = ud::addLogSink([this](const ud::LogLine& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
    ASSERT_NE(id_, ud::kNoLogSink);
  }
  // The sink captures this, so it has to be gone before the fixture is destroyed.
  void TearDown() override { ud::removeLogSink(id_); }

  // Returns a copy made under the lock, so callers can go through it without holding the mutex.
  std::vector<ud::LogLine> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  ud::LogSinkId id_ = ud::kNoLogSink;
  std::mutex mutex_;
  std::vector<ud::LogLine> lines_;
};

// A line keeps the clock of the moment it was logged: the first still says frame 12 after 13 has
// been published.
TEST_F(LogTest, LinesCarryLevelTextAndThePublishedClock) {
  ud::publishLogClock(12, 0.2, 0.25);
  ud::log("Game Over Fun");
  ud::publishLogClock(13, 0.22, 0.27);
  ud::logError("FirebaseApp is Not Ready to use");

  const auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].level, ud::LogLevel::Info);
  EXPECT_EQ(got[0].text, "Game Over Fun");
  EXPECT_EQ(got[0].frame, 12);
  EXPECT_DOUBLE_EQ(got[0].gameTime, 0.2);
  EXPECT_DOUBLE_EQ(got[0].realTime, 0.25);
  EXPECT_EQ(got[1].level, ud::LogLevel::Error);
  EXPECT_EQ(got[1].text, "FirebaseApp is Not Ready to use");
  EXPECT_EQ(got[1].frame, 13);
}

TEST_F(LogTest, TextIsKeptLetterForLetter) {
  ud::log("Initialization Complete ");  // trailing space matters
  ud::log("");
  const auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "Initialization Complete ");
  EXPECT_EQ(got[1].text, "");
}

TEST_F(LogTest, RemovedSinkGetsNothingMoreAndOthersKeepGoing) {
  std::vector<std::string> second;
  const ud::LogSinkId other =
      ud::addLogSink([&second](const ud::LogLine& line) { second.push_back(line.text); });
  ud::log("a");
  ud::removeLogSink(other);
  ud::log("b");
  ud::removeLogSink(other);  // removing twice is harmless
  ud::removeLogSink(9999);   // so is an id never handed out

  EXPECT_EQ(second, std::vector<std::string>{"a"});
  // The fixture's own sink got both lines, so removing the other one did not disturb it.
  EXPECT_EQ(lines().size(), 2u);
}

// Lines of different threads may mix in any way, but within one thread the numbers must come
// without gaps, repeats or swaps.
TEST_F(LogTest, EachThreadKeepsItsOwnOrder) {
  constexpr int kThreads = 6;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) ud::log(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();

  // next[t] is the number expected from thread t. A line "3:41" is right only if next[3] is 41,
  // which then becomes 42.
  std::vector<int> next(kThreads, 0);
  const auto got = lines();
  ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kLines));
  for (const auto& line : got) {
    const auto colon = line.text.find(':');
    const int t = std::stoi(line.text.substr(0, colon));
    const int i = std::stoi(line.text.substr(colon + 1));
    ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
    ++next[t];
  }
}

// Both times are derived from the frame, for example 120 with 2.0 and 4.0, so a stamp mixed from
// two publishes breaks one of the equations. Lines logged before the first publish carry the zeros
// of SetUp, which fit as well.
TEST_F(LogTest, StampsAreNeverTornWhileTheClockMoves) {
  // The frame loop publishes (f, f / 60, 2f / 60); a line must never mix two publishes.
  std::atomic<bool> stop{false};
  std::thread publisher([&stop] {
    for (std::int64_t f = 1; !stop.load(); ++f)
      ud::publishLogClock(f, static_cast<double>(f) / 60.0, 2.0 * static_cast<double>(f) / 60.0);
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([] {
      for (int i = 0; i < 300; ++i) ud::log("tick");
    });
  for (auto& w : writers) w.join();
  // Stopped only after the writers are done, so the clock keeps moving under every write. The join
  // must follow before stop goes out of scope, as the publisher reads it.
  stop = true;
  publisher.join();

  std::int64_t lastFrame = 0;
  for (const auto& line : lines()) {
    EXPECT_DOUBLE_EQ(line.gameTime, static_cast<double>(line.frame) / 60.0);
    EXPECT_DOUBLE_EQ(line.realTime, 2.0 * static_cast<double>(line.frame) / 60.0);
    // Equal frames are fine, since many lines can fall between two publishes. A smaller one would
    // mean that a line was stamped before another but delivered after it.
    EXPECT_GE(line.frame, lastFrame) << "stamps go backwards in delivery order";
    lastFrame = line.frame;
  }
}

TEST_F(LogTest, SinkThatLogsIsRefusedInsteadOfDeadlocking) {
  const ud::LogSinkId chatty = ud::addLogSink([](const ud::LogLine& line) {
    // Reacting to "outer" alone keeps the sink from calling itself without end if "inner" were
    // delivered after all.
    if (line.text == "outer") {
      ud::log("inner");
      EXPECT_EQ(ud::addLogSink([](const ud::LogLine&) {}), ud::kNoLogSink);
    }
  });
  ud::log("outer");
  ud::removeLogSink(chatty);
  const auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "outer");
}

// The thrower is registered before the sink under test, so its exception comes up while that one
// is still waiting for the line.
TEST_F(LogTest, ThrowingSinkDoesNotStarveLaterSinks) {
  const ud::LogSinkId thrower =
      ud::addLogSink([](const ud::LogLine&) { throw std::runtime_error("broken sink"); });
  std::vector<std::string> after;
  const ud::LogSinkId later =
      ud::addLogSink([&after](const ud::LogLine& line) { after.push_back(line.text); });
  ud::log("x");
  ud::removeLogSink(thrower);
  ud::removeLogSink(later);
  EXPECT_EQ(after, std::vector<std::string>{"x"});
}

// Info lines carry no label and errors get "error: ". The two times are left out, and a negative
// frame is printed as it is.
TEST(LogFormat, PlainOneLineForm) {
  struct Case {
    ud::LogLine line;
    const char* want;
  };
  const Case cases[] = {
      {{ud::LogLevel::Info, "Level Complete", 12, 0.2, 0.2}, "[frame 12] Level Complete"},
      {{ud::LogLevel::Error, "no scene", 0, 0, 0}, "[frame 0] error: no scene"},
      {{ud::LogLevel::Info, "", -1, 0, 0}, "[frame -1] "},
  };
  for (const auto& c : cases) EXPECT_EQ(ud::formatLogLine(c.line), c.want);
}

// The process id keeps test runs that go on at the same time from sharing a file.
std::string tempPath(const char* name) {
  return ::testing::TempDir() + name + std::to_string(::getpid());
}

TEST_F(LogTest, FileSinkAppendsOwnerOnlyFile) {
  const std::string path = tempPath("updraft_log_test_");
  // The sink appends, so a file left by an aborted run would add its lines to the result.
  std::remove(path.c_str());
  ud::publishLogClock(3, 0.05, 0.05);
  const ud::LogSinkId file = ud::addFileSink(path);
  ASSERT_NE(file, ud::kNoLogSink);
  ud::log("first");
  ud::logError("second");
  ud::removeLogSink(file);
  ud::log("not in the file");

  // A second sink on the same file appends after the first run's lines.
  const ud::LogSinkId again = ud::addFileSink(path);
  ASSERT_NE(again, ud::kNoLogSink);
  ud::log("third");
  ud::removeLogSink(again);

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::ifstream in(path);
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"[frame 3] first", "[frame 3] error: second",
                                           "[frame 3] third"}));
  std::remove(path.c_str());
}

// The refusal is reported through the log itself, so the fixture's sink receives it as an error
// line naming the path.
TEST_F(LogTest, FileSinkThatCannotOpenSaysWhichFile) {
  const std::string path = "/nonexistent-dir-for-updraft/updraft.log";
  EXPECT_EQ(ud::addFileSink(path), ud::kNoLogSink);
  const auto got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].level, ud::LogLevel::Error);
  EXPECT_NE(got[0].text.find(path), std::string::npos) << got[0].text;
}

}  // namespace
