// Switches on the content of the level being played (the stored level, or a
// forced one in test mode) and can place a player object at that level's
// spawn point. Its Levels list defines the number of levels of the game.
//
// Its start step runs first in the scene (order -110, before the spawner's
// -100), so that test mode has stored its level before the spawner reads the
// stored level. The content it switches on starts after every start step of
// the scene's first batch, the spawner's included.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class LevelManager : public ud::Component {
  UD_COMPONENT(LevelManager)

  std::vector<ud::ObjectRef> Levels;  // one content root per level, all off in the scene
  ud::ObjectRef Player;
  bool respawnPlayer = false;
  std::vector<ud::ObjectRef> playerSpawns;
  std::int32_t curLevel = 0;
  bool testLevel = false;
  std::int32_t testLevelNum = 1;

  void onStart() override;

  // The level to play for a stored level number: itself when it lies in
  // 1..levelCount, else the nearest of the two ends (1 when there are none).
  static std::int32_t PlayableLevel(std::int32_t stored, std::size_t levelCount);
  // The level manager of the scene that `member` belongs to, for load-time
  // checks (its objects are not active yet): the first one under the same
  // root object. A scene file is built under one staging root, apart from
  // the scene still running, so this never finds the old scene's.
  static const LevelManager* FindInScene(const ud::Component& member);

  static void describe(ud::ClassBuilder<LevelManager>& c);
};
