// The loading panel: message, dot cycle, wait, and what happens at its end.
#include "ui/SplashLoading.h"

#include "../missions/ComponentTestUtil.h"
#include "platform/widgets/Text.h"

namespace comptest {
namespace {

// Builds a hidden loading panel with its texts and checks what happens from the moment it is shown
// to the end of its wait. Showing the panel with setActive(true) is the trigger, so a test sets
// the fields first and reads the time right afterwards. The dot cycle, the ad calls and the final
// hide or scene load then play out over the frames. Panels meant to watch the dots get a long
// loadingTime so that the wait doesn't end the cycle.
class SplashLoadingTest : public ComponentTest {
 protected:
  // A hidden panel with a message text and `dots` dot texts, all children.
  SplashLoading& panel(int dots, float loadingTime = 3.0f, float dotDisplayTime = 0.5f) {
    // The root begins hidden because the component does its work on being shown, and the test
    // decides when that is.
    ud::GameObject& root = hiddenObject("Loading");
    SplashLoading& p = root.addComponent<SplashLoading>();
    p.loadingTime = loadingTime;
    p.dotDisplayTime = dotDisplayTime;
    p.loadingText = "Loading";
    p.txtLoading = &object("Message", &root).addComponent<ud::Text>();
    for (int i = 0; i < dots; ++i) {
      ud::Text& dot = object("Dot" + std::to_string(i), &root).addComponent<ud::Text>();
      dot.text = ".";
      p.loadingDots.push_back(&dot);
    }
    return p;
  }
  // Gives the indices of the active dots in list order, so a result of {0} means the first dot and
  // no other.
  static std::vector<int> shownDots(const SplashLoading& p) {
    std::vector<int> shown;
    for (std::size_t i = 0; i < p.loadingDots.size(); ++i)
      if (p.loadingDots[i]->gameObject().activeSelf()) shown.push_back(static_cast<int>(i));
    return shown;
  }
};

TEST_F(SplashLoadingTest, ShowingSetsTheMessageAndTheFirstDotAtOnce) {
  SplashLoading& p = panel(3);
  // All dots are switched on beforehand, so showing the panel has to turn off every one but the
  // first. No frame runs before the checks.
  for (auto& dot : p.loadingDots) dot->gameObject().setActive(true);
  p.gameObject().setActive(true);
  EXPECT_EQ(p.txtLoading->text, "Loading");
  EXPECT_EQ(shownDots(p), std::vector<int>({0}));
}

TEST_F(SplashLoadingTest, ExactlyOneDotIsVisibleAtATimeInArrayOrder) {
  SplashLoading& p = panel(3, 100.0f, 0.5f);
  p.gameObject().setActive(true);
  double start = now();
  std::vector<int> order;
  std::vector<double> changes;
  // Dot 0 is up from the start, so the first change recorded is the one to dot 1.
  int last = 0;
  // With half a second per dot, changes fall at 0.5, 1.0 and so on up to 3.0. Stopping at 3.2
  // catches six of them, two full rounds, and stays clear of the seventh at 3.5.
  while (now() < start + 3.2) {
    frame();
    std::vector<int> shown = shownDots(p);
    ASSERT_EQ(shown.size(), 1u) << "at " << now() - start;
    if (shown[0] != last) {
      order.push_back(shown[0]);
      changes.push_back(now() - start);
      last = shown[0];
    }
  }
  EXPECT_EQ(order, std::vector<int>({1, 2, 0, 1, 2, 0}));
  // Each change is measured from the start and not from the one before, so a small delay added at
  // every step would build up and fail.
  for (std::size_t i = 0; i < changes.size(); ++i)
    EXPECT_NEAR(changes[i], 0.5 * static_cast<double>(i + 1), 1e-6) << "change " << i;
}

TEST_F(SplashLoadingTest, ASingleDotStaysVisibleTheWholeTime) {
  SplashLoading& p = panel(1, 100.0f, 0.25f);
  p.gameObject().setActive(true);
  // The frames span several dot periods. A cycle that hid the old dot and showed the next a frame
  // later would leave a gap here.
  for (int i = 0; i < 120; ++i) {
    frame();
    ASSERT_TRUE(p.loadingDots[0]->gameObject().activeSelf()) << "frame " << i;
  }
  EXPECT_EQ(errorText(), "");
}

TEST_F(SplashLoadingTest, AnEmptyDotListRunsNoCycleAndStillWaits) {
  // Without dots there is nothing to cycle through, but the one-second wait must still end by
  // hiding the panel.
  SplashLoading& p = panel(0, 1.0f);
  p.gameObject().setActive(true);
  runUntil(now() + 1.0);
  EXPECT_FALSE(p.gameObject().activeSelf());
  EXPECT_EQ(errorText(), "");
}

TEST_F(SplashLoadingTest, WithoutLoadNextSceneItHidesAfterItsWaitAndStartsOverWhenShownAgain) {
  SplashLoading& p = panel(3, 2.0f, 0.5f);
  p.gameObject().setActive(true);
  double shown = now();
  runUntil(shown + 2.0 - kFrame);
  EXPECT_TRUE(p.gameObject().activeSelf());
  frame();
  EXPECT_FALSE(p.gameObject().activeSelf());
  // The dot cycle is over: nothing changes while the panel is hidden.
  std::vector<int> dotsAtHide = shownDots(p);
  frames(90);
  EXPECT_EQ(shownDots(p), dotsAtHide);

  p.gameObject().setActive(true);
  // The second showing begins at dot 0 again, wherever the first cycle stopped, and must last its
  // own full two seconds.
  EXPECT_EQ(shownDots(p), std::vector<int>({0}));
  shown = now();
  runUntil(shown + 2.0 - kFrame);
  EXPECT_TRUE(p.gameObject().activeSelf());
  EXPECT_EQ(shownDots(p).size(), 1u);
  frame();
  EXPECT_FALSE(p.gameObject().activeSelf());
  EXPECT_EQ(errorText(), "");
}

TEST_F(SplashLoadingTest, ShowingAPanelThatIsAlreadyVisibleStartsNothingNew) {
  SplashLoading& p = panel(2, 2.0f);
  p.showMediumBannerWhileLoading = true;
  p.gameObject().setActive(true);
  double shown = now();
  runUntil(shown + 1.0);
  p.gameObject().setActive(true);
  // The banner line is written on showing, so a count of 1 proves that the second setActive(true)
  // started nothing.
  EXPECT_EQ(logCount("Not A single Medium Banner Ad Loaded Yet!"), 1);
  // The time still counts from the first showing. A wait restarted at one second would keep the
  // panel up until three.
  runUntil(shown + 2.0);
  EXPECT_FALSE(p.gameObject().activeSelf());  // the first wait only
}

TEST_F(SplashLoadingTest, AdCallsFollowTheirFlags) {
  SplashLoading& p = panel(2, 2.0f);
  p.showSmartBannerWhileLoading = true;
  p.showInterstitial = true;
  p.showInterstitialAfter = 1.0f;
  p.gameObject().setActive(true);
  // The banner call comes at the moment of showing, while the interstitial waits for its own delay
  // of one second, well inside the two-second wait.
  EXPECT_EQ(logCount("Not A single Banner Ad Loaded Yet!"), 1);
  EXPECT_FALSE(logged("Not A single Medium Banner Ad Loaded Yet!"));
  double shown = now();
  runUntil(shown + 1.0 - kFrame);
  EXPECT_FALSE(logged("Not A single Interstitial Ad Loaded Yet!"));
  frame();
  EXPECT_EQ(logCount("Not A single Interstitial Ad Loaded Yet!"), 1);
}

TEST_F(SplashLoadingTest, TheSceneIsReadAtTheEndOfTheWaitAndTheMessageWhenShown) {
  recordLoads();
  SplashLoading& p = panel(2, 1.0f);
  p.loadNextScene = true;
  p.sceneToLoad = "MainMenu";
  p.gameObject().setActive(true);
  // Both fields change after the showing. The message keeps its old text because it was copied
  // then, while the scene name is read at the end, so "GamePlay" is loaded.
  p.loadingText = "changed";
  p.sceneToLoad = "GamePlay";
  runUntil(now() + 1.0 - kFrame);
  EXPECT_TRUE(loads.empty());
  frame();
  EXPECT_EQ(loads, std::vector<std::string>({"GamePlay"}));
  EXPECT_EQ(p.txtLoading->text, "Loading");
  EXPECT_TRUE(p.gameObject().activeSelf());  // it stays up: the load is the engine's
}

}  // namespace
}  // namespace comptest
