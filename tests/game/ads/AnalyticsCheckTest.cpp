// The analytics dependency check the ad manager starts: its completion runs
// on the simulated SDK's worker thread, writes "FireBaseDB" and the log, and
// so decides whether the analytics gate sends events.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ads/CustomAnalytics.h"
#include "platform/analytics/SimulatedAnalytics.h"

#include "AdsFixture.h"

namespace adstest {
namespace {

class AnalyticsCheckTest : public AdsTest {
 protected:
  // Starts a manager with the check on, and waits for the worker's answer.
  void startWith(ud::DependencyStatus status, bool useFirebase = true,
                 const std::string& dataDir = "") {
    ud::SimulatedAnalytics::Options o;
    o.dataDir = dataDir;
    o.status = status;
    o.collecting = false;  // switched on by the manager when the check succeeds
    sim = std::make_unique<ud::SimulatedAnalytics>(o);
    scope = std::make_unique<ud::ScopedAnalyticsBackend>(*sim);
    manager([useFirebase](AdManager& m) { m.useFirebase = useFirebase; });
    frames(1);  // the start step asks
    sim->waitIdle();
  }
  ~AnalyticsCheckTest() override {
    scope.reset();
    sim.reset();  // completes any check still in flight, before the engine goes
  }

  std::unique_ptr<ud::SimulatedAnalytics> sim;
  std::unique_ptr<ud::ScopedAnalyticsBackend> scope;
};

TEST_F(AnalyticsCheckTest, AvailableClearsTheFlagAndSwitchesCollectionOn) {
  store().setInt("FireBaseDB", 1);  // an earlier run's failure
  startWith(ud::DependencyStatus::Available);
  EXPECT_EQ(store().getInt("FireBaseDB", -1), 0);
  EXPECT_TRUE(sim->collecting());
  EXPECT_EQ(linesAmong({"Firebase is all set to use", "Firebase Status == 0"}),
            std::vector<std::string>({"Firebase is all set to use", "Firebase Status == 0"}));
  CustomAnalytics::EventMessage("clicked_the_play_button");
  EXPECT_EQ(sim->count("clicked_the_play_button"), 1u);
}

TEST_F(AnalyticsCheckTest, AMissingBackEndSetsTheFlagAndTheGateDropsEvents) {
  expectErrors = true;
  startWith(ud::DependencyStatus::UnavailableMissing);
  EXPECT_EQ(store().getInt("FireBaseDB", -1), 1);
  EXPECT_FALSE(sim->collecting());
  EXPECT_EQ(errors, std::vector<std::string>(
                        {"FirebaseApp is Not Ready to use",
                         "Could not resolve all Firebase dependencies: UnavailableMissing"}));
  EXPECT_FALSE(logged("Firebase is all set to use"));
  CustomAnalytics::EventMessage("clicked_the_play_button");
  EXPECT_EQ(sim->total(), 0u);
  EXPECT_FALSE(logged("Analytics: clicked_the_play_button"));
}

TEST_F(AnalyticsCheckTest, WithoutTheCheckTheFlagKeepsItsStoredValue) {
  store().setInt("FireBaseDB", 1);
  startWith(ud::DependencyStatus::Available, /*useFirebase=*/false);
  EXPECT_EQ(store().getInt("FireBaseDB", -1), 1);
  EXPECT_FALSE(sim->collecting());
  EXPECT_FALSE(logged("Firebase is all set to use"));
}

// The lines of analytics.jsonl in `dir` (none when there is no file).
std::vector<std::string> eventLines(const std::string& dir) {
  std::vector<std::string> out;
  std::ifstream in(dir + "/analytics.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(AnalyticsCheckTest, EventsReachTheFileOnlyWhileTheFlagReadsZero) {
  char pattern[] = "/tmp/updraft-ads-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  startWith(ud::DependencyStatus::Available, true, dir);
  CustomAnalytics::EventMessage("clicked_the_play_button");
  store().setInt("FireBaseDB", 1);
  CustomAnalytics::EventMessage("clicked_on_exit_button");
  store().setInt("FireBaseDB", 0);
  CustomAnalytics::EventMessage("clicked_exit_no_button");
  const std::vector<std::string> lines = eventLines(dir);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"name\":\"clicked_the_play_button\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"name\":\"clicked_exit_no_button\""), std::string::npos) << lines[1];
  scope.reset();
  sim.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(AnalyticsCheckTest, TheCompletionRunsOnTheWorker) {
  std::thread::id storeWriter;
  store().setObserver([&](std::string_view key, std::optional<std::int32_t>) {
    if (key == "FireBaseDB") storeWriter = std::this_thread::get_id();
  });
  startWith(ud::DependencyStatus::Available);
  store().setObserver(nullptr);
  EXPECT_NE(storeWriter, std::thread::id());
  EXPECT_NE(storeWriter, std::this_thread::get_id());
}

}  // namespace
}  // namespace adstest
