// The analytics gate: name normalisation, the back-end flag, errors and the
// consent cache.
#include "ads/CustomAnalytics.h"

#include <stdexcept>

#include "../missions/ComponentTestUtil.h"

namespace comptest {
namespace {

class CustomAnalyticsTest : public ComponentTest {
 protected:
  ud::Store& store() { return engine().store(); }
};

// FireBaseDB has not been written here, and its absence must count as ready, just as a stored 0
// does.
TEST_F(CustomAnalyticsTest, AnEmptyStoreSendsAndLogs) {
  CustomAnalytics::EventMessage("clicked_the_play_button");
  EXPECT_EQ(analytics.count("clicked_the_play_button"), 1u);
  EXPECT_EQ(logCount("Analytics: clicked_the_play_button"), 1);
}

// Spaces are replaced one for one, with no trimming or merging: the two in the middle give two
// underscores and the one at the end gives a trailing one. The total of 1 shows that the raw name
// is not sent as well.
TEST_F(CustomAnalyticsTest, SpacesBecomeUnderscores) {
  CustomAnalytics::EventMessage("level one  done ");
  EXPECT_EQ(analytics.count("level_one__done_"), 1u);
  EXPECT_EQ(analytics.total(), 1u);
  EXPECT_TRUE(logged("Analytics: level_one__done_"));
}

// Any value but 0 closes the gate, negative ones included, and nothing is logged. The flag is read
// again on each event, so storing 0 reopens the gate at once.
TEST_F(CustomAnalyticsTest, ABackEndNotMarkedReadyDropsEverySilently) {
  for (int flag : {1, 2, -1}) {
    store().setInt("FireBaseDB", flag);
    CustomAnalytics::EventMessage("completed_level_1_of_mode_0");
    EXPECT_EQ(analytics.total(), 0u) << flag;
    EXPECT_TRUE(logs.empty()) << flag;
  }
  store().setInt("FireBaseDB", 0);
  CustomAnalytics::EventMessage("completed_level_1_of_mode_0");
  EXPECT_EQ(analytics.total(), 1u);
}

// The whole log is compared, so the usual line with the event's name must be missing and the
// exception's text must stand in its place.
TEST_F(CustomAnalyticsTest, ABackEndErrorIsLoggedAndTheCallerGoesOn) {
  struct Failing : ud::AnalyticsBackend {
    void logEvent(std::string_view) override { throw std::runtime_error("sdk down"); }
    void setCollectionEnabled(bool) override {}
    void checkDependencies(std::function<void(Status)> done) override { done(Status::Available); }
  } failing;
  // Takes over from the fixture's backend until the test ends. It is declared after failing, so it
  // is destroyed first and never refers to a dead backend.
  ud::ScopedAnalyticsBackend scope(failing);
  CustomAnalytics::EventMessage("heli_explode_at_2_of_mode_1");
  EXPECT_EQ(logs, std::vector<std::string>({"Analytics: Error in Analytics: sdk down"}));
}

// Values 0 and 1 are read from the store on each call; the first value above 1 is kept. So 7
// sticks although the store then says 3. The cache is a static member and outlives the engine's
// store.
TEST_F(CustomAnalyticsTest, ConsentIsCachedOnlyAboveOne) {
  EXPECT_EQ(CustomAnalytics::GetConsentValue(), 0);  // absent
  store().setInt("ConsentValue", 1);
  EXPECT_EQ(CustomAnalytics::GetConsentValue(), 1);
  store().setInt("ConsentValue", 0);
  EXPECT_EQ(CustomAnalytics::GetConsentValue(), 0);  // read again
  store().setInt("ConsentValue", 7);
  EXPECT_EQ(CustomAnalytics::GetConsentValue(), 7);
  store().setInt("ConsentValue", 3);
  EXPECT_EQ(CustomAnalytics::GetConsentValue(), 7);  // kept for the run
  EXPECT_EQ(CustomAnalytics::ConsentValue, 7);
}

}  // namespace
}  // namespace comptest
