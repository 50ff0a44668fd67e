// The analytics SDK as the game sees it: a dependency check that completes
// asynchronously with a status, a collection switch, and named events
// without parameters.
//
// One back end is current for the whole process. The headless driver and the
// tests install a RecordingAnalytics, which sends every event to the engine
// trace; the simulated SDK (with its own dependency check) plugs in here too.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ud {

// How the dependency check ended. The names are what the game logs.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};

// "Available", "UnavailableMissing", ...
const char* dependencyStatusName(DependencyStatus status);

class AnalyticsBackend {
 public:
  using Status = DependencyStatus;
  virtual ~AnalyticsBackend() = default;

  // Reports one event by name; never fails toward the caller.
  virtual void logEvent(std::string_view name) = 0;
  // Switches data collection on or off; events logged while it is off are dropped.
  virtual void setCollectionEnabled(bool on) = 0;
  // Checks (and fixes) the SDK's dependencies; `done` runs once with the
  // result, on whichever thread the back end completes on (a worker thread
  // for a real SDK). It touches nothing of the engine but the store, the log
  // and the main-thread queue.
  virtual void checkDependencies(std::function<void(Status)> done) = 0;
};

// The process-wide back end (not owned; nullptr clears it). With none set,
// analyticsBackend() returns a back end that drops everything and whose
// check completes at once with UnavailableOther.
void setAnalyticsBackend(AnalyticsBackend* backend);
AnalyticsBackend& analyticsBackend();

// Records every event: each one goes to the running engine's trace as
// {"kind":"event","name":...} and is counted. Its dependency check completes
// at once, on the caller's thread, with Available. Main thread only.
class RecordingAnalytics : public AnalyticsBackend {
 public:
  void logEvent(std::string_view name) override;
  void setCollectionEnabled(bool on) override { collecting_ = on; }
  void checkDependencies(std::function<void(Status)> done) override;

  bool collecting() const { return collecting_; }
  std::size_t count(std::string_view name) const;
  std::size_t total() const { return total_; }

 private:
  bool collecting_ = true;
  std::size_t total_ = 0;
  std::map<std::string, std::size_t, std::less<>> counts_;
};

// Installs a back end for the lifetime of this object and puts back the one
// that was current before.
class ScopedAnalyticsBackend {
 public:
  explicit ScopedAnalyticsBackend(AnalyticsBackend& backend);
  ~ScopedAnalyticsBackend();
  ScopedAnalyticsBackend(const ScopedAnalyticsBackend&) = delete;
  ScopedAnalyticsBackend& operator=(const ScopedAnalyticsBackend&) = delete;

 private:
  AnalyticsBackend* previous_;
};

}  // namespace ud
