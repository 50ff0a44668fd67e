// The level referee: start, completion with reward and unlock, game over,
// the window between a crash and its game over, pause and resume, and the
// buttons that leave the level.
#include "GameFixture.h"

namespace gametest {
namespace {

// The expected values follow one pattern: the unlocked level goes up by one only when the level
// just played is the highest unlocked one and is not the last. So (3, 3, 7) gives 4, while (2, 3,
// 7) stays at 3, (7, 7, 7) stays at 7 and (5, 3, 7), a level beyond the unlocked ones, stays at 3.
TEST(UnlockRule, RaisesOnlyTheHighestUnlockedLevelBelowTheLast) {
  struct Case {
    int level, unlock, count, expected;
  };
  for (const Case& c : {Case{1, 1, 7, 2}, Case{3, 3, 7, 4}, Case{2, 3, 7, 3}, Case{6, 6, 7, 7},
                        Case{7, 7, 7, 7}, Case{1, 1, 1, 1}, Case{5, 3, 7, 3}})
    EXPECT_EQ(GameManager::UnlockAfterComplete(c.level, c.unlock, c.count), c.expected)
        << "level " << c.level << ", unlocked " << c.unlock << ", of " << c.count;
}

class LevelFlowTest : public LevelTest {};

TEST_F(LevelFlowTest, StartSetsTheLevelUp) {
  heli->FuelConsumeFactor = 2.5f;
  // Time scale and listener are put in the wrong state before go(), so the checks after the first
  // step pass only if the level start resets both.
  engine().setTimeScale(0.5);
  engine().app().listenerPaused = true;
  go();
  EXPECT_EQ(events("playing_level_1_of_"), 1);  // no mode chosen in this run
  step();
  EXPECT_EQ(engine().time().scale, 1.0);
  EXPECT_FALSE(engine().app().listenerPaused);
  EXPECT_FALSE(pnPleaseWait->activeSelf());
  EXPECT_EQ(game->FuelConsumeFactor, 2.5f);
  EXPECT_EQ(game->levelManager.get(), levels);  // looked up in the scene
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(LevelFlowTest, CompletionPaysTheRewardUnlocksAndShowsThePanel) {
  go();
  step();
  game->LevelComplete();
  EXPECT_TRUE(game->isCompleted);
  // Both counts are 1 only because logged() matches whole lines; a match on part of a line would
  // count the first message for the second text as well.
  EXPECT_EQ(logged("Level Complete Fun"), 1);
  EXPECT_EQ(logged("Level Complete"), 1);
  EXPECT_EQ(events("completed_level_1_of_"), 1);
  // Level 1 is both the level played and the highest one unlocked, so completing it raises the
  // unlock to 2.
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
  EXPECT_EQ(Preferences::Instance().Coins(), 250);
  EXPECT_EQ(rewardText->text, "250");
  EXPECT_EQ(coinsText->text, "250 $");
  EXPECT_TRUE(pnLevelComplete->activeSelf());
  EXPECT_FALSE(pnGamePlay->activeSelf());
  EXPECT_TRUE(nextButton->activeSelf());

  game->LevelComplete();  // a second completion does nothing
  EXPECT_EQ(Preferences::Instance().Coins(), 250);
  EXPECT_EQ(logged("Level Complete Fun"), 1);

  seconds(1.0);
  // Checked halfway as well, so that a pause of the sound that came too early would fail here.
  EXPECT_FALSE(engine().app().listenerPaused);
  seconds(1.0);
  EXPECT_TRUE(engine().app().listenerPaused);  // 2 s after the panel, all sound stops
  EXPECT_EQ(controls->localPosition(), ud::Vec3(0.0f, 1126.0f, 0.0f));
}

// Any entry of the list may be paid, so the test accepts all three and then ties the label to the
// amount that reached the coins.
TEST_F(LevelFlowTest, TheRewardIsOneOfTheList) {
  game->CompleteReward = {100, 200, 300};
  go();
  step();
  game->LevelComplete();
  const int paid = Preferences::Instance().Coins();
  EXPECT_TRUE(paid == 100 || paid == 200 || paid == 300) << paid;
  EXPECT_EQ(rewardText->text, std::to_string(paid));
}

// Level 3 is the last of the fixture's three, so the unlock stays at 3. The reward is still paid,
// and the next button is hidden because there is no level to go to.
TEST_F(LevelFlowTest, CompletingTheLastLevelUnlocksNothingAndHidesNext) {
  store().setInt("level", 3);
  store().setInt("levelUnlock", 3);
  go();
  step();
  game->LevelComplete();
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 3);
  EXPECT_EQ(Preferences::Instance().Coins(), 250);
  EXPECT_FALSE(nextButton->activeSelf());
}

// Level 1 is below the unlocked level 3, so the unlock must neither rise nor fall back to 2. The
// replay still pays its reward.
TEST_F(LevelFlowTest, ReplayingAnEarlierLevelUnlocksNothing) {
  store().setInt("level", 1);
  store().setInt("levelUnlock", 3);
  go();
  step();
  game->LevelComplete();
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 3);
  EXPECT_EQ(Preferences::Instance().Coins(), 250);
}

TEST_F(LevelFlowTest, GameOverFollowsItsDelay) {
  go();
  step();
  game->GameOver(5.0f);
  game->GameOver(5.0f);  // each schedules a LateOver; only the first has an effect
  EXPECT_FALSE(pnGamePlay->activeSelf());
  // 4.9 s and then 0.2 s more put the two checks on either side of the 5 s delay, five frames of
  // 0.02 s away from it each way.
  seconds(4.9);
  EXPECT_FALSE(game->isOver);
  seconds(0.2);
  EXPECT_TRUE(game->isOver);
  EXPECT_EQ(logged("Game Over Fun"), 1);
  EXPECT_EQ(events("failed_at_level_1_of_"), 1);
  EXPECT_TRUE(pnGameOver->activeSelf());

  game->LevelComplete();  // after the game over: only marked completed
  EXPECT_TRUE(game->isCompleted);
  EXPECT_FALSE(pnLevelComplete->activeSelf());
  EXPECT_EQ(Preferences::Instance().Coins(), 0);
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 1);
}

TEST_F(LevelFlowTest, ACompletionWithinTheCrashDelayWins) {
  go();
  startAndClimb();
  heli->HeliDestroy();
  seconds(2.0);
  game->LevelComplete();
  EXPECT_TRUE(pnLevelComplete->activeSelf());
  EXPECT_EQ(Preferences::Instance().Coins(), 250);
  // This is 5.1 s after the crash. The pending game over still fires, sets isOver and logs its
  // line, but since the level is already completed it shows no panel and reports no failure event.
  seconds(3.1);
  EXPECT_TRUE(game->isOver);
  EXPECT_EQ(logged("Game Over Fun"), 1);
  EXPECT_FALSE(pnGameOver->activeSelf());
  EXPECT_EQ(events("failed_at_level_1_of_"), 0);
}

TEST_F(LevelFlowTest, PauseIsIgnoredOnceTheLevelHasEnded) {
  go();
  step();
  enum class End { Destroyed, Completed, Over };
  for (End end : {End::Destroyed, End::Completed, End::Over}) {
    SCOPED_TRACE(static_cast<int>(end));
    // Each pass sets exactly one of the three flags and clears the other two, so btn_pause has to
    // respect each flag by itself.
    game->isCompleted = end == End::Completed;
    game->isOver = end == End::Over;
    heli->isDestroyed = end == End::Destroyed;
    game->btn_pause();
    EXPECT_FALSE(game->isPaused);
    EXPECT_FALSE(pnPause->activeSelf());
  }
  EXPECT_EQ(events("pauses_level_1_of_"), 0);
}

TEST_F(LevelFlowTest, WhilePausedGameOverAndCompletionAreDropped) {
  go();
  step();
  game->btn_pause();
  EXPECT_TRUE(game->isPaused);
  EXPECT_TRUE(pnPause->activeSelf());
  EXPECT_FALSE(pnGamePlay->activeSelf());
  EXPECT_EQ(events("pauses_level_1_of_"), 1);
  game->GameOver(1.0f);
  game->LevelComplete();
  // Waits past the 1 s delay given to GameOver: the request made during the pause is dropped, not
  // held back until later.
  seconds(2.0);
  EXPECT_FALSE(game->isOver);
  EXPECT_FALSE(game->isCompleted);
  EXPECT_EQ(engine().time().scale, 1.0);  // pausing leaves the time scale alone
}

TEST_F(LevelFlowTest, ResumeRestartsFuelWithOneTickAtOnce) {
  heli->FuelConsumeFactor = 2.0f;
  go();
  step();
  game->btn_pause();
  // Cleared by hand, so the true expected below has to come from btn_resume.
  fuel->isConsume = false;
  game->btn_resume();
  EXPECT_FALSE(game->isPaused);
  EXPECT_TRUE(fuel->isConsume);
  EXPECT_EQ(fuel->ConsumeFactor, 2.0f);
  // With a factor of 2 the resume itself takes one tick and leaves 98; the next tick comes within
  // the following second and leaves 96.
  EXPECT_EQ(fuel->TotalFuel, 98.0f);
  EXPECT_TRUE(pnGamePlay->activeSelf());
  EXPECT_FALSE(pnPause->activeSelf());
  EXPECT_EQ(events("resumes_level_1_of_"), 1);
  seconds(1.0);
  EXPECT_EQ(fuel->TotalFuel, 96.0f);
}

TEST_F(LevelFlowTest, NextRaisesTheLevelAndHandsGamePlayToTheLoadingPanel) {
  go();
  step();
  game->btn_Next();
  EXPECT_EQ(Preferences::Instance().Level(), 2);
  // The event is named after the raised level, 2, and not after the level being left.
  EXPECT_EQ(events("going_to_next_level2_of_"), 1);
  EXPECT_TRUE(pnPleaseWait->activeSelf());
  EXPECT_EQ(loading->sceneToLoad, "GamePlay");
  EXPECT_EQ(loading->loadingText, "Preparing The Next Mission ! Please Wait !");
}

// On the last of three levels the stored level stays at 3, and the event carries 3 too.
TEST_F(LevelFlowTest, NextOnTheLastLevelKeepsIt) {
  store().setInt("level", 3);
  go();
  step();
  game->btn_Next();
  EXPECT_EQ(Preferences::Instance().Level(), 3);
  EXPECT_EQ(events("going_to_next_level3_of_"), 1);
}

TEST_F(LevelFlowTest, ReplayReloadsTheActiveScene) {
  go();
  step();
  game->btn_Replay();
  EXPECT_EQ(events("restarting_level_1_of_"), 1);
  EXPECT_EQ(loading->sceneToLoad, engine().activeScene());
  EXPECT_EQ(loading->loadingText, "Restarting The Game ! Please Wait !");
}

TEST_F(LevelFlowTest, HomeWaitsHalfASecond) {
  go();
  step();
  game->btn_MainMenu();
  EXPECT_TRUE(pnPleaseWait->activeSelf());
  EXPECT_EQ(events("clicked_home_to_return"), 1);
  EXPECT_EQ(loading->sceneToLoad, "");
  // The panel and the event come within the button call; the scene name and its text reach the
  // loading panel only during these 25 frames.
  seconds(0.5);
  EXPECT_EQ(loading->sceneToLoad, "MainMenu");
  EXPECT_EQ(loading->loadingText, "Redirecting To Main Menu ! Please Wait !");
}

TEST_F(LevelFlowTest, HeliCamStatusShowsAndHidesTheCamera) {
  go();
  game->HeliCamStatus(false);
  EXPECT_FALSE(camera->activeSelf());
  game->HeliCamStatus(true);
  EXPECT_TRUE(camera->activeSelf());
}

}  // namespace
}  // namespace gametest
