// The tutorial's locks and hints, and the mission briefing panel.
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/Preferences.h"
#include "flight/TolvikHelicopter.h"
#include "missions/MissionUI.h"
#include "missions/Tutorial.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

#include "ComponentTestUtil.h"

namespace comptest {
namespace {

// These tests drive a Tutorial through its locks, timed hints and completion, then a MissionUI
// through its briefing text and its load check. The first fixture keeps the tutorial inactive
// while its references are filled in, so a test can prepare the store before startLevel()
// activates it. EngineStart(), ShowUpdownPointer() and AllPicked() then stand in for the game's
// calls. Timed effects are checked one frame before and on the frame they are due.
class TutorialTest : public ComponentTest {
 protected:
  TutorialTest() {
    tut = &hiddenObject("Tutorial").addComponent<Tutorial>();
    tut->startEnginePointer = &hiddenObject("startEnginePointer");
    tut->SpeedUpPointer = &hiddenObject("SpeedUpPointer");
    tut->UpDownPointer = &hiddenObject("UpDownPointer");
    tut->UpDownSlider = &object("UpDownSlider").addComponent<ud::Slider>();
    tut->Throttle = &object("Throttle").addComponent<ud::Slider>();
    tut->LeftBtn = &object("LeftBtn");
    tut->RightBtn = &object("RightBtn");
    tut->LeftBtn_Fake = &hiddenObject("LeftBtn_Fake");
    tut->RightBtn_Fake = &hiddenObject("RightBtn_Fake");
    tut->EngineStartBtn = &object("EngineStartBtn");
    tut->TutorialEngineStartBtn = &hiddenObject("TutorialEngineStartBtn");
  }
  // Activation comes after all references are set, and the one frame lets the start-up code run
  // before a test looks at the result.
  void startLevel() {
    tut->gameObject().setActive(true);
    frame();
  }
  Tutorial* tut = nullptr;
};

TEST_F(TutorialTest, StartingTheTutorialAlwaysStoresZero) {
  // Storing 1 first shows that the start really writes: a zero afterwards can't be a default for
  // an absent key.
  engine().store().setInt("tutorial", 1);
  startLevel();
  EXPECT_EQ(engine().store().getInt("tutorial"), 0);
  EXPECT_EQ(Preferences::Instance().Tutorial(), 0);
  EXPECT_TRUE(tut->startEnginePointer->activeSelf());
  EXPECT_FALSE(tut->EngineStartBtn->activeSelf());
  EXPECT_TRUE(tut->TutorialEngineStartBtn->activeSelf());
}

TEST_F(TutorialTest, EngineStartLocksTheControlsAndUnlocksTheThrottleFiveSecondsLater) {
  startLevel();
  tut->EngineStart();
  EXPECT_FALSE(tut->Throttle->interactable);
  EXPECT_FALSE(tut->UpDownSlider->interactable);
  EXPECT_FALSE(tut->LeftBtn->activeSelf());
  EXPECT_FALSE(tut->RightBtn->activeSelf());
  EXPECT_TRUE(tut->LeftBtn_Fake->activeSelf());
  EXPECT_TRUE(tut->RightBtn_Fake->activeSelf());
  EXPECT_FALSE(tut->startEnginePointer->activeSelf());
  double t0 = now();
  // Stopping one frame short of five seconds pins the unlock to a single frame: the throttle is
  // still locked here and interactable after the next frame().
  runUntil(t0 + 5.0 - kFrame);
  EXPECT_FALSE(tut->Throttle->interactable);
  frame();
  EXPECT_TRUE(tut->Throttle->interactable);
  EXPECT_TRUE(tut->SpeedUpPointer->activeSelf());
  runUntil(t0 + 10.0);
  EXPECT_FALSE(tut->SpeedUpPointer->activeSelf());
  // The height slider is not on the timer. Ten seconds have passed and it is still locked;
  // ShowUpdownPointer() is what releases it.
  EXPECT_FALSE(tut->UpDownSlider->interactable);  // until the stopper
  tut->ShowUpdownPointer();
  EXPECT_TRUE(tut->UpDownSlider->interactable);
  EXPECT_TRUE(tut->UpDownPointer->activeSelf());
  runUntil(now() + 2.0);
  EXPECT_FALSE(tut->UpDownPointer->activeSelf());
  EXPECT_EQ(errorText(), "");
}

TEST_F(TutorialTest, AFinishedTutorialIsNotLockedAgain) {
  startLevel();
  // This has to follow startLevel(), because the start stores zero and would overwrite a 1 set
  // earlier. EngineStart() then finds the tutorial finished and leaves the controls alone.
  Preferences::Instance().SetTutorial(1);
  tut->EngineStart();
  EXPECT_TRUE(tut->Throttle->interactable);
  EXPECT_TRUE(tut->LeftBtn->activeSelf());
  EXPECT_FALSE(tut->LeftBtn_Fake->activeSelf());
  // Six seconds passes the five-second mark at which an unfinished tutorial shows SpeedUpPointer,
  // so a timer started by mistake would be noticed.
  runUntil(now() + 6.0);
  EXPECT_FALSE(tut->SpeedUpPointer->activeSelf());
}

TEST_F(TutorialTest, AllPickedUnlocksTheTurnsAndCompletesTwoSecondsLater) {
  ud::GameObject& heli = object("Heli");
  TolvikHelicopter& model = heli.addComponent<TolvikHelicopter>();
  model.setEnabled(false);  // flag only: no flight model here
  model.isStart = true;
  // The test hands neither this object nor the helicopter to the tutorial; both exist before the
  // level starts, and their flags are read at the end.
  GameManager& referee = add<GameManager>("GameManager");
  referee.setEnabled(false);
  startLevel();
  tut->EngineStart();
  tut->AllPicked();
  // No frame runs between AllPicked() and these checks, so the stored 1 and the button swap must
  // happen inside the call. Stopping the engine and completing the mission wait two seconds.
  EXPECT_EQ(engine().store().getInt("tutorial"), 1);
  EXPECT_TRUE(tut->LeftBtn->activeSelf());
  EXPECT_TRUE(tut->RightBtn->activeSelf());
  EXPECT_FALSE(tut->LeftBtn_Fake->activeSelf());
  EXPECT_FALSE(tut->RightBtn_Fake->activeSelf());
  double t0 = now();
  runUntil(t0 + 2.0 - kFrame);
  EXPECT_TRUE(model.isStart);
  frame();
  EXPECT_FALSE(model.isStart);
  EXPECT_TRUE(referee.isCompleted);
}

class MissionUITest : public ComponentTest {
 protected:
  // Levels count from 1, so level 3 shows missions[2], "third". The level is stored and the fields
  // are filled before activation, since the panel and text are set up by the time the first frame
  // ends.
  MissionUI& briefing(std::int32_t level) {
    Preferences::Instance().SetLevel(level);
    MissionUI& ui = hiddenObject("MissionUI").addComponent<MissionUI>();
    ui.panelMission = &hiddenObject("panelMission");
    ui.txtMission = &object("txtMission").addComponent<ud::Text>();
    // A recognisable placeholder lets a test tell text that was left alone from text that was
    // replaced.
    ui.txtMission->text = "designer";
    ui.missions = {"first", "second", "third"};
    ui.gameObject().setActive(true);
    frame();
    return ui;
  }
};

TEST_F(MissionUITest, ShowsTheLevelsEntryInItsPanel) {
  MissionUI& ui = briefing(3);
  EXPECT_TRUE(ui.panelMission->activeSelf());
  EXPECT_EQ(ui.txtMission->text, "third");
  ui.btnCloseBriefing();
  EXPECT_FALSE(ui.panelMission->activeSelf());
  ui.btnOpenBriefing();
  EXPECT_TRUE(ui.panelMission->activeSelf());
}

TEST_F(MissionUITest, ALevelBeyondTheListLeavesTheTextAndSaysSo) {
  // With three entries the valid levels are 1 to 3. Level 4 would need index 3, one past the end,
  // and level 0 would need index -1, so both bounds are covered.
  for (std::int32_t level : {4, 0}) {
    // Clearing per round makes the size check below count this level's report alone.
    errors.clear();
    MissionUI& ui = briefing(level);
    EXPECT_TRUE(ui.panelMission->activeSelf());
    EXPECT_EQ(ui.txtMission->text, "designer");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no mission text for level " + std::to_string(level)),
              std::string::npos)
        << errors[0];
  }
}

TEST_F(MissionUITest, TheLoadCheckWantsOneTextPerLevel) {
  // Everything hangs under a hidden root and no frame is run, so the check judges the data as it
  // would stand at load.
  ud::GameObject& scene = hiddenObject("Scene");
  LevelManager& levels = object("Levels", &scene).addComponent<LevelManager>();
  levels.Levels = {&object("L1", &scene), &object("L2", &scene), &object("L3", &scene)};
  MissionUI& ui = object("MissionUI", &scene).addComponent<MissionUI>();
  ui.missions = {"first", "second"};
  // The check is fetched from the class information and called directly on the component. Three
  // levels against two texts fail, and adding the third text makes the counts agree.
  const ud::DataCheck& check = ud::classInfoOf<MissionUI>().checks.at(0);
  EXPECT_EQ(ud::whatFailed(check(ui)), "missions holds 2 entries but LevelManager.Levels 3 (one entry per level)");
  ui.missions.push_back("third");
  EXPECT_EQ(ud::whatFailed(check(ui)), "");
}

}  // namespace
}  // namespace comptest
