// The simulated analytics SDK: a back end that behaves like the real one.
//
// - The dependency check completes on a worker thread of its own, with the
//   status it was set up with (Available, or a failure such as
//   UnavailableMissing for `--analytics missing`).
// - Collection is on from the start, as with the real SDK, and can be
//   switched from any thread.
// - Each event logged while collection is on appends one JSON line
//   {"t":seconds,"name":...} to analytics.jsonl in the data directory (made
//   0600 on the first event) and goes to the trace as {"kind":"event",...}.
//   The file, the counts and the trace are safe from any thread.
//
// Trace: "event" records as above, and {"kind":"analytics","what":
// "dependencies","status":...} and {"kind":"analytics","what":"collection",
// "on":...}. They go to the trace sink when one is set (called from any
// thread, under this back end's lock: it must be thread-safe and must not
// call back); otherwise to the running engine's trace, from the main thread
// only (records made on other threads then go nowhere).
//
// Destroy it (or stop() it) before the engine and the store go: a check in
// flight completes first, and its handler may use both.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/analytics/Analytics.h"

namespace ud {

class Workers;

// `--analytics` settings: "ok" (Available), "missing" (UnavailableMissing), or
// any status name ("UnavailableDisabled", ...). nullopt for anything else.
std::optional<DependencyStatus> parseAnalyticsSetting(std::string_view text);
inline constexpr const char* kAnalyticsSettings = "ok or missing";

class SimulatedAnalytics : public AnalyticsBackend {
 public:
  struct Options {
    std::string dataDir;  // "" : no file (events are still traced and counted)
    DependencyStatus status = DependencyStatus::Available;
    bool collecting = true;
    std::function<void(const nlohmann::json&)> trace;
    // The "t" of each line; default: seconds since the Unix epoch.
    std::function<double()> clock;
  };

  SimulatedAnalytics();
  explicit SimulatedAnalytics(Options options);
  ~SimulatedAnalytics() override;
  SimulatedAnalytics(const SimulatedAnalytics&) = delete;
  SimulatedAnalytics& operator=(const SimulatedAnalytics&) = delete;

  void logEvent(std::string_view name) override;
  void setCollectionEnabled(bool on) override;
  // `done` runs on the worker thread, with the status set at that moment.
  void checkDependencies(std::function<void(Status)> done) override;

  void setDependencyStatus(DependencyStatus status) { status_ = status; }
  DependencyStatus dependencyStatus() const { return status_; }
  void setTrace(std::function<void(const nlohmann::json&)> sink);

  bool collecting() const { return collecting_; }
  std::size_t count(std::string_view name) const;
  std::size_t total() const;
  // dataDir/analytics.jsonl, or "" without a data directory.
  const std::string& eventsPath() const { return path_; }

  // Waits until the checks asked for so far have completed (tests).
  void waitIdle();
  // Completes the checks in flight; later checks never complete. Called by
  // the destructor too.
  void stop();

 private:
  void traceLocked(const nlohmann::json& record);
  void appendLocked(const std::string& line);

  Options options_;
  std::string path_;
  std::thread::id mainThread_;
  std::atomic<DependencyStatus> status_;
  std::atomic<bool> collecting_;

  mutable std::mutex mutex_;  // the file, the counts, the trace sink
  int fd_ = -1;
  bool fileFailed_ = false;
  std::size_t total_ = 0;
  std::map<std::string, std::size_t, std::less<>> counts_;

  std::mutex workersMutex_;  // the pointer only; never held while a check runs
  std::shared_ptr<Workers> workers_;
};

}  // namespace ud
