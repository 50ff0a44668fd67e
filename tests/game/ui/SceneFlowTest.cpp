// The splash and loading scenes, the keep-across-scenes component and the
// timed removal of short-lived objects.
#include "missions/DestroyinSeconds.h"
#include "platform/widgets/Image.h"
#include "ui/DontDestroyOnLoad.h"
#include "ui/LoadingScene.h"
#include "ui/SplashScene.h"

#include "../missions/ComponentTestUtil.h"

namespace comptest {
namespace {

// Runs the splash, loading, keep-alive and timed-removal components against an engine whose scene
// loader only takes notes. Each load request is stored with its time and then refused, so a test
// can check which scene was asked for without any scene file. The timed tests run one frame to
// start the component, take the time, stop a frame short of the due moment, and then step over it.
class SceneFlowTest : public ComponentTest {
 protected:
  SceneFlowTest() {
    // Returning a failure after noting the request keeps the current scene in place, so the test's
    // own objects remain there to be checked.
    engine().setLoaders(
        [this](ud::Engine&,
               const std::string& name) -> ud::Result<std::unique_ptr<ud::Engine::ScenePlan>> {
          loads.push_back({name, now()});
          return ud::fail("test loader");
        },
        nullptr);
  }
  struct Load {
    std::string scene;
    double at;
  };
  std::vector<Load> loads;
};

TEST_F(SceneFlowTest, TheSplashOpensTheMainMenuAfterOneSecond) {
  add<SplashScene>("Splash");
  frame();  // its first frame: the wait begins
  double t0 = now();
  runUntil(t0 + 1.0 - kFrame);
  EXPECT_TRUE(loads.empty());
  frame();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].scene, "MainMenu");
}

TEST_F(SceneFlowTest, TheLoadingSceneFillsItsBarFromWhereItStandsThenLoadsGamePlay) {
  engine().setTimeScale(0.0);  // as a paused level leaves it
  ud::Image& bar = hiddenObject("Bar").addComponent<ud::Image>();
  // Starting at 0.4 shows that the fill continues from the bar's present value. A restart from
  // zero would fail the check after the next frame.
  bar.setFillAmount(0.4f);
  add<LoadingScene>("Loading").LoadingBar = &bar;
  frame();
  // The start must bring the time scale back to 1, since a paused level hands over 0.
  EXPECT_EQ(engine().time().scale, 1.0);
  double t0 = now();
  frame();
  EXPECT_GT(bar.fillAmount(), 0.4f);
  runUntil(t0 + 1.0 - kFrame);
  EXPECT_LT(bar.fillAmount(), 1.0f);
  EXPECT_TRUE(loads.empty());
  frame();
  EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].scene, "GamePlay");
}

TEST_F(SceneFlowTest, OnlyTheFirstKeptObjectSurvives) {
  ud::GameObject& first = object("Keeper");
  first.addComponent<DontDestroyOnLoad>();
  // The component acts as soon as it is added, so the flag, the marks and the log lines are
  // checked before any frame runs.
  EXPECT_TRUE(DontDestroyOnLoad::created);
  EXPECT_TRUE(first.persistent());
  ud::GameObject& second = object("Keeper2");
  second.addComponent<DontDestroyOnLoad>();
  // The second object is only marked here and can still be found until the next frame. It logs its
  // line all the same.
  EXPECT_TRUE(second.markedForDestroy());
  EXPECT_EQ(logs, std::vector<std::string>({"Dont destroy : Keeper", "Dont destroy : Keeper2"}));
  frame();
  EXPECT_EQ(engine().find("Keeper2"), nullptr);
  EXPECT_EQ(engine().find("Keeper"), &first);
}

TEST_F(SceneFlowTest, AShortLivedObjectGoesTenSecondsAfterItStarts) {
  ud::GameObject& wreck = object("Wreck");
  wreck.addComponent<DestroyinSeconds>();
  frame();
  double t0 = now();
  runUntil(t0 + 10.0 - kFrame);
  EXPECT_NE(engine().find("Wreck"), nullptr);
  // Two frames step past the ten-second mark and leave one for the removal itself.
  frames(2);
  EXPECT_EQ(engine().find("Wreck"), nullptr);
}

}  // namespace
}  // namespace comptest
