// The driver's ads and analytics settings: the command line, the script
// commands, and a headless run's "ad" records (with the request's extras)
// from the ad manager of the test scene.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/driver/Driver.h"
#include "platform/log/Log.h"

namespace ud {
namespace {

int cli(std::vector<std::string> args, std::string& err) {
  std::vector<const char*> argv{"updraft"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, errs;
  const int code = driverMain(static_cast<int>(argv.size()), argv.data(), {}, out, errs);
  // Log echo is left off whatever the run did with it, so it can't carry over into the next test.
  setLogEcho(false);
  err = errs.str();
  return code;
}

// A value may follow as its own argument or after an equals sign, and a bad one is quoted back in
// either form. The last case ends right after --ads, so there is nothing to take as its value.
TEST(AdsDriver, TheCommandLineTakesOnlyTheKnownSettings) {
  std::string err;
  EXPECT_EQ(cli({"--headless", "--ads", "sometimes"}, err), kExitUsage);
  EXPECT_NE(err.find("--ads wants fill, nofill, slow or flaky, not 'sometimes'"), std::string::npos)
      << err;
  EXPECT_EQ(cli({"--headless", "--analytics=maybe"}, err), kExitUsage);
  EXPECT_NE(err.find("--analytics wants ok or missing, not 'maybe'"), std::string::npos) << err;
  EXPECT_EQ(cli({"--headless", "--ads"}, err), kExitUsage);
  EXPECT_NE(err.find("--ads needs a value"), std::string::npos) << err;
}

TEST(AdsDriver, HelpNamesTheSettingsAndCommands) {
  const std::string help = helpText();
  for (const char* part : {"--ads MODE", "--analytics S", "ads MODE", "adviewer CHOICE", "watch",
                           "nofill", "analytics.jsonl"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

// The scripts cover an unknown mode, an unknown choice, a missing word and a word too many. Each
// is one line long, hence "script:1:" in the error, and each gets a new Driver.
TEST(AdsDriver, BadScriptCommandsStopTheRunBeforeItsFirstFrame) {
  DriverOptions o;
  o.scene = "AdDemo";
  for (const char* script : {"ads sometimes\n", "adviewer skip\n", "ads\n", "ads fill now\n"}) {
    Driver d(o);
    EXPECT_EQ(d.run(script), kExitUsage) << script;
    EXPECT_NE(d.error().find("script:1:"), std::string::npos) << d.error();
  }
}

TEST(AdsDriver, ARunTracesEveryAdWithItsExtras) {
  DriverOptions o;
  o.scene = "AdDemo";
  o.keepRecords = true;
  o.ads = "nofill";
  Driver d(o);
  // The order matters. GDPR is set before the first wait because even the earliest load must carry
  // npa. The first wait runs under nofill, and only then does "ads fill" let units load. The
  // viewer's choice is made before the click, so the rewarded ad is closed early and no reward
  // line may appear.
  ASSERT_EQ(d.run("set GDPR 1\n"
                  "wait 1\n"
                  "ads fill\n"
                  "wait 2\n"
                  "expect log \"Not A single Banner Ad Loaded Yet!\"\n"
                  "adviewer close\n"
                  "click Canvas/btnShowRewardedVideo\n"
                  "wait 1\n"
                  "expect no log \"Rewarded Complete.\"\n"),
            kExitOk)
      << d.error();
  int loads = 0, failed = 0, closedEarly = 0;
  for (const nlohmann::json& r : d.records()) {
    if (r.value("kind", "") != "ad") continue;
    const std::string what = r.value("what", "");
    if (what == "load") {
      ++loads;
      EXPECT_EQ(r["extras"], (nlohmann::json{{"npa", "1"}})) << r.dump();
    }
    failed += what == "failed";
    // A record with no "watched" field reads as true, so only an explicit false counts as an early
    // close.
    closedEarly += what == "closed" && r.value("watched", true) == false;
  }
  EXPECT_EQ(failed, 6);  // the banner, medium and interstitial units, under nofill
  EXPECT_GE(loads, 10);  // and the rewarded ones, under fill
  EXPECT_EQ(closedEarly, 1);
}

}  // namespace
}  // namespace ud
