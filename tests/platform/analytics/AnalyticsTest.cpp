/*
 * Checks the recording analytics backend, the scope that makes a backend the current one, and the
 * names of the dependency statuses. Calls go to a recorder directly or through analyticsBackend(),
 * which leads to that recorder for as long as a ScopedAnalyticsBackend on it lives. The results
 * are read back from the recorder's counts, from the engine's trace or from the callback's
 * arguments.
 */
#include "platform/analytics/Analytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "platform/core/Engine.h"

namespace ud {
namespace {

TEST(Analytics, RecordingBackendTracesAndCountsEvents) {
  Engine engine(Engine::Options{});
  std::vector<Json> records;
  engine.setTrace([&](const Json& r) { records.push_back(r); });
  RecordingAnalytics rec;
  // Declared after rec, so it is destroyed first and the recorder outlives its time as the current
  // backend.
  ScopedAnalyticsBackend scope(rec);

  analyticsBackend().logEvent("level_start");
  analyticsBackend().logEvent("level_start");
  analyticsBackend().logEvent("shop");
  EXPECT_EQ(rec.count("level_start"), 2u);
  EXPECT_EQ(rec.count("shop"), 1u);
  EXPECT_EQ(rec.count("other"), 0u);
  EXPECT_EQ(rec.total(), 3u);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (Json{{"kind", "event"}, {"name", "level_start"}}));
}

TEST(Analytics, EventsWhileCollectionIsOffAreDropped) {
  RecordingAnalytics rec;
  rec.setCollectionEnabled(false);
  rec.logEvent("a");  // no engine running: still fine
  rec.setCollectionEnabled(true);
  rec.logEvent("a");
  EXPECT_EQ(rec.count("a"), 1u);
}

TEST(Analytics, DependencyCheckCompletes) {
  RecordingAnalytics rec;
  std::vector<DependencyStatus> got;
  {
    ScopedAnalyticsBackend scope(rec);
    analyticsBackend().checkDependencies([&](DependencyStatus s) { got.push_back(s); });
  }
  // Back to the silent default once the scope ends.
  analyticsBackend().checkDependencies([&](DependencyStatus s) { got.push_back(s); });
  // The scope has ended, so this goes to the default backend and rec stays at 0. The check rec
  // answered earlier does not count as an event.
  analyticsBackend().logEvent("ignored");
  EXPECT_EQ(got, (std::vector{DependencyStatus::Available, DependencyStatus::UnavailableOther}));
  EXPECT_EQ(rec.total(), 0u);
}

TEST(Analytics, StatusNames) {
  EXPECT_STREQ(dependencyStatusName(DependencyStatus::Available), "Available");
  EXPECT_STREQ(dependencyStatusName(DependencyStatus::UnavailableMissing), "UnavailableMissing");
  EXPECT_STREQ(dependencyStatusName(DependencyStatus::UnavailableUpdaterequired),
               "UnavailableUpdaterequired");
}

}  // namespace
}  // namespace ud
