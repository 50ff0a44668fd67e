/*
 * Exercises the analytics backend that answers dependency checks on a worker thread and appends
 * accepted events as JSON lines to analytics.jsonl in its data directory. Trace records go to the
 * sink given in the options or, without one, to the running engine's trace. Tests that ask for a
 * check call waitIdle() or stop() before they read what the callback wrote. Tests of the file each
 * work in their own temporary directory and parse the file back.
 */
#include "platform/analytics/SimulatedAnalytics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

namespace ud {
namespace {

namespace fs = std::filesystem;

// A fresh, empty directory, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's in the buffer it is given, so the pattern has to
    // be a writable string.
    std::string pattern = (fs::temp_directory_path() / "ud-analytics-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error_code, remove_all reports filesystem errors through it instead of throwing, and
    // an exception leaving a destructor would end the process.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Keeps each trace record with the thread that delivered it. Both vectors grow under one lock, so
// records[i] and threads[i] belong together.
struct Sink {
  std::mutex mutex;
  std::vector<Json> records;
  std::vector<std::thread::id> threads;
  // The returned function holds this, so the Sink has to outlive the backend that calls it. The
  // tests get that by declaring the Sink first.
  std::function<void(const Json&)> fn() {
    return [this](const Json& r) {
      std::lock_guard lock(mutex);
      records.push_back(r);
      threads.push_back(std::this_thread::get_id());
    };
  }
};

// Json::parse throws on a torn or blank line, which fails the calling test. A file that cannot be
// opened gives an empty vector.
std::vector<Json> readLines(const fs::path& file) {
  std::vector<Json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

TEST(SimulatedAnalytics, DependencyCheckCompletesOnAWorkerWithTheChosenStatus) {
  struct Case {
    const char* setting;
    DependencyStatus status;
  };
  for (const Case& c : {Case{"ok", DependencyStatus::Available},
                        Case{"missing", DependencyStatus::UnavailableMissing}}) {
    SCOPED_TRACE(c.setting);
    Sink sink;
    SimulatedAnalytics::Options o;
    // The parser returns an optional. Dereferencing it without a check relies on both settings in
    // the table being ones it accepts.
    o.status = *parseAnalyticsSetting(c.setting);
    o.trace = sink.fn();
    SimulatedAnalytics analytics(o);
    std::atomic<bool> done{false};
    std::thread::id thread;
    DependencyStatus got = DependencyStatus::UnavailableOther;
    analytics.checkDependencies([&](DependencyStatus s) {
      thread = std::this_thread::get_id();
      got = s;
      // As the game's handler does: collection goes on from the worker.
      analytics.setCollectionEnabled(true);
      // Set last, so whoever sees done as true also sees the finished writes to thread and got,
      // which are plain variables.
      done = true;
    });
    // The callback writes to locals of this loop pass, so it must have finished before they are
    // read or go out of scope.
    analytics.waitIdle();
    ASSERT_TRUE(done);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(got, c.status);
    std::lock_guard lock(sink.mutex);
    ASSERT_EQ(sink.records.size(), 2u);
    // The status is traced before the callback runs, so the collection record made inside the
    // callback comes second.
    EXPECT_EQ(sink.records[0], (Json{{"kind", "analytics"},
                                     {"what", "dependencies"},
                                     {"status", dependencyStatusName(c.status)}}));
    EXPECT_EQ(sink.records[1], (Json{{"kind", "analytics"}, {"what", "collection"}, {"on", true}}));
  }
}

TEST(SimulatedAnalytics, StatusSetLaterAppliesToLaterChecks) {
  SimulatedAnalytics analytics;
  analytics.setDependencyStatus(DependencyStatus::UnavailableMissing);
  std::atomic<int> got{-1};
  analytics.checkDependencies([&](DependencyStatus s) { got = static_cast<int>(s); });
  analytics.waitIdle();
  EXPECT_EQ(got, static_cast<int>(DependencyStatus::UnavailableMissing));
}

TEST(SimulatedAnalytics, EventsAppendJsonLinesToAnOwnerOnlyFile) {
  TempDir dir;
  Sink sink;
  SimulatedAnalytics::Options o;
  o.dataDir = dir.path.string();
  o.trace = sink.fn();
  double now = 12.5;
  // The clock is read for each event: moving now from 12.5 to 13.0 between two calls shows up as
  // the t of their lines.
  o.clock = [&] { return now; };
  SimulatedAnalytics analytics(o);
  const fs::path file = dir.path / "analytics.jsonl";
  EXPECT_EQ(analytics.eventsPath(), file.string());
  EXPECT_FALSE(fs::exists(file)) << "made on the first event";

  analytics.logEvent("clicked_the_play_button");
  now = 13.0;
  analytics.logEvent("playing_level_1_of_mode_0");
  analytics.setCollectionEnabled(false);
  analytics.logEvent("dropped");
  analytics.setCollectionEnabled(true);
  analytics.logEvent("clicked_the_play_button");

  // Four events less the one logged while collection was off leave three lines. The backend is
  // still alive here, so a line has to be in the file by the time logEvent returns.
  auto lines = readLines(file);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (Json{{"t", 12.5}, {"name", "clicked_the_play_button"}}));
  EXPECT_EQ(lines[1], (Json{{"t", 13.0}, {"name", "playing_level_1_of_mode_0"}}));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(analytics.count("clicked_the_play_button"), 2u);
  EXPECT_EQ(analytics.count("dropped"), 0u);
  EXPECT_EQ(analytics.total(), 3u);
  std::vector<std::string> names;
  // The sink also gets records of collection being switched, so the events are picked out by kind.
  for (const Json& r : sink.records)
    if (r["kind"] == "event") names.push_back(r["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"clicked_the_play_button", "playing_level_1_of_mode_0",
                                             "clicked_the_play_button"}));
}

TEST(SimulatedAnalytics, AppendsToTheFileOfAnEarlierRun) {
  TempDir dir;
  SimulatedAnalytics::Options o;
  o.dataDir = dir.path.string();
  { SimulatedAnalytics(o).logEvent("first"); }
  { SimulatedAnalytics(o).logEvent("second"); }
  // Each backend above was a temporary that died at the end of its statement, so the second one
  // met an existing file and had to add to it, not truncate it.
  auto lines = readLines(dir.path / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["name"], "second");
  // 1.0e9 seconds after the epoch falls in 2001, so a clock counting from boot or program start
  // would fail here.
  EXPECT_GT(lines[1]["t"].get<double>(), 1.0e9) << "seconds since the Unix epoch by default";
}

TEST(SimulatedAnalytics, EventsFromManyThreadsEachGetOneWholeLine) {
  TempDir dir;
  SimulatedAnalytics::Options o;
  o.dataDir = dir.path.string();
  o.trace = [](const Json&) {};
  SimulatedAnalytics analytics(o);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&analytics, t] {
      // Threads 0 and 2 log "even", 1 and 3 log "odd": 2 x 100 = 200 of each and 400 lines in all.
      // Writes mixed within a line would make readLines throw or change the count.
      for (int i = 0; i < 100; ++i) analytics.logEvent(t % 2 ? "odd" : "even");
    });
  for (auto& t : threads) t.join();
  auto lines = readLines(dir.path / "analytics.jsonl");
  EXPECT_EQ(lines.size(), 400u);
  EXPECT_EQ(analytics.count("odd"), 200u);
  EXPECT_EQ(analytics.total(), 400u);
}

TEST(SimulatedAnalytics, UnwritableFileSaysSoOnceAndEventsStillCount) {
  TempDir dir;
  fs::create_directory(dir.path / "analytics.jsonl");  // a directory where the file goes
  std::vector<std::string> errors;
  LogSinkId id = addLogSink([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  SimulatedAnalytics::Options o;
  o.dataDir = dir.path.string();
  o.trace = [](const Json&) {};
  {
    // The inner scope destroys the backend while the log sink is still registered, so an error
    // logged during its destruction would be counted too.
    SimulatedAnalytics analytics(o);
    analytics.logEvent("a");
    analytics.logEvent("b");
    EXPECT_EQ(analytics.total(), 2u);
  }
  // The log sink refers to the local errors vector, so it has to be removed before that vector
  // goes.
  removeLogSink(id);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("analytics.jsonl"), std::string::npos);
}

// A link where the events file goes is refused (the linked file keeps its
// text and mode); an existing file is brought to owner-only.
TEST(SimulatedAnalytics, EventsFileIsNeverALinkAndAlwaysOwnerOnly) {
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "loose file");
    TempDir dir;
    const fs::path file = dir.path / "analytics.jsonl", other = dir.path / "elsewhere";
    std::ofstream(link ? other : file) << "";
    // Sets the mode outright, so the starting point of 0644 does not depend on the umask.
    fs::permissions(link ? other : file, fs::perms(0644));
    if (link) fs::create_symlink(other, file);
    SimulatedAnalytics::Options o;
    o.dataDir = dir.path.string();
    o.trace = [](const Json&) {};
    { SimulatedAnalytics(o).logEvent("a"); }
    // With a link, its target is inspected: still no lines and still 0644. Without one, the file
    // itself has gained one line and gone from 0644 to 0600.
    const fs::path written = link ? other : file;
    EXPECT_EQ(readLines(written).size(), link ? 0u : 1u);
    struct stat st {};
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, link ? 0644u : 0600u);
  }
}

TEST(SimulatedAnalytics, WithoutASinkEventsGoToTheEngineTrace) {
  Engine engine(Engine::Options{});
  std::vector<Json> records;
  engine.setTrace([&](const Json& r) { records.push_back(r); });
  SimulatedAnalytics analytics;  // no data directory: no file
  ScopedAnalyticsBackend scope(analytics);
  analyticsBackend().logEvent("shop");
  ASSERT_EQ(records.size(), 1u);
  // The same record RecordingAnalytics puts in the engine trace, so a reader of the trace need not
  // know which backend is installed.
  EXPECT_EQ(records[0], (Json{{"kind", "event"}, {"name", "shop"}}));
  EXPECT_EQ(analytics.eventsPath(), "");
}

TEST(SimulatedAnalytics, ChecksAskedForAfterStopNeverComplete) {
  SimulatedAnalytics analytics;
  std::atomic<int> done{0};
  analytics.checkDependencies([&](DependencyStatus) { ++done; });
  // stop() lets the check already asked for finish, so done is 1 as soon as it returns, with no
  // waitIdle() in between.
  analytics.stop();
  EXPECT_EQ(done, 1) << "the check in flight completed";
  analytics.checkDependencies([&](DependencyStatus) { ++done; });
  // Must return even after stop(), or the test would hang. The count staying at 1 shows the late
  // callback was dropped, not run on the calling thread.
  analytics.waitIdle();
  EXPECT_EQ(done, 1);
}

TEST(SimulatedAnalytics, Settings) {
  EXPECT_EQ(parseAnalyticsSetting("ok"), DependencyStatus::Available);
  EXPECT_EQ(parseAnalyticsSetting("missing"), DependencyStatus::UnavailableMissing);
  EXPECT_EQ(parseAnalyticsSetting("UnavailableDisabled"), DependencyStatus::UnavailableDisabled);
  // Matching is exact, case included: "ok" passes but "OK" does not, and a full status name such
  // as "UnavailableDisabled" has to be spelled as it is, so "available" is refused.
  for (const char* bad : {"", "OK", "yes", "Missing", "available"})
    EXPECT_FALSE(parseAnalyticsSetting(bad)) << bad;
}

}  // namespace
}  // namespace ud
