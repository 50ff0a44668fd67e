// Level and helicopter spawn: the stored level's content and spawn points,
// test mode, out-of-range stored values, the revive point, and the load-time
// checks of the per-level lists.
#include "GameFixture.h"
#include "platform/math/Math.h"

namespace gametest {
namespace {

class SpawnTest : public LevelTest {
 protected:
  // The first failing data check of a component, "" when all pass.
  static std::string check(const ud::Component& c) {
    // The checks run in the order the class lists them and the first failure is returned, so an
    // expected message also pins which problem is reported first.
    for (const ud::DataCheck& fn : c.classInfo().checks)
      if (ud::Status checked = fn(c); !checked) return checked.error().what;
    return "";
  }
};

// Levels count from 1 and the per-level lists from 0: stored level 2 uses entry 1, which puts the
// helicopter at x = 20, its target heading at 90 and the camera at its own marker for that level.
TEST_F(SpawnTest, PlacesTheLevelAndTheHelicopter) {
  store().setInt("level", 2);
  go();
  step();
  EXPECT_EQ(levels->curLevel, 2);
  EXPECT_FALSE(levelRoots[0]->activeSelf());
  EXPECT_TRUE(levelRoots[1]->activeSelf());
  EXPECT_FALSE(levelRoots[2]->activeSelf());
  EXPECT_EQ(logged("level 2"), 1);
  EXPECT_TRUE(heliObject->activeSelf());
  EXPECT_EQ(spawner->CurrentHeli.get(), heliObject);
  EXPECT_EQ(TolvikHelicopter::Instance.get(), heli);
  EXPECT_EQ(heliObject->position(), ud::Vec3(20.0f, 0.0f, 0.0f));
  EXPECT_EQ(heli->xTargetRot.y, 90.0f);
  EXPECT_EQ(camera->position(), ud::Vec3(20.0f, 5.0f, -10.0f));
  // The input binder ran after the spawner and handed its sliders over.
  EXPECT_EQ(heli->Throttle.get(), throttle);
  EXPECT_EQ(heli->Up_downHandle.get(), upDown);
}

TEST_F(SpawnTest, TestModeForcesAndStoresItsLevel) {
  store().setInt("level", 1);
  levels->testLevel = true;
  levels->testLevelNum = 3;
  go();
  step();
  EXPECT_EQ(levels->curLevel, 3);
  EXPECT_TRUE(levelRoots[2]->activeSelf());
  // Test mode writes its level to the store, replacing the 1 set above. The helicopter's place at
  // x = 30 shows that the spawner uses level 3 as well.
  EXPECT_EQ(store().getInt("level"), 3);
  EXPECT_EQ(heliObject->position(), ud::Vec3(30.0f, 0.0f, 0.0f));
}

TEST_F(SpawnTest, AStoredLevelOutOfRangePlaysTheNearestOne) {
  // Without this TearDown would fail the test, because playing a corrected level writes an error
  // line.
  expectErrors = true;
  struct Case {
    int stored, played;
  };
  // The level is clamped to 1..count: 9 of 3 gives 3, while 0 and -4 give 1.
  for (const Case& c : {Case{9, 3}, Case{0, 1}, Case{-4, 1}})
    EXPECT_EQ(LevelManager::PlayableLevel(c.stored, 3), c.played) << c.stored;

  store().setInt("level", 9);
  go();
  step();
  EXPECT_EQ(levels->curLevel, 3);
  EXPECT_TRUE(levelRoots[2]->activeSelf());
  // The spawner has to use the corrected level too; entry 9 of its three spawn points does not
  // exist.
  EXPECT_EQ(heliObject->position(), ud::Vec3(30.0f, 0.0f, 0.0f));
  EXPECT_EQ(store().getInt("level"), 9);  // not rewritten
  // Exactly one line, although the level manager and the spawner both depend on the stored level.
  // The ASSERT also guards the index below.
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0],
            "LevelManager on Level/LevelManager: level 9 is outside 1..3; playing level 3");
}

// Helicopter ids count from 0, unlike levels, so with one helicopter the valid range is 0..0 and a
// stored 5 falls back to 0. As with the level, the stored value is left as it was.
TEST_F(SpawnTest, AStoredHelicopterOutOfRangeFliesTheFirst) {
  expectErrors = true;
  store().setInt("heliID", 5);
  go();
  step();
  EXPECT_EQ(spawner->CurrentHeli.get(), heliObject);
  EXPECT_TRUE(heliObject->activeSelf());
  EXPECT_EQ(store().getInt("heliID"), 5);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0],
            "HeliManager on Level/HeliManager: stored helicopter 5 is outside 0..0; flying "
            "helicopter 0");
}

TEST_F(SpawnTest, PlacesThePlayerWhenAsked) {
  ud::GameObject& player = object("Player", root);
  levels->Player = &player;
  levels->respawnPlayer = true;
  // The markers stand at z = 100, 200 and 300, so the player's position tells which entry was
  // used. With nothing stored, level 1 is played and entry 0 gives 100.
  for (int i = 1; i <= 3; ++i) {
    ud::GameObject& p = object("PlayerSpawn" + std::to_string(i), root);
    p.setPosition(ud::Vec3(0.0f, 0.0f, 100.0f * static_cast<float>(i)));
    levels->playerSpawns.push_back(&p);
  }
  go();
  step();
  EXPECT_EQ(player.position(), ud::Vec3(0.0f, 0.0f, 100.0f));
}

// Respawn is on but no player is wired. The level must still come up, and TearDown checks that no
// error line was written about it.
TEST_F(SpawnTest, AnEmptyPlayerIsNotPlaced) {
  levels->respawnPlayer = true;
  go();
  step();
  EXPECT_TRUE(levelRoots[0]->activeSelf());
}

TEST_F(SpawnTest, SavePositionAndReviveUseTheMarker) {
  go();
  step();
  heliObject->setPositionAndRotation(ud::Vec3(1, 2, 3), ud::fromEuler(ud::Vec3(0, 45, 0)));
  spawner->SavePosition();
  heliObject->setPositionAndRotation(ud::Vec3(9, 9, 9), ud::identityQuat());
  spawner->SavePosition();
  EXPECT_EQ(revive->position(), ud::Vec3(9, 9, 9));  // the second save wins
  // The marker is moved by hand, away from the last saved pose, so the check below shows that
  // Revive reads the marker and not a copy kept by SavePosition.
  revive->setPositionAndRotation(ud::Vec3(1, 2, 3), ud::fromEuler(ud::Vec3(0, 45, 0)));
  spawner->Revive();
  EXPECT_EQ(heliObject->position(), ud::Vec3(1, 2, 3));
}

TEST_F(SpawnTest, CarryFlagsGoToTheCurrentHelicopter) {
  go();
  step();
  spawner->AttachCage();
  spawner->AttachWaterTank();
  EXPECT_TRUE(heli->isAttachCage);
  EXPECT_TRUE(heli->isAttachWaterTank);
}

// The baseline for the tests below, which break one thing at a time. The checks work on the wired
// objects before go(), so no frame is needed.
TEST_F(SpawnTest, TheWiredLevelPassesItsChecks) {
  EXPECT_EQ(check(*spawner), "");
  EXPECT_EQ(check(*levels), "");
  EXPECT_EQ(check(*game), "");
  EXPECT_EQ(check(*heli), "");
}

TEST_F(SpawnTest, PerLevelListsMustMatchTheLevels) {
  spawner->XtargetRot.pop_back();
  EXPECT_EQ(check(*spawner),
            "XtargetRot holds 2 entries but LevelManager.Levels holds 3 (one entry per level)");
  // Puts the list back to three entries before a fourth level is added. Now the lists of three are
  // all too short, and SpawnPoint is the one reported.
  spawner->XtargetRot.push_back(0.0f);
  levels->Levels.push_back(&object("Level4", root));
  EXPECT_EQ(check(*spawner),
            "SpawnPoint holds 3 entries but LevelManager.Levels holds 4 (one entry per level)");
  // The player list counts only when respawn is on: the wired level passes its checks with that
  // list empty.
  levels->respawnPlayer = true;
  EXPECT_EQ(check(*levels),
            "playerSpawns holds 0 entries but Levels holds 4 (one spawn point per level)");
}

TEST_F(SpawnTest, EmptyListsAreRefused) {
  spawner->AllHeli.clear();
  EXPECT_EQ(check(*spawner), "AllHeli must hold at least one helicopter");
  // An entry that exists but lacks the helicopter component is refused too, and the message gives
  // its index and path.
  spawner->AllHeli = {&object("NotAHeli", root)};
  EXPECT_EQ(check(*spawner), "AllHeli entry 0 ('Level/NotAHeli') has no TolvikHelicopter");
  game->CompleteReward.clear();
  EXPECT_EQ(check(*game), "CompleteReward must hold at least one reward");
  levels->Levels.clear();
  EXPECT_EQ(check(*levels), "Levels must hold one content object per level");
  heli->Forward_Speed_Factor = 0.0f;
  EXPECT_EQ(check(*heli), "Forward_Speed_Factor must be above 0 (seconds)");
}

// A scene file is checked while the old scene still runs, under a root of
// its own: the old scene's level manager is not the new scene's.
TEST_F(SpawnTest, ChecksLookForTheLevelManagerUnderTheirOwnRoot) {
  ud::GameObject& staging = object("Staging");
  auto& otherGame = object("GameManager", &staging).addComponent<GameManager>();
  otherGame.CompleteReward = {100};
  // The fixture's level does have a LevelManager, but under another root, so it does not count for
  // this one.
  EXPECT_EQ(check(otherGame), "levelManager is empty and the scene holds no LevelManager");
  auto& otherSpawner = object("HeliManager", &staging).addComponent<HeliManager>();
  otherSpawner.AllHeli = {heliObject};
  otherSpawner.SpawnPoint = {revive};
  otherSpawner.CamSpawnPoints = {revive};
  otherSpawner.XtargetRot = {0.0f};
  EXPECT_EQ(check(otherSpawner), "");  // no level manager: its own lists agree
  // One new LevelManager under the same root changes both results: the referee now passes although
  // its reference is still empty, and the spawner's single entries are measured against two
  // levels.
  auto& otherLevels = object("LevelManager", &staging).addComponent<LevelManager>();
  otherLevels.Levels = {&object("L1", &staging), &object("L2", &staging)};
  EXPECT_EQ(check(otherGame), "");
  EXPECT_EQ(check(otherSpawner),
            "SpawnPoint holds 1 entries but LevelManager.Levels holds 2 (one entry per level)");
}

TEST_F(SpawnTest, StartEngineStartsTheCurrentHelicopter) {
  go();
  step();
  spawner->StartEngine();
  EXPECT_EQ(logged("StartEngine"), 1);
  // Read straight after the call, with no frame between: StartEngine sets the rotor speed at once.
  EXPECT_EQ(heli->RotorSpeed, 500.0f);
}

}  // namespace
}  // namespace gametest
