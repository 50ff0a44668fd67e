/*
 * Holds the process-wide pointer to the current analytics back end and implements the one that
 * counts events in memory. Callers reach it through analyticsBackend(), which falls back to a
 * silent object when the pointer is null, so they need no null check. ScopedAnalyticsBackend swaps
 * the pointer and later restores the old one, so nested scopes have to end in reverse order of
 * creation.
 */
#include "platform/analytics/Analytics.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace ud {

namespace {

class SilentAnalytics : public AnalyticsBackend {
 public:
  void logEvent(std::string_view) override {}
  void setCollectionEnabled(bool) override {}
  void checkDependencies(std::function<void(Status)> done) override {
    if (done) done(Status::UnavailableOther);
  }
};

SilentAnalytics gSilent;
// Read from any thread (the dependency check may complete on a worker).
std::atomic<AnalyticsBackend*> gBackend{nullptr};

}  // namespace

const char* dependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "UnavailableOther";
}

void setAnalyticsBackend(AnalyticsBackend* backend) {
  gBackend.store(backend);
}

AnalyticsBackend& analyticsBackend() {
  AnalyticsBackend* b = gBackend.load();
  return b ? *b : gSilent;
}

void RecordingAnalytics::logEvent(std::string_view name) {
  if (!collecting_) return;
  ++total_;
  // The map's std::less<> compares the view with the keys directly, so a std::string is built only
  // when a name is first seen.
  auto it = counts_.find(name);
  if (it == counts_.end()) it = counts_.emplace(std::string(name), 0).first;
  ++it->second;
  if (Engine::exists()) Engine::current().trace({{"kind", "event"}, {"name", name}});
}

void RecordingAnalytics::checkDependencies(std::function<void(Status)> done) {
  if (done) done(Status::Available);
}

std::size_t RecordingAnalytics::count(std::string_view name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second;
}

// The exchange reads the old pointer and installs the new one in a single atomic step, so no other
// store can slip in between and be lost.
ScopedAnalyticsBackend::ScopedAnalyticsBackend(AnalyticsBackend& backend)
    : previous_(gBackend.exchange(&backend)) {}

ScopedAnalyticsBackend::~ScopedAnalyticsBackend() {
  gBackend.store(previous_);
}

}  // namespace ud
