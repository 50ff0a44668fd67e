// The main menu: settings applied at every start, the visit counter, the
// handlers' order (click, action, event), the exit dialog and the links.
#include "ui/MainMenuUI.h"

#include "MenuTestUtil.h"
#include "core/Preferences.h"

namespace comptest {
namespace {

// Builds one MainMenuUI with its panels, dialog and switches, then drives it through engine frames
// and direct handler calls. A test takes the menu from menu(), changes any field it wants
// different, and runs one frame() so that the start work is done before a handler is called.
// Effects are read back from the app state, the store, and the journal and analytics lists kept by
// the base fixtures. Tests that need several starts build their own menu objects instead, because
// menu() hands out the same one throughout a test.
class MainMenuTest : public MenuTest {
 protected:
  MainMenuUI& menu() {
    // A repeated call returns the menu already built, so the panels and the dialog pointer stay
    // those of the first call.
    if (menu_) return *menu_;
    ud::GameObject& box = object("Box");
    MainMenuUI& m = box.addComponent<MainMenuUI>();
    m.rateUsURL = "market://details?id=example.updraftgame.helicopter";
    m.moreGamesURL = "https://updraft-game.example/more-games";
    m.privacyURL = "https://updraft-game.example/privacy-policy";
    m.modeLoading = &panel("modeLoading");
    m.freeFlightLoading = &panel("freeFlightLoading");
    m.SettingsPanel = &hiddenObject("SettingsPanel");
    m.ExitPanel = &hiddenObject("ExitPanel");
    // The dialog is the exit panel's only child. It starts at y = 1212, the place it slides in
    // from and must return to after a refusal.
    dialog = &object("Dialog", m.ExitPanel.get());
    dialog->setLocalPosition({0.0f, 1212.0f, 0.0f});
    m.SoundOnBtn = &object("SoundOn");
    m.SoundOffBtn = &object("SoundOff");
    m.LowTick = &object("LowTick");
    m.HighTick = &object("HighTick");
    menu_ = &m;
    return m;
  }
  ud::GameObject* dialog = nullptr;

 private:
  MainMenuUI* menu_ = nullptr;
};

TEST_F(MainMenuTest, AFreshInstallStartsWithSoundOnAndQualityLow) {
  ud::AppState& app = engine().app();
  // Volume, pause flag and time scale all begin at values the start has to overwrite, so the
  // checks below can't pass on leftovers.
  app.listenerVolume = 0.25f;
  app.listenerPaused = true;  // as a completed level leaves it
  engine().setTimeScale(0.0);
  MainMenuUI& m = menu();
  frame();
  EXPECT_FLOAT_EQ(app.listenerVolume, 1.0f);
  EXPECT_EQ(app.qualityLevel, 0);
  EXPECT_FALSE(app.listenerPaused);
  EXPECT_EQ(engine().time().scale, 1.0);
  // The fallback of -1 is no value the menu stores, so these reads also prove that the defaults
  // were written and not merely assumed.
  EXPECT_EQ(store().getInt("sound", -1), 1);
  EXPECT_EQ(store().getInt("quality", -1), 0);
  // The visit counter starts from 1 and this start adds one, so 2 is both stored and logged.
  EXPECT_EQ(store().getInt("rateUs", -1), 2);
  EXPECT_TRUE(logged("2"));
  EXPECT_TRUE(m.SoundOnBtn->activeSelf());
  EXPECT_FALSE(m.SoundOffBtn->activeSelf());
  EXPECT_TRUE(m.LowTick->activeSelf());
  EXPECT_FALSE(m.HighTick->activeSelf());
  EXPECT_EQ(clicks(), 0);
}

TEST_F(MainMenuTest, TheStoredSettingsAreAppliedAndWrittenBack) {
  // The first two fields are what the store holds before the start. The rest is what must follow:
  // listener volume, engine quality level, and the two values written back.
  struct Case {
    int sound, quality;
    float volume;
    int level, soundAfter, qualityAfter;
  };
  // Stored quality 1 becomes engine level 2, and 0 stays 0. The last case shows that odd values
  // are normalised: sound 3 counts as on and quality -2 as high, and both are written back as 1.
  for (Case c :
       {Case{0, 1, 0.0f, 2, 0, 1}, Case{1, 0, 1.0f, 0, 1, 0}, Case{3, -2, 1.0f, 2, 1, 1}}) {
    SCOPED_TRACE(c.sound);
    store().setInt("sound", c.sound);
    store().setInt("quality", c.quality);
    ud::GameObject& o = object("Menu");
    MainMenuUI& m = o.addComponent<MainMenuUI>();
    for (ud::ObjectRef* r : {&m.SoundOnBtn, &m.SoundOffBtn, &m.LowTick, &m.HighTick})
      *r = &object("Switch", &o);
    frame();
    EXPECT_FLOAT_EQ(engine().app().listenerVolume, c.volume);
    EXPECT_EQ(engine().app().qualityLevel, c.level);
    EXPECT_EQ(store().getInt("sound", -9), c.soundAfter);
    EXPECT_EQ(store().getInt("quality", -9), c.qualityAfter);
    EXPECT_EQ(m.SoundOnBtn->activeSelf(), c.soundAfter == 1);
    EXPECT_EQ(m.HighTick->activeSelf(), c.qualityAfter == 1);
    // The extra frame lets the destruction finish, so the next round starts with a single menu.
    engine().destroy(o);
    frame();
  }
  EXPECT_EQ(errorText(), "");
}

TEST_F(MainMenuTest, EveryStartCountsAVisitAndEveryEighthLogsTheReminder) {
  // Each round starts a new menu against the same store, so the stored count is what links the
  // visits. Sixteen starts from the default of 1 leave 17.
  for (int visit = 1; visit <= 16; ++visit) {
    ud::GameObject& o = object("Menu");
    MainMenuUI& m = o.addComponent<MainMenuUI>();
    for (ud::ObjectRef* r : {&m.SoundOnBtn, &m.SoundOffBtn, &m.LowTick, &m.HighTick})
      *r = &object("Switch", &o);
    frame();
    engine().destroy(o);
    frame();
  }
  EXPECT_EQ(Preferences::Instance().RateUs(), 17);
  // With the default of 1, visits 7 and 15 reach 8 and 16.
  EXPECT_EQ(logCount("in rateus"), 2);
  EXPECT_TRUE(logged("8"));
  EXPECT_TRUE(logged("16"));
}

TEST_F(MainMenuTest, HandlersClickFirstThenActThenReport) {
  MainMenuUI& m = menu();
  frame();
  struct Case {
    // A pointer to member lets one loop call every handler on the same menu. State carries over
    // between cases, which is why each loading panel is expected in one case only.
    void (MainMenuUI::*op)();
    std::vector<std::string> journal;
  };
  const std::vector<Case> cases = {
      {&MainMenuUI::btn_Play,
       {"sound click", "shown modeLoading", event("clicked_the_play_button")}},
      {&MainMenuUI::btn_RemoveAds, {"sound click", event("clicked_remove_ads_button")}},
      {&MainMenuUI::btn_More_Fun,
       {"sound click", "open https://updraft-game.example/more-games",
        event("clicked_the_more_games_button")}},
      {&MainMenuUI::btn_rate_Now,
       {"sound click", "open market://details?id=example.updraftgame.helicopter",
        event("clicked_the_rate_us_button")}},
      {&MainMenuUI::btn_restore, {"sound click"}},
      {&MainMenuUI::btn_PrivacyPolicy,
       {"sound click", "open https://updraft-game.example/privacy-policy"}},
      {&MainMenuUI::btn_SettingsOpen, {"sound click"}},
      {&MainMenuUI::btn_SettingsClose, {"sound click"}},
      {&MainMenuUI::btn_FreeFlight, {"sound click", "shown freeFlightLoading"}},
  };
  for (const Case& c : cases) {
    // The journal's length before the call marks where the handler's own lines begin. The
    // comparison is exact, so an extra line fails as surely as a wrong order.
    std::size_t from = journal.size();
    (m.*c.op)();
    EXPECT_EQ(since(from), c.journal);
  }
  // The table opens the settings before it closes them, so the panel must end hidden.
  EXPECT_FALSE(m.SettingsPanel->activeSelf());
  // Three handlers open an address: more games, rate us and privacy policy.
  EXPECT_EQ(engine().app().openedUrls.size(), 3u);
}

TEST_F(MainMenuTest, PlayingTwiceShowsThePanelOnceButClicksAndReportsTwice) {
  MainMenuUI& m = menu();
  frame();
  m.btn_Play();
  m.btn_Play();
  // The probe counts changes from hidden to shown. The second press finds the panel active, so the
  // count stays at 1 while the click and the event repeat.
  EXPECT_EQ(m.modeLoading->getComponent<ShownProbe>()->shown, 1);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(analytics.count("clicked_the_play_button"), 2u);
}

TEST_F(MainMenuTest, TheExitDialogSlidesInAndNoHidesItOnlyAfterTheSlide) {
  MainMenuUI& m = menu();
  frame();
  m.btn_Exit();
  EXPECT_TRUE(m.ExitPanel->activeSelf());
  EXPECT_EQ(analytics.count("clicked_on_exit_button"), 1u);
  double t0 = now();
  // The slide takes 0.3 seconds, after which the dialog must stand exactly at the origin.
  runUntil(t0 + 0.3);
  EXPECT_EQ(dialog->localPosition(), ud::Vec3(0.0f));

  m.btn_RejectExit();
  EXPECT_EQ(analytics.count("clicked_exit_no_button"), 1u);
  t0 = now();
  // One frame before the slide out ends, the panel has to be active still and the dialog nearly
  // back at 1212. Hiding the panel at the press would cut the slide off.
  runUntil(t0 + 0.3 - kFrame);
  EXPECT_TRUE(m.ExitPanel->activeSelf());
  EXPECT_GT(dialog->localPosition().y, 1000.0f);
  frame();
  EXPECT_FALSE(m.ExitPanel->activeSelf());
  EXPECT_EQ(dialog->localPosition(), ud::Vec3(0.0f, 1212.0f, 0.0f));
}

TEST_F(MainMenuTest, YesReportsThenQuitsAndTheQuitStepReportsToo) {
  MainMenuUI& m = menu();
  frame();
  m.btn_Exit();
  // Taken after btn_Exit, so the click and event of opening the dialog stay out of the comparison.
  std::size_t from = journal.size();
  m.btn_AcceptExit();
  EXPECT_EQ(since(from),
            std::vector<std::string>({"sound click", event("clicked_exit_yes_button")}));
  // Accepting only raises the request flag. The quit step runs when the test calls
  // runApplicationQuit(), and it adds its own event after the button's.
  EXPECT_TRUE(engine().app().quitRequested);
  engine().runApplicationQuit();
  EXPECT_EQ(since(from).back(), event("quit_the_game_from_menu"));
  EXPECT_EQ(analytics.count("quit_the_game_from_menu"), 1u);
}

TEST_F(MainMenuTest, AnEmptyAddressGoesToThePlatformWhichRefusesIt) {
  MainMenuUI& m = menu();
  m.moreGamesURL.clear();
  frame();
  m.btn_More_Fun();
  // The refusal leaves an error line and no opened address, yet the handler carries on to its
  // analytics event.
  EXPECT_TRUE(engine().app().openedUrls.empty());
  EXPECT_NE(errorText().find("refused to open ''"), std::string::npos) << errorText();
  EXPECT_EQ(analytics.count("clicked_the_more_games_button"), 1u);
}

TEST_F(MainMenuTest, AnExitPanelWithoutItsDialogIsAnErrorNotACrash) {
  MainMenuUI& m = menu();
  frame();
  // Destroying the dialog and letting a frame pass leaves the exit panel without a child, the
  // state that both the class check and the handler must notice.
  engine().destroy(*dialog);
  frame();
  const ud::ClassInfo& info = ud::classInfoOf<MainMenuUI>();
  ASSERT_EQ(info.checks.size(), 1u);
  EXPECT_NE(whatFailed(info.checks[0](m)).find("ExitPanel needs a first child"), std::string::npos);
  const ud::OpInfo* exit = info.op("btn_Exit");
  ASSERT_NE(exit, nullptr);
  // The handler is looked up by name and run through guarded(), and its failure is then read from
  // the error text. The event count of 0 shows that it stopped before reporting.
  engine().guarded(&m, "btn_Exit", [&] { exit->call(m, nullptr); });
  EXPECT_NE(errorText().find("ExitPanel has no child"), std::string::npos) << errorText();
  EXPECT_EQ(analytics.count("clicked_on_exit_button"), 0u);
}

}  // namespace
}  // namespace comptest
