// Mode and level selection: the rescue lock, the level locks, the stored
// mode's object, the level event's mode code, and unlock all.
#include "MenuTestUtil.h"
#include "core/Preferences.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "ui/LevelSelection.h"
#include "ui/ModeSelection.h"

namespace comptest {
namespace {

// Builds the mode and level selection screens with closed buttons and lock pictures, then checks
// what their first frame and their handlers do. The stored preferences are the input: unlocked
// levels and mode have to be set before the frame that starts the screen. The static
// ModeSelection::gameMode is a second, separate input that ends up in the level event's name.
// Handler order is read from the journal, and repeated showing from the panel probes.
class SelectionTest : public MenuTest {
 protected:
  // The button starts closed, so an open one afterwards is the screen's doing. Without withLock it
  // lacks the child named "lock", which is the error case.
  ud::Button& lockedButton(const std::string& name, bool withLock = true) {
    ud::GameObject& o = object(name);
    ud::Button& b = o.addComponent<ud::Button>();
    b.interactable = false;
    if (withLock) object("lock", &o).addComponent<ud::Image>();
    return b;
  }
  ModeSelection& modes(bool withLock = true) {
    ModeSelection& m = add<ModeSelection>("ModeSelection");
    m.levelLoading = &panel("levelLoading");
    m.mainMenuLoading = &panel("mainMenuLoading");
    m.RescueModeBtn = &lockedButton("btnRescue", withLock);
    return m;
  }
  // Buttons are named from 1 but stored from index 0, so levels[0] is "Level1".
  LevelSelection& levels(int count) {
    LevelSelection& s = add<LevelSelection>("LevelSelection");
    for (int i = 0; i < count; ++i)
      s.levels.push_back(&lockedButton("Level" + std::to_string(i + 1)));
    s.lockSprite = ud::SpriteName{"lock"};
    s.StuntMode = &object("StuntMode");
    s.RescueMode = &object("RescueMode");
    s.heliLoading = &panel("heliLoading");
    s.modeLoading = &panel("modeLoading");
    return s;
  }
  // The button must have been built with its lock, because the result of findChild is dereferenced
  // unchecked.
  static ud::GameObject& lockOf(const ud::Ref<ud::Button>& b) {
    return *b->gameObject().findChild("lock");
  }
  void unlockLevels(int n) { Preferences::Instance().SetLevelUnlock(n); }
};

TEST_F(SelectionTest, RescueOpensOnlyAboveTenUnlockedLevels) {
  // The pairs sit on both sides of the limit: 10 unlocked levels keep rescue closed and 11 open
  // it. The lock picture must show exactly when the button doesn't respond.
  for (auto [unlocked, open] : {std::pair{1, false}, {10, false}, {11, true}, {20, true}}) {
    SCOPED_TRACE(unlocked);
    unlockLevels(unlocked);
    ModeSelection& m = modes();
    frame();
    EXPECT_EQ(m.RescueModeBtn->interactable, open);
    EXPECT_EQ(lockOf(m.RescueModeBtn).activeSelf(), !open);
    engine().destroy(m.gameObject());
    frame();
  }
}

TEST_F(SelectionTest, AModeButtonClicksShowsThePanelStoresTheModeThenReports) {
  ModeSelection& m = modes();
  frame();
  std::size_t from = journal.size();
  m.RescueMode();
  EXPECT_EQ(since(from), std::vector<std::string>({"sound click", "shown levelLoading",
                                                   event("clicked_on_rescue_mode")}));
  EXPECT_EQ(Preferences::Instance().Mode(), 1);
  // The code is "mode_" followed by the stored number, so rescue gives 1 and "mode_1", and stunt
  // gives 0 and "mode_0".
  EXPECT_EQ(ModeSelection::gameMode, "mode_1");
  m.StuntMode();  // the panel is up already: not shown again
  EXPECT_EQ(m.levelLoading->getComponent<ShownProbe>()->shown, 1);
  EXPECT_EQ(Preferences::Instance().Mode(), 0);
  EXPECT_EQ(ModeSelection::gameMode, "mode_0");
  EXPECT_EQ(analytics.count("clicked_on_stunt_mode"), 1u);
  from = journal.size();
  m.Back();
  EXPECT_EQ(since(from), std::vector<std::string>({"sound click", "shown mainMenuLoading",
                                                   event("back_to_menu_from_modes")}));
}

TEST_F(SelectionTest, ARescueButtonWithoutItsLockIsOpenedWithAnErrorLine) {
  unlockLevels(11);
  ModeSelection& m = modes(false);
  frame();
  // A lock that can't be found costs an error line but must not keep the button closed.
  EXPECT_TRUE(m.RescueModeBtn->interactable);
  EXPECT_NE(errorText().find("RescueModeBtn has no child named 'lock'"), std::string::npos)
      << errorText();
}

TEST_F(SelectionTest, LevelsUpToTheUnlockedOneRespondTheOthersKeepTheirLocks) {
  unlockLevels(3);
  LevelSelection& s = levels(5);
  engine().setTimeScale(0.0);
  frame();
  EXPECT_EQ(engine().time().scale, 1.0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // With 3 levels unlocked, indices 0 to 2 are open, and 3 and 4 stay locked.
    const bool open = i < 3;
    EXPECT_EQ(s.levels[i]->interactable, open);
    EXPECT_EQ(lockOf(s.levels[i]).activeSelf(), !open);
    // Only locked levels are given the picture. An open level's lock is hidden and its sprite name
    // left blank.
    EXPECT_EQ(lockOf(s.levels[i]).getComponent<ud::Image>()->sprite.name, open ? "" : "lock");
  }
}

TEST_F(SelectionTest, WithMultipleLocksEachLockedLevelGetsItsOwnPicture) {
  LevelSelection& s = levels(4);
  s.multipleLocks = true;
  s.multipleLockSprite = {{"lock_1"}, {"lock_2"}, {"lock_3"}};  // one short
  const ud::ClassInfo& info = ud::classInfoOf<LevelSelection>();
  ASSERT_EQ(info.checks.size(), 1u);
  // The class check reports the short list before the screen has started, apart from the error
  // line that the start writes later.
  EXPECT_EQ(whatFailed(info.checks[0](s)),
            "multipleLocks wants a lock picture per level: 3 pictures for 4 levels");
  frame();
  // Pictures go by level index, not by a count of locked levels, so levels[1] gets entry 1,
  // "lock_2", and not the first picture.
  EXPECT_EQ(lockOf(s.levels[1]).getComponent<ud::Image>()->sprite.name, "lock_2");
  EXPECT_EQ(lockOf(s.levels[2]).getComponent<ud::Image>()->sprite.name, "lock_3");
  // The missing picture: the common one, and one error line.
  EXPECT_EQ(lockOf(s.levels[3]).getComponent<ud::Image>()->sprite.name, "lock");
  EXPECT_NE(errorText().find("multipleLockSprite has no entry 3"), std::string::npos)
      << errorText();
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SelectionTest, TheStoredModeNotTheModeCodePicksTheModeObject) {
  for (int mode : {0, 1}) {
    Preferences::Instance().SetMode(mode);
    // The code is set to the opposite of the stored mode, so a screen that followed the code would
    // show the wrong object.
    ModeSelection::gameMode = mode == 0 ? "mode_1" : "mode_0";
    LevelSelection& s = levels(1);
    frame();
    EXPECT_EQ(s.StuntMode->activeSelf(), mode == 0);
    EXPECT_EQ(s.RescueMode->activeSelf(), mode == 1);
    engine().destroy(s.gameObject());
    frame();
  }
}

TEST_F(SelectionTest, ALevelIsStoredAndReportedWithTheRunsModeCode) {
  LevelSelection& s = levels(3);
  frame();
  std::size_t from = journal.size();
  s.btnSelectLevel(2);  // no mode chosen in this run
  EXPECT_EQ(Preferences::Instance().Level(), 2);
  // With an empty code the event name simply ends after "of_". The level is stored and reported
  // all the same.
  EXPECT_EQ(since(from), std::vector<std::string>(
                             {"sound click", "shown heliLoading", event("selected_level_2_of_")}));
  ModeSelection::gameMode = "mode_1";
  s.btnSelectLevel(3);
  EXPECT_EQ(Preferences::Instance().Level(), 3);
  EXPECT_EQ(analytics.count("selected_level_3_of_mode_1"), 1u);
  // The panel was already up from the first choice, so the second one stores and reports without
  // showing it again.
  EXPECT_EQ(s.heliLoading->getComponent<ShownProbe>()->shown, 1);
  from = journal.size();
  s.btn_back();
  EXPECT_EQ(since(from), std::vector<std::string>({"sound click", "shown modeLoading",
                                                   event("back_to_modes_from_levels")}));
}

TEST_F(SelectionTest, UnlockAllOpensEveryButtonReloadsAndStillReports) {
  recordLoads();
  LevelSelection& s = levels(6);
  frame();
  s.btnUnlockAllLevel();
  // The unlock count is set to the number of buttons on the screen, here 6.
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 6);
  EXPECT_EQ(analytics.count("wants_to_unlock_all_levels"), 1u);
  EXPECT_TRUE(loads.empty());  // at the end of the frame
  frame();
  EXPECT_EQ(loads, std::vector<std::string>({"LevelSelection"}));
}

}  // namespace
}  // namespace comptest
